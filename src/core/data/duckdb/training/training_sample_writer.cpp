#include "core/data/duckdb/training/training_sample_writer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// Columns in the order they are written; position fills latitude and longitude.
const std::vector<std::string>& insertColumns() {
  static const std::vector<std::string> names = {
      "duckdb_session_id", "timestamp", "hr", "altitude", "latitude", "longitude", "distance", "speed", "steps",
      "active_energy", "cadence", "power", "effort_score", "estimated_effort_score", "physical_effort",
      "running_stride_length", "running_ground_contact_time", "running_vertical_oscillation", "stance_time_balance",
      "left_right_balance", "left_torque_effectiveness", "right_torque_effectiveness", "left_pedal_smoothness",
      "right_pedal_smoothness"};
  return names;
}

constexpr int kRealColumns = 16;  // altitude … right_pedal_smoothness without position, steps and hr

// One session's rows column by column: row i is the sample time times[i].
struct Rows {
  std::vector<int64_t> times;
  std::vector<std::optional<int64_t>> hr, steps;
  std::vector<std::optional<GeoPoint>> position;
  std::vector<std::vector<std::optional<double>>> reals;  // kRealColumns columns

  size_t rowOf(const DateTime& t) const {
    return static_cast<size_t>(
        std::lower_bound(times.begin(), times.end(), t.microsecondsSinceEpoch()) - times.begin());
  }
  template <class T, class V>
  void fill(std::vector<std::optional<T>>& column, const SampleSeries<V>& series, double offset = 0) {
    for (const auto& [t, v] : series) {
      auto& cell = column[rowOf(t)];
      if (cell) continue;  // an earlier lap had a value at this time
      if constexpr (std::is_same_v<T, double>)
        cell = static_cast<double>(v) + offset;
      else
        cell = v;
    }
  }
};

// The real series of a lap in the order of Rows::reals (after hr/position, before steps in the insert).
std::vector<const RealSeries*> realSeries(const Lap& lap) {
  return {&lap.altitudeSamples,
          &lap.distanceSamples,
          &lap.speedSamples,
          &lap.activeEnergySamples,
          &lap.cadenceSamples,
          &lap.powerSamples,
          &lap.effortScoreSamples,
          &lap.estimatedEffortScoreSamples,
          &lap.physicalEffortSamples,
          &lap.runningStrideLengthSamples,
          &lap.runningGroundContactTimeSamples,
          &lap.runningVerticalOscillationSamples,
          &lap.stanceTimeBalanceSamples,
          &lap.leftRightBalanceSamples,
          &lap.leftTorqueEffectivenessSamples,
          &lap.rightTorqueEffectivenessSamples};
}
constexpr size_t kEffortIndex = 6;

// The value at the latest time of a lap's effort series: the lap's score.
double finalValue(const RealSeries& series) {
  const std::pair<DateTime, double>* last = nullptr;
  for (const auto& e : series)
    if (!last || e.first > last->first) last = &e;
  return last ? last->second : 0;
}

Rows buildRows(const TrainingSession& session) {
  Rows rows;
  std::vector<const Lap*> laps;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps) laps.push_back(&lap);
  auto collect = [&](const auto& series) {
    for (const auto& e : series) rows.times.push_back(e.first.microsecondsSinceEpoch());
  };
  for (const Lap* lap : laps) {
    collect(lap->hrSamples), collect(lap->positionSamples), collect(lap->stepSamples);
    collect(lap->leftPedalSmoothnessSamples), collect(lap->rightPedalSmoothnessSamples);
    for (const RealSeries* s : realSeries(*lap)) collect(*s);
  }
  std::sort(rows.times.begin(), rows.times.end());
  rows.times.erase(std::unique(rows.times.begin(), rows.times.end()), rows.times.end());
  const size_t n = rows.times.size();
  rows.hr.resize(n), rows.steps.resize(n), rows.position.resize(n);
  rows.reals.assign(kRealColumns + 2, std::vector<std::optional<double>>(n));
  double effortBefore = 0;
  for (const Lap* lap : laps) {
    rows.fill(rows.hr, lap->hrSamples);
    rows.fill(rows.steps, lap->stepSamples);
    for (const auto& [t, p] : lap->positionSamples) {
      auto& cell = rows.position[rows.rowOf(t)];
      if (!cell) cell = p;
    }
    const auto reals = realSeries(*lap);
    for (size_t c = 0; c < reals.size(); ++c) rows.fill(rows.reals[c], *reals[c], c == kEffortIndex ? effortBefore : 0);
    rows.fill(rows.reals[kRealColumns], lap->leftPedalSmoothnessSamples);
    rows.fill(rows.reals[kRealColumns + 1], lap->rightPedalSmoothnessSamples);
    effortBefore += finalValue(lap->effortScoreSamples);
  }
  return rows;
}

// The stored columns from "effort_score" on: reads never bring them back.
constexpr size_t kFirstUnreadColumn = 12;

void keepUnreadColumns(const DuckDbConnection& c, int64_t key, Rows& rows) {
  const auto& names = insertColumns();
  std::string select = "SELECT timestamp";
  for (size_t i = kFirstUnreadColumn; i < names.size(); ++i) select += ", " + names[i];
  select += " FROM training_samples WHERE duckdb_session_id = $1";
  c.forEachRow(select, {key}, [&](const DuckDbRow& row) {
    const auto time = row.timestamp(0);
    if (!time) return;
    const auto at = std::lower_bound(rows.times.begin(), rows.times.end(), time->micros);
    if (at == rows.times.end() || *at != time->micros) return;  // a time the session no longer has
    const auto i = static_cast<size_t>(at - rows.times.begin());
    for (size_t k = 0; kFirstUnreadColumn + k < names.size(); ++k) {
      auto& cell = rows.reals[kEffortIndex + k][i];
      if (!cell && !row.isNull(1 + k)) cell = row.real(1 + k);
    }
  });
}

void insert(const DuckDbConnection& c, int64_t key, const Rows& rows) {
  using T = DuckDbColumnType;
  std::vector<T> types = {T::integer, T::timestamp, T::utinyint, T::real,   T::double_, T::double_,
                          T::real,    T::real,      T::integer,  T::real,   T::usmallint, T::usmallint};
  types.resize(types.size() + 12, T::real);
  // After the delete no row of the session is left, so a plain append is the whole insert.
  auto appender = c.appender("training_samples", types, insertColumns());
  for (size_t i = 0; i < rows.times.size(); ++i) {
    appender.append(key).append(DuckDbTimestamp{rows.times[i]}).append(rows.hr[i]);
    appender.append(rows.reals[0][i]);  // altitude
    if (rows.position[i])
      appender.append(rows.position[i]->latitude).append(rows.position[i]->longitude);
    else
      appender.appendNull().appendNull();
    appender.append(rows.reals[1][i]).append(rows.reals[2][i]);  // distance, speed
    appender.append(rows.steps[i]);
    for (size_t c = 3; c < kRealColumns; ++c) appender.append(rows.reals[c][i]);  // active_energy … right torque
    appender.append(rows.reals[kRealColumns][i]).append(rows.reals[kRealColumns + 1][i]);
    appender.endRow();
  }
  appender.close();
}

// One session's samples inside the caller's transaction.
void writeSessionSamples(DuckDbConnection& c, const TrainingSession& session, bool keepUnread) {
  bool created = false;
  const int64_t key = getOrCreateDuckDbSessionId(c, session.id, &created);
  Rows rows = buildRows(session);
  // A key made just now has no rows yet: nothing to keep and nothing to delete.
  if (!created) {
    if (keepUnread) keepUnreadColumns(c, key, rows);
    c.execute("DELETE FROM training_samples WHERE duckdb_session_id = $1", {key});
  }
  if (rows.times.empty()) {
    getLogger().debug("No samples to save for session " + session.id);
    return;
  }
  insert(c, key, rows);
}

}  // namespace

void saveTrainingSessionSamplesToDuckDB(AbstractDuckDbService& service, const TrainingSession& session,
                                        bool keepUnread) {
  if (!service.isInitialized()) throw StateError("DuckDB is not initialized");
  try {
    service.executeInTransaction([&](DuckDbConnection& c) { writeSessionSamples(c, session, keepUnread); });
  } catch (const std::exception& e) {
    getLogger().error("Failed to save training session samples to DuckDB", e.what());
    throw;
  }
}

std::vector<std::exception_ptr> saveTrainingSessionsSamplesToDuckDB(AbstractDuckDbService& service,
                                                                    const std::vector<SampleSave>& sessions) {
  std::vector<std::exception_ptr> errors(sessions.size());
  if (sessions.empty()) return errors;
  if (!service.isInitialized()) {
    for (auto& e : errors) e = std::make_exception_ptr(StateError("DuckDB is not initialized"));
    return errors;
  }
  try {
    service.executeInTransaction([&](DuckDbConnection& c) {
      for (const SampleSave& s : sessions) writeSessionSamples(c, *s.session, s.keepUnreadColumns);
    });
    return errors;
  } catch (const std::exception&) {
    // Nothing of the batch was kept: each session again on its own, so only the bad ones fail.
  }
  for (size_t i = 0; i < sessions.size(); ++i) {
    try {
      saveTrainingSessionSamplesToDuckDB(service, *sessions[i].session, sessions[i].keepUnreadColumns);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  }
  return errors;
}

}  // namespace kestrun
