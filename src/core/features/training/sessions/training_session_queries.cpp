#include "core/features/training/sessions/training_session_queries.h"

#include <iostream>
#include <map>
#include <set>

#include "core/athlete/athlete_settings.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/sql_lists.h"
#include "core/data/database/tables/training_session_tables.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun {

namespace {

const std::string& joinedSelect() {
  static const std::string sql = "SELECT " + TableRef<TrainingSessionsTable>::aliasedColumns("s") + ", " +
                                 TableRef<TrainingSessionSessionsTable>::aliasedColumns("g") + ", " +
                                 TableRef<TrainingSessionLapsTable>::aliasedColumns("l") + ", " +
                                 TableRef<DevicesTable>::aliasedColumns("d") +
                                 " FROM training_sessions AS \"s\""
                                 " LEFT OUTER JOIN training_session_sessions AS \"g\" ON \"g\".session_id = \"s\".id"
                                 " LEFT OUTER JOIN training_session_laps AS \"l\" ON \"l\".session_id = \"s\".id"
                                 " LEFT OUTER JOIN devices AS \"d\" ON \"d\".id = \"s\".device_id";
  return sql;
}

// The rows of one read, grouped by session in first-seen order.
struct Grouped {
  struct Session {
    TrainingSessionEntity row;
    std::vector<TrainingSessionSessionEntity> segments;  // first-seen order; a repeated id keeps the last row
    std::map<std::string, size_t> segmentIndex;          // by segment id, into `segments`
    std::vector<SessionLap> laps;
    std::set<std::string> lapIds;
  };
  std::vector<std::string> order;
  std::map<std::string, Session> sessions;
  std::map<std::string, Device> devices;  // by the device id as decimal text

  std::vector<std::string> ids() const { return order; }
};

// Adds a segment row in first-seen order; a repeated id replaces the earlier row in its place.
void addSegment(std::vector<TrainingSessionSessionEntity>& segments, std::map<std::string, size_t>& index,
                TrainingSessionSessionEntity segment) {
  if (auto at = index.find(segment.id); at != index.end()) {
    segments[at->second] = std::move(segment);
  } else {
    index.emplace(segment.id, segments.size());
    segments.push_back(std::move(segment));
  }
}

Grouped group(const std::vector<sql::Row>& rows) {
  Grouped g;
  for (const auto& row : rows) {
    if (row.isNull("s.id")) continue;
    const std::string id = row.requireText("s.id");
    auto it = g.sessions.find(id);
    if (it == g.sessions.end()) {
      g.order.push_back(id);
      it = g.sessions.emplace(id, Grouped::Session{TrainingSessionEntity::fromRow(row, "s"), {}, {}, {}, {}}).first;
    }
    // The placeholder row stands for "no device".
    if (!row.isNull("d.id") && row.requireInt("d.id") != kPlaceholderDeviceId) {
      const auto device = DeviceEntity::fromRow(row, "d");
      g.devices.insert_or_assign(std::to_string(device.id), toModel(device));
    }
    if (row.isNull("g.id")) continue;
    auto& session = it->second;
    addSegment(session.segments, session.segmentIndex, TrainingSessionSessionEntity::fromRow(row, "g"));
    if (row.isNull("l.id")) continue;
    auto lap = SessionLap::fromRow(row, "l");
    if (session.lapIds.insert(lap.id).second) session.laps.push_back(std::move(lap));
  }
  return g;
}

struct MapperSettings {
  std::vector<HeartRateZone> hrZones;
  std::vector<PaceZone> paceZones;
  bool miles = false;
};

// A missing repository or a failed load reaches the caller.
MapperSettings mapperSettings() {
  const AthleteSettings s =
      ServiceContainer::instance().find<AbstractAthleteSettingsRepository>()->loadAthleteSettings();
  return {s.heartRateZones, s.paceZones, s.speedUnit == SpeedUnit::miles};
}

TrainingSession mapOne(const TrainingSessionEntity& row, std::vector<TrainingSessionSessionEntity> segments,
                       std::vector<SessionLap> laps, const std::optional<Device>& device, const MapperSettings& m,
                       const SamplesMap* samples) {
  return mapTrainingSessionFromEntities(row, segments, laps, device, m.hrZones, m.paceZones, m.miles, samples);
}

std::vector<TrainingSession> mapAll(const Grouped& g, const MapperSettings& m, const SamplesMap* samples) {
  std::vector<TrainingSession> out;
  out.reserve(g.order.size());
  for (const auto& id : g.order) {
    const auto& s = g.sessions.at(id);
    std::optional<Device> device;
    if (auto it = g.devices.find(std::to_string(s.row.deviceId)); it != g.devices.end()) device = it->second;
    out.push_back(mapOne(s.row, s.segments, s.laps, device, m, samples));
  }
  return out;
}

const std::set<std::string>& acceptedSampleColumns() {
  static const std::set<std::string> names = {"altitudeSamples", "positionSamples", "distanceSamples", "speedSamples",
                                              "cadenceSamples",  "powerSamples",    "hrSamples",       "rrSamples"};
  return names;
}

void checkSampleColumns(const std::vector<std::string>& columns) {
  for (const auto& c : columns)
    if (!acceptedSampleColumns().contains(c)) throw ArgumentError("Invalid sample column: " + c);
}

// Every sample column of the sessions; a failed load is logged with `warning` and leaves the sessions without series.
SamplesMap loadSamplesOrWarn(const TrainingSamplesLoader& samples, const std::vector<std::string>& ids,
                             const std::string& warning) {
  try {
    return orDefault(samples)(ids, allSampleColumns());
  } catch (const std::exception& e) {
    getLogger().warning(warning, std::string(e.what()));
    return {};
  }
}

std::string describeTime(const std::optional<DateTime>& t) { return t ? t->toIso8601String() : "null"; }

// The type name of a script's return value, as the script's runtime names it.
std::string scriptTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string:
      return "String";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "int";
    case Json::value_t::number_float:
      return "double";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::array:
      return "List<dynamic>";
    case Json::value_t::null:
      return "Null";
    case Json::value_t::object:
      return "Map<String, dynamic>";
    default:
      return "Object";
  }
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

}  // namespace

std::optional<TrainingSession> getTrainingSessionById(KestrunDatabase& database, const std::string& id,
                                                      const TrainingSamplesLoader& samples) {
  const Grouped g = group(database.select(joinedSelect() + " WHERE \"s\".id = ?", {id}));
  if (g.order.empty()) return std::nullopt;
  const SamplesMap loaded =
      loadSamplesOrWarn(samples, {id}, "[getTrainingSessionById] Sample loading failed, will use fallback in mapper");
  const auto& row = g.sessions.at(g.order.front()).row;
  if (auto it = loaded.find(id); it == loaded.end() || it->second.isEmpty())
    getLogger().warning("[getTrainingSessionById] No samples loaded for session " + id +
                        ". Graphs and maps will be missing. deviceId=" + std::to_string(row.deviceId) +
                        ", start=" + describeTime(row.startTime) + ", end=" + describeTime(row.endTime));
  const MapperSettings m = mapperSettings();
  return mapAll(g, m, &loaded).front();
}

std::optional<TrainingSession> getTrainingSessionByIdWithSamples(KestrunDatabase& database, const std::string& id,
                                                                 const std::vector<std::string>& columns,
                                                                 const TrainingSamplesLoader& samples) {
  checkSampleColumns(columns);
  const auto row = trainingSessionById(database, id);
  if (!row) return std::nullopt;
  std::optional<Device> device;
  if (row->deviceId != kPlaceholderDeviceId)
    if (auto d = database.devices().selectFirst("WHERE id = ?", {row->deviceId})) device = toModel(*d);
  std::vector<TrainingSessionSessionEntity> segments;
  std::map<std::string, size_t> index;
  for (auto& s : database.trainingSessionSessions().select("WHERE session_id = ?", {id}))
    addSegment(segments, index, std::move(s));
  auto laps = database.trainingSessionLaps().select("WHERE session_id = ?", {id});
  const MapperSettings m = mapperSettings();
  const SamplesMap loaded = loadSamplesOrWarn(
      samples, {row->id}, "[getTrainingSessionByIdWithSamples] Sample loading failed, will use fallback in mapper");
  return mapOne(*row, std::move(segments), std::move(laps), device, m, &loaded);
}

std::vector<TrainingSession> getTrainingSessionsByIds(KestrunDatabase& database, const std::vector<std::string>& ids,
                                                      const TrainingSamplesLoader& samples) {
  if (ids.empty()) return {};
  sql::Args args(ids.begin(), ids.end());
  const Grouped g =
      group(database.select(joinedSelect() + " WHERE \"s\".id IN " + placeholders(ids.size()), args));
  if (g.order.empty()) return {};
  const SamplesMap loaded =
      loadSamplesOrWarn(samples, g.ids(), "Sample loading failed, will use fallback in mapper");
  const MapperSettings m = mapperSettings();
  return mapAll(g, m, &loaded);
}

TrainingSessionsForRange getTrainingSessionsForRange(KestrunDatabase& database, TrainingSamplesLoader samples) {
  return [&database, samples = std::move(samples)](const DateTime& start, const DateTime& end,
                                                   const std::optional<std::string>& integration) {
    std::string sql = joinedSelect() + " WHERE \"s\".start_time BETWEEN ? AND ?";
    sql::Args args = {sql::toSql(start), sql::toSql(end.add(std::chrono::seconds(86400)))};
    if (integration) {
      sql += " AND \"s\".integration = ?";
      args.push_back(*integration);
    }
    Grouped g;
    SamplesMap loaded;
    try {
      g = group(database.select(sql, args));
      if (!g.order.empty()) loaded = orDefault(samples)(g.ids(), allSampleColumns());
    } catch (const std::exception& e) {
      getLogger().warning("Sample loading failed, will use fallback in mapper", std::string(e.what()));
      loaded.clear();
      g = group(database.select(sql, args));
    }
    const MapperSettings m = mapperSettings();
    return mapAll(g, m, &loaded);
  };
}

std::vector<TrainingSession> readSessions(KestrunDatabase& database) {
  const Grouped g = group(database.select(joinedSelect() + " ORDER BY \"s\".start_time DESC"));
  const MapperSettings m = mapperSettings();
  return mapAll(g, m, nullptr);
}

std::vector<TrainingSession> readSessionsWithSamples(KestrunDatabase& database, const std::vector<std::string>& columns,
                                                     const TrainingSamplesLoader& samples) {
  checkSampleColumns(columns);
  const Grouped g = group(database.select(joinedSelect() + " ORDER BY \"s\".start_time DESC"));
  SamplesMap loaded;
  if (!g.order.empty()) {
    try {
      loaded = orDefault(samples)(g.ids(), allSampleColumns());
    } catch (const std::exception& e) {
      std::cout << "[readSessionsWithSamples] Warning: DuckDB sample loading failed, will use SQLite fallback: "
                << e.what() << std::endl;
      loaded.clear();
    }
  }
  const MapperSettings m = mapperSettings();
  return mapAll(g, m, &loaded);
}

TrainingSessionAsMap getTrainingSessionByIdAsMap(KestrunDatabase& database,
                                                 std::shared_ptr<AbstractCustomScriptRepository> scripts,
                                                 std::shared_ptr<CustomScriptEvaluator> evaluator,
                                                 TrainingSamplesLoader samples) {
  return [&database, scripts, evaluator, samples = std::move(samples)](const std::string& id) -> std::optional<Json> {
    auto& log = getLogger();
    const auto session = getTrainingSessionById(database, id, samples);
    if (!session) {
      log.info("Training session with id " + id + " not found.");
      return std::nullopt;
    }
    Json map = session->toMapDomainPrefixed();
    try {
      std::vector<CustomKestrunScript> sessionScripts;
      for (auto& s : scripts->getScripts())
        if (s.type == CustomScriptType::session) sessionScripts.push_back(std::move(s));
      if (!sessionScripts.empty())
        log.debug("Found " + std::to_string(sessionScripts.size()) + " session scripts to apply for session " + id +
                  ".");
      for (const auto& script : sessionScripts) {
        const std::string who = "\"" + script.name + "\" (id: " + script.id + ")";
        log.debug("Applying script " + who + " to session " + id + ".");
        const auto result = evaluator->evaluateSingle(script, map);
        if (!result.errors.empty()) {
          log.error("Errors applying script " + who + " to session " + id + ": " + joined(result.errors, ", "));
          map["_script_processing_errors_" + script.name] = result.errors;
        }
        if (result.result.is_object()) {
          map = result.result;
        } else {
          log.warning("Script " + who +
                      " did not return a Map as expected. Actual type: " + scriptTypeName(result.result));
        }
      }
    } catch (const std::exception& e) {
      log.error("Error applying custom scripts to session " + id + ": " + e.what() + "\nStacktrace: ");
      map["_script_processing_error_general"] = std::string(e.what());
    }
    return map;
  };
}

std::optional<TrainingSessionSummary> fetchTrainingSessionSummary(const std::string& id) {
  auto database = ServiceContainer::instance().find<KestrunDatabase>();
  const auto row = trainingSessionById(*database, id);
  if (!row) return std::nullopt;
  return TrainingSessionSummary{row->type, row->startTime};
}

}  // namespace kestrun
