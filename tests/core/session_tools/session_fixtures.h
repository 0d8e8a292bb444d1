#pragma once
// Small builders and fakes shared by the session-tool tests.
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/errors.h"

namespace kestrun::session_tools_test {

constexpr int64_t kT0 = 1710496800;  // 2024-03-15T10:00:00Z

inline DateTime at(int64_t secondsAfterT0) { return DateTime::fromSecondsSinceEpoch(kT0 + secondsAfterT0, true); }

inline Lap lap(const std::string& id, int64_t from, int64_t to) {
  return Lap(id, at(from), at(to), std::chrono::seconds(to - from));
}

inline TrainingSubSession segment(const std::string& id, int64_t from, int64_t to, std::vector<Lap> laps) {
  TrainingSubSession s(id, at(from), at(to), std::chrono::seconds(to - from));
  s.laps = std::move(laps);
  return s;
}

inline TrainingSession session(const std::string& id, std::vector<TrainingSubSession> segments, int64_t from = 0,
                               int64_t to = 3600) {
  TrainingSession s(id, "Running", "garmin", at(from), at(from), at(to), std::chrono::seconds(to - from));
  s.sessions = std::move(segments);
  return s;
}

// A lap holding the given positions, one per second from `from`.
inline Lap routeLap(const std::string& id, int64_t from, const std::vector<GeoPoint>& points) {
  Lap l = lap(id, from, from + static_cast<int64_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) l.positionSamples.insert(at(from + static_cast<int64_t>(i)), points[i]);
  return l;
}

// Records what was asked of it and answers from `samples`, an entry (possibly empty) for every asked id.
class FakeSampleStore : public AbstractDuckDbService {
 public:
  std::map<std::string, LapSamplesData> samples;
  bool initialized = true;
  bool fail = false;
  std::vector<std::vector<std::string>> idRequests;
  std::vector<std::set<SampleColumn>> columnRequests;

  void initialize() override {}
  bool isInitialized() const override { return initialized; }
  DuckDbConnection getConnection() override { throw StateError("no connection in tests"); }
  std::string getDatabasePath() override { return {}; }
  void checkpoint() override {}
  void close() override {}
  std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>& ids,
                                                          const std::set<SampleColumn>& columns) override {
    idRequests.push_back(ids);
    columnRequests.push_back(columns);
    if (fail) throw std::runtime_error("sample store broke");
    std::map<std::string, LapSamplesData> out;
    for (const auto& id : ids) out[id] = samples[id];
    return out;
  }

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>&) override {}
  void runWithConnection(const std::function<void(DuckDbConnection&)>&) override {}
};

}  // namespace kestrun::session_tools_test
