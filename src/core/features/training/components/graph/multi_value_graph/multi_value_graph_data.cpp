#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"

#include <algorithm>
#include <unordered_map>

#include "core/features/training/model/training_session.h"

namespace kestrun {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

template <class Visit>
void forEachLap(const TrainingSession& session, Visit&& visit) {
  int index = 0;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps) visit(lap, index++);
}

bool lapHasVariable(const Lap& lap, size_t v) {
  switch (v) {
    case 0: return lap.hrSamples.isNotEmpty();
    case 1: return lap.speedSamples.isNotEmpty();
    case 2: return lap.paceSamples.isNotEmpty();
    case 3: return lap.powerSamples.isNotEmpty();
    case 4: return lap.cadenceSamples.isNotEmpty();
    case 5: return lap.distanceSamples.isNotEmpty();
    default: return lap.altitudeSamples.isNotEmpty();
  }
}

// The rows of one lap: sample times in order of first appearance over the series in variable order.
// Series usually share their times, so each series first tries the row after the one it matched last;
// only a miss looks the time up.
class LapRowCollector {
 public:
  LapRowCollector(std::vector<MultiValueGraphRow>& rows, int lapIndex, size_t expected)
      : rows_(rows), first_(rows.size()), lapIndex_(lapIndex) {
    rows_.reserve(rows_.size() + expected);
  }

  template <class Series>
  void add(const Series& series, size_t variable, double scale) {
    size_t cursor = first_;
    for (const auto& [time, raw] : series) {
      const int64_t us = time.microsecondsSinceEpoch();
      size_t at;
      if (cursor < rows_.size() && rows_[cursor].timestamp.microsecondsSinceEpoch() == us) {
        at = cursor;
      } else {
        at = locate(us, time);
      }
      rows_[at].values[variable] = static_cast<double>(raw) * scale;
      cursor = at + 1;
    }
  }

 private:
  size_t locate(int64_t us, const DateTime& time) {
    if (index_.empty())
      for (size_t i = first_; i < rows_.size(); ++i) index_.emplace(rows_[i].timestamp.microsecondsSinceEpoch(), i);
    const auto it = index_.find(us);
    if (it != index_.end()) return it->second;
    MultiValueGraphRow row;
    row.timestamp = time;
    row.x = static_cast<double>(us) / 1000.0;
    row.values.fill(kMissing);
    row.lapIndex = lapIndex_;
    rows_.push_back(row);
    index_.emplace(us, rows_.size() - 1);
    return rows_.size() - 1;
  }

  std::vector<MultiValueGraphRow>& rows_;
  size_t first_;
  int lapIndex_;
  std::unordered_map<int64_t, size_t> index_;
};

}  // namespace

std::optional<GraphVariable> graphVariableFromKey(std::string_view key) {
  for (size_t i = 0; i < kGraphVariableCount; ++i)
    if (kGraphVariableKeys[i] == key) return static_cast<GraphVariable>(i);
  return std::nullopt;
}

std::optional<double> MultiValueGraphRow::valueOf(std::string_view key) const {
  const auto v = graphVariableFromKey(key);
  if (!v || !has(*v)) return std::nullopt;
  return value(*v);
}

std::vector<std::string> MultiValueGraphData::availableVariables(const TrainingSession& session) {
  std::array<bool, kGraphVariableCount> present{};
  forEachLap(session, [&](const Lap& lap, int) {
    for (size_t v = 0; v < kGraphVariableCount; ++v) present[v] = present[v] || lapHasVariable(lap, v);
  });
  std::vector<std::string> out;
  for (size_t v = 0; v < kGraphVariableCount; ++v)
    if (present[v]) out.emplace_back(kGraphVariableKeys[v]);
  return out;
}

std::vector<MultiValueGraphRow> MultiValueGraphData::prepareChartData(const TrainingSession& session) {
  std::vector<MultiValueGraphRow> rows;
  forEachLap(session, [&](const Lap& lap, int index) {
    const size_t expected = std::max({lap.hrSamples.size(), lap.speedSamples.size(), lap.powerSamples.size(),
                                      lap.altitudeSamples.size(), lap.distanceSamples.size()});
    LapRowCollector collector(rows, index, expected);
    collector.add(lap.hrSamples, 0, 1);
    collector.add(lap.speedSamples, 1, 3.6);
    collector.add(lap.paceSamples, 2, 1);
    collector.add(lap.powerSamples, 3, 1);
    collector.add(lap.cadenceSamples, 4, 1);
    collector.add(lap.distanceSamples, 5, 1);
    collector.add(lap.altitudeSamples, 6, 1);
  });
  const auto earlier = [](const MultiValueGraphRow& a, const MultiValueGraphRow& b) {
    return a.timestamp.microsecondsSinceEpoch() < b.timestamp.microsecondsSinceEpoch();
  };
  if (!std::is_sorted(rows.begin(), rows.end(), earlier)) std::stable_sort(rows.begin(), rows.end(), earlier);
  return rows;
}

}  // namespace kestrun
