#pragma once
// The figures of a range as wrapping items (value in bold, unit small and dimmed, label small beneath),
// and the samples graph that shows a range in a window of its own.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/features/training/components/graph/utils/range_statistics.h"
#include "core/widget_spec/widget_enums.h"
#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"

class QVBoxLayout;

namespace kestrun {

class TrainingSessionSamplesGraphNotifier;
class TrainingMetricLineChartPlot;

class RangeStatisticsFlow : public QWidget {
  Q_OBJECT
 public:
  explicit RangeStatisticsFlow(const std::vector<RangeStatistic>& stats, QWidget* parent = nullptr);
  const std::vector<RangeStatistic>& statistics() const { return stats_; }

 private:
  std::vector<RangeStatistic> stats_;
};

// The samples graph: title, one chip per variable of the range, the range's statistics and its chart.
class TrainingSessionSamplesGraph : public QWidget {
  Q_OBJECT
 public:
  TrainingSessionSamplesGraph(std::vector<MultiValueGraphRow> samples, std::optional<AthleteSettings> athleteSettings,
                              QString title, DateTime startTime, DateTime endTime, QWidget* parent = nullptr);
  ~TrainingSessionSamplesGraph() override;

  TrainingSessionSamplesGraphNotifier& notifier() const { return *notifier_; }
  std::vector<RangeStatistic> calculateStatistics() const;
  const std::vector<std::string>& availableVariables() const { return available_; }
  QWidget* chips() const { return chips_; }
  RangeStatisticsFlow* statisticsFlow() const { return stats_; }
  TrainingMetricLineChartPlot* chart() const { return chart_; }

 private:
  void onControllerChange();

  std::vector<MultiValueGraphRow> samples_;
  std::optional<AthleteSettings> athleteSettings_;  // carried along; nothing shown depends on it
  QString title_;
  DateTime start_, end_;
  std::vector<std::string> available_;
  std::unique_ptr<TrainingSessionSamplesGraphNotifier> notifier_;
  QVBoxLayout* column_;
  QWidget* chips_ = nullptr;
  RangeStatisticsFlow* stats_ = nullptr;
  TrainingMetricLineChartPlot* chart_ = nullptr;
};

// The window content of a selected range.
class SamplesGraphWrapper : public QWidget {
  Q_OBJECT
 public:
  SamplesGraphWrapper(std::vector<MultiValueGraphRow> samples, std::optional<AthleteSettings> athleteSettings,
                      QString title, DateTime startTime, DateTime endTime, QWidget* parent = nullptr);
  TrainingSessionSamplesGraph* graph() const { return graph_; }

 private:
  TrainingSessionSamplesGraph* graph_;
};

}  // namespace kestrun
