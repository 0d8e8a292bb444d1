#pragma once
// The display settings the sample charts of one session page share: which metrics exist and which are
// hidden, the zone bands, one combined chart or one chart per metric, and the user's threshold lines.
// Page-scoped, never stored. Every change emits `changed` once, synchronously, after the change.
#include <QObject>
#include <map>
#include <string>
#include <vector>

#include "core/features/training/models/threshold_line.h"

namespace kestrun {

class GraphSettingsNotifier : public QObject {
  Q_OBJECT

 public:
  explicit GraphSettingsNotifier(std::vector<std::string> availableMetrics = {}, QObject* parent = nullptr);

  // Copies, taken at the call.
  std::vector<std::string> availableMetrics() const { return availableMetrics_; }
  std::vector<std::string> unselectedMetrics() const { return unselectedMetrics_; }
  std::vector<ThresholdLine> thresholdLines() const { return thresholdLines_; }
  bool showHRZones() const { return showHRZones_; }
  bool showPaceZones() const { return showPaceZones_; }
  bool showPowerZones() const { return showPowerZones_; }
  bool showOptimalHRZone() const { return showOptimalHRZone_; }
  bool showMultipleGraphs() const { return showMultipleGraphs_; }
  bool showThresholdLines() const { return showThresholdLines_; }
  // The available metrics that are not hidden, in available order.
  std::vector<std::string> visibleMetrics() const;
  bool isVisible(const std::string& key) const;

  void setAvailableMetrics(std::vector<std::string> metrics);
  void setUnselectedMetrics(std::vector<std::string> metrics);
  // Hides a visible metric or shows a hidden one; refused (silently) when it would leave the combined
  // chart without a metric. Hiding a metric turns its zone bands off.
  void toggleVariable(const std::string& key);
  // The toggles take the new value; turning bands on also shows their metric.
  void toggleHRZones(bool value);
  void togglePaceZones(bool value);
  void togglePowerZones(bool value);
  void toggleOptimalHRZone(bool value);
  void toggleMultipleGraphs(bool value);
  void toggleThresholdLines(bool value);

  void addThresholdLine(const ThresholdLine& line);
  void updateThresholdLine(const ThresholdLine& line);  // in place; notifies only when one was replaced
  void removeThresholdLine(const std::string& id);
  void clearThresholdLines();
  // The lines of one metric in list order, cached until the lines change.
  const std::vector<ThresholdLine>& getThresholdsForVariable(const std::string& key) const;

 signals:
  void changed();

 private:
  void showMetric(const std::string& key);

  std::vector<std::string> availableMetrics_;
  std::vector<std::string> unselectedMetrics_;
  bool showHRZones_ = false;
  bool showPaceZones_ = false;
  bool showPowerZones_ = false;
  bool showOptimalHRZone_ = false;
  bool showMultipleGraphs_ = true;
  bool showThresholdLines_ = true;
  std::vector<ThresholdLine> thresholdLines_;
  mutable std::map<std::string, std::vector<ThresholdLine>> thresholdCache_;
};

}  // namespace kestrun
