#include "core/features/training/notifiers/graph_settings_notifier.h"

#include <algorithm>

namespace kestrun {
namespace {

bool containsKey(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

GraphSettingsNotifier::GraphSettingsNotifier(std::vector<std::string> availableMetrics, QObject* parent)
    : QObject(parent), availableMetrics_(std::move(availableMetrics)) {}

std::vector<std::string> GraphSettingsNotifier::visibleMetrics() const {
  std::vector<std::string> out;
  for (const auto& m : availableMetrics_)
    if (!containsKey(unselectedMetrics_, m)) out.push_back(m);
  return out;
}

bool GraphSettingsNotifier::isVisible(const std::string& key) const {
  return containsKey(availableMetrics_, key) && !containsKey(unselectedMetrics_, key);
}

void GraphSettingsNotifier::setAvailableMetrics(std::vector<std::string> metrics) {
  availableMetrics_ = std::move(metrics);
  emit changed();
}

void GraphSettingsNotifier::setUnselectedMetrics(std::vector<std::string> metrics) {
  unselectedMetrics_ = std::move(metrics);
  emit changed();
}

void GraphSettingsNotifier::toggleVariable(const std::string& key) {
  const bool hidden = containsKey(unselectedMetrics_, key);
  if (!showMultipleGraphs_ && !hidden) {
    const auto visible = std::count_if(availableMetrics_.begin(), availableMetrics_.end(),
                                       [&](const std::string& m) { return !containsKey(unselectedMetrics_, m); });
    if (visible <= 1) return;  // the combined chart keeps at least one metric
  }
  auto next = unselectedMetrics_;
  if (hidden) next.erase(std::remove(next.begin(), next.end(), key), next.end());
  else next.push_back(key);
  unselectedMetrics_ = std::move(next);
  if (!hidden) {
    if (key == "hr") showHRZones_ = false;
    if (key == "pace") showPaceZones_ = false;
    if (key == "power") showPowerZones_ = false;
  }
  emit changed();
}

void GraphSettingsNotifier::showMetric(const std::string& key) {
  if (!containsKey(unselectedMetrics_, key)) return;
  auto next = unselectedMetrics_;
  next.erase(std::remove(next.begin(), next.end(), key), next.end());
  unselectedMetrics_ = std::move(next);
}

void GraphSettingsNotifier::toggleHRZones(bool value) {
  showHRZones_ = value;
  if (value) showMetric("hr");
  emit changed();
}

void GraphSettingsNotifier::togglePaceZones(bool value) {
  showPaceZones_ = value;
  if (value) showMetric("pace");
  emit changed();
}

void GraphSettingsNotifier::togglePowerZones(bool value) {
  showPowerZones_ = value;
  if (value) showMetric("power");
  emit changed();
}

void GraphSettingsNotifier::toggleOptimalHRZone(bool value) {
  showOptimalHRZone_ = value;
  if (value) showMetric("hr");
  emit changed();
}

void GraphSettingsNotifier::toggleMultipleGraphs(bool value) {
  showMultipleGraphs_ = value;
  emit changed();
}

void GraphSettingsNotifier::toggleThresholdLines(bool value) {
  showThresholdLines_ = value;
  emit changed();
}

void GraphSettingsNotifier::addThresholdLine(const ThresholdLine& line) {
  auto next = thresholdLines_;
  next.push_back(line);
  thresholdLines_ = std::move(next);
  thresholdCache_.clear();
  emit changed();
}

void GraphSettingsNotifier::updateThresholdLine(const ThresholdLine& line) {
  const auto it = std::find_if(thresholdLines_.begin(), thresholdLines_.end(),
                               [&](const ThresholdLine& l) { return l.id == line.id; });
  if (it == thresholdLines_.end()) return;
  auto next = thresholdLines_;
  next[static_cast<size_t>(it - thresholdLines_.begin())] = line;
  thresholdLines_ = std::move(next);
  thresholdCache_.clear();
  emit changed();
}

void GraphSettingsNotifier::removeThresholdLine(const std::string& id) {
  auto next = thresholdLines_;
  next.erase(std::remove_if(next.begin(), next.end(), [&](const ThresholdLine& l) { return l.id == id; }), next.end());
  thresholdLines_ = std::move(next);
  thresholdCache_.clear();
  emit changed();
}

void GraphSettingsNotifier::clearThresholdLines() {
  thresholdLines_.clear();
  thresholdCache_.clear();
  emit changed();
}

const std::vector<ThresholdLine>& GraphSettingsNotifier::getThresholdsForVariable(const std::string& key) const {
  const auto it = thresholdCache_.find(key);
  if (it != thresholdCache_.end()) return it->second;
  std::vector<ThresholdLine> lines;
  for (const auto& l : thresholdLines_)
    if (l.variable == key) lines.push_back(l);
  return thresholdCache_.emplace(key, std::move(lines)).first->second;
}

}  // namespace kestrun
