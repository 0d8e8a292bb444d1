#include "core/features/training/sessions/training_sessions_range_map.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/common/numeric_helpers.h"
#include "core/common/variable_column_map.h"
#include "core/common/zone_durations.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/device_tables.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/filter/row_date_time.h"
#include "core/features/training/analytics/stores/split_analysis_repository.h"
#include "core/features/training/analytics/zone_revision.h"
#include "core/features/training/model/session_model_mapper.h"
#include "core/features/training/model/stored_units.h"
#include "core/features/training/session_tools/training_samples_loader.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun {

Json CrumbTrailLocation::toMap() const {
  Json m = Json::object();
  m["latitude"] = latitude;
  m["longitude"] = longitude;
  m["timestamp"] = rowDateTime(timestamp);
  return m;
}

CrumbTrailLocation CrumbTrailLocation::fromMap(const Json& map) {
  CrumbTrailLocation c;
  c.latitude = map.at("latitude").get<double>();
  c.longitude = map.at("longitude").get<double>();
  c.timestamp = rowDateTimeValue(map.at("timestamp")).value_or(DateTime());
  return c;
}

namespace {

constexpr const char* kLogPrefix = "[getTrainingSessionsForRangeMap] ";

std::string keyOf(const std::string& variable) {
  const auto dot = variable.find('.');
  return dot == std::string::npos ? variable : variable.substr(dot + 1);
}
std::string lastSegmentOf(const std::string& variable) {
  const auto dot = variable.rfind('.');
  return dot == std::string::npos ? variable : variable.substr(dot + 1);
}
bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

struct Column {
  std::string name;
  ColumnValueType type;
  std::string key;                       // the variable name of the column, or the column name itself
  std::vector<std::string> outputNames;  // "training." + key, then each requested variable stored in this column
};

struct Plan {
  std::vector<Column> columns;
  bool hr = false, speed = false, position = false, power = false, paceMax = false, splits = false;
};

Plan plan(const KestrunDatabase& db, const std::optional<std::vector<std::string>>& variables) {
  Plan p;
  std::set<std::string> seen;
  auto add = [&](std::string_view column) {
    if (seen.insert(std::string(column)).second) p.columns.push_back({std::string(column), getColumnType(db, column), {}, {}});
  };
  for (const char* base : {"id", "start_time", "end_time", "integration", "device_id", "type", "zone_revision_id"})
    add(base);
  std::set<std::string> requestedKeys;
  for (const auto& variable : variables.value_or(std::vector<std::string>{})) {
    const std::string key = keyOf(variable);
    const std::string last = lastSegmentOf(variable);
    requestedKeys.insert(key);
    bool paceMaxRow = false;
    if (const VariableColumn* row = findVariableColumn(key)) {
      if (row->calculated) {
        paceMaxRow = row->column == "pace_max";
      } else if (!endsWith(row->variable, "_samples")) {
        add(row->column);
      }
    }
    p.paceMax = p.paceMax || paceMaxRow;
    p.hr = p.hr || key == "hr_samples" || key == "hr_min" || startsWith(last, "hr_zone");
    p.speed = p.speed || key == "speed_samples" || startsWith(last, "pace_zone") || paceMaxRow;
    p.position = p.position || key == "position_samples";
    p.power = p.power || key == "power_samples" || startsWith(last, "power_zone");
    p.splits = p.splits || variable.find("split_type") != std::string::npos ||
               variable.find("split_difference") != std::string::npos;
  }
  // The names each column's value is written under, resolved once rather than for every row.
  for (auto& column : p.columns) {
    const auto variable = columnToVariable(column.name);
    column.key = variable ? std::string(*variable) : column.name;
    column.outputNames.push_back("training." + column.key);
    for (const auto& entry : variableToColumnMap())
      if (entry.column == column.name && requestedKeys.contains(std::string(entry.variable)))
        column.outputNames.push_back("training." + std::string(entry.variable));
  }
  return p;
}

std::string describeColumns(const std::set<SampleColumn>& columns) {
  std::string out = "{";
  bool first = true;
  for (auto c : columns) {
    out += (first ? "" : ", ") + toString(c);
    first = false;
  }
  return out + "}";
}

std::string describeVariables(const std::vector<std::string>& variables) {
  std::string out;
  const size_t shown = std::min<size_t>(variables.size(), 15);
  for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + variables[i];
  if (variables.size() > 15) out += " ... +" + std::to_string(variables.size() - 15);
  return out;
}

Json readValue(const sql::Row& row, const Column& c) {
  switch (c.type) {
    case ColumnValueType::text:
      if (auto v = row.readText(c.name)) return std::move(*v);
      break;
    case ColumnValueType::integer:
      if (auto v = row.readInt(c.name)) return *v;
      break;
    case ColumnValueType::real:
      if (auto v = row.readReal(c.name)) return *v;
      break;
    case ColumnValueType::dateTime:
      if (auto v = row.readDateTime(c.name)) return rowDateTime(*v);
      break;
    case ColumnValueType::boolean:
      if (auto v = row.readBool(c.name)) return *v;
      break;
  }
  return nullptr;
}

double toMiles(const std::string& key, double v) {
  if (key == "speed_average" || key == "speed_max") return speedMetersPerSecondToMilesPerHour(v);
  if (key == "distance") return convertValueToMiles(v / 1000);
  if (key == "pace_average") return pacePerKilometreToPerMile(v);
  return v;
}

template <class S>
std::vector<Json> entries(const S& series) {
  std::vector<Json> out;
  out.reserve(series.size());
  for (const auto& [t, v] : series) {
    Json e = Json::object();
    e["timestamp"] = std::to_string(t.millisecondsSinceEpoch());
    e["value"] = v;
    out.push_back(std::move(e));
  }
  return out;
}

// A series as zone samples, as its entries would read back.
template <class S>
std::vector<ZoneSample> zoneSamples(const S& series) {
  std::vector<ZoneSample> out;
  out.reserve(series.size());
  for (const auto& [t, v] : series)
    if (auto time = zoneSampleTime(t)) out.push_back({*time, static_cast<double>(v)});
  return out;
}

void setZoneSeconds(Json& map, const std::string& prefix, const std::vector<int64_t>& seconds) {
  for (size_t n = 0; n < seconds.size(); ++n) map["training." + prefix + std::to_string(n + 1)] = seconds[n];
}

struct Zones {
  std::vector<HeartRateZone> hr;
  std::vector<PaceZone> pace;
  std::vector<PowerZone> power;
  int64_t ftp = 0;
};

Zones zonesFor(const analytics::ZoneRevision* revision, const AthleteSettings& settings) {
  using analytics::ZoneResolver;
  using analytics::ZoneType;
  Zones z{settings.heartRateZones, settings.paceZones, settings.powerZones, settings.ftp};
  if (!revision) return z;
  if (revision->zoneType == ZoneType::heartRate) z.hr = ZoneResolver::heartRateZonesFrom(*revision);
  if (revision->zoneType == ZoneType::pace) z.pace = ZoneResolver::paceZonesFrom(*revision);
  if (revision->zoneType == ZoneType::power) {
    z.power = ZoneResolver::powerZonesFrom(*revision);
    z.ftp = ZoneResolver::ftpFrom(*revision, static_cast<int>(settings.ftp));
  }
  return z;
}

}  // namespace

TrainingSessionsForRangeMap getTrainingSessionsForRangeMap(KestrunDatabase& database, TrainingSamplesLoader samples) {
  return [&database, samples = std::move(samples)](const DateTime& start, const DateTime& end,
                                                   const TrainingRangeMapOptions& options) -> std::vector<Json> {
    auto& log = getLogger();
    auto& container = ServiceContainer::instance();
    const Plan p = plan(database, options.variables);

    std::string sql = "SELECT ";
    for (size_t i = 0; i < p.columns.size(); ++i) sql += (i ? ", " : "") + p.columns[i].name;
    sql += " FROM training_sessions WHERE start_time BETWEEN ? AND ?";
    sql::Args args = {sql::toSql(start), sql::toSql(end.add(std::chrono::seconds(86400)))};
    if (options.integrations && !options.integrations->empty()) {
      sql += " AND integration IN (";
      for (size_t i = 0; i < options.integrations->size(); ++i) {
        sql += i ? ",?" : "?";
        args.push_back((*options.integrations)[i]);
      }
      sql += ")";
    }
    sql += " ORDER BY start_time DESC";
    const auto rows = database.select(sql, args);
    if (rows.empty()) return {};

    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.requireText("id"));

    SamplesMap loaded;
    const auto sampleColumns =
        trainingSampleColumnsForRangeQuery(options.variables.value_or(std::vector<std::string>{}), p.hr, p.position,
                                           p.power, p.speed)
            .value_or(std::set<SampleColumn>{});
    if (!sampleColumns.empty()) {
      log.debug(std::string(kLogPrefix) + "DuckDB training_samples: " + std::to_string(ids.size()) +
                " sessions, sampleColumns=" + describeColumns(sampleColumns) + ", variables=[" +
                describeVariables(*options.variables) + "]");
      loaded = orDefault(samples)(ids, sampleColumns);
    }

    std::map<std::string, analytics::SplitAnalysis> splits;
    if (p.splits) {
      auto store = container.find<AbstractDuckDbService>();
      splits = analytics::SplitAnalysisRepository(*store).getSplitsForSessions(ids);
    }

    std::map<std::string, Device> devices;
    {
      std::set<int64_t> wanted;
      for (const auto& row : rows)
        if (auto id = row.readInt("device_id"); id && *id >= 1) wanted.insert(*id);
      if (!wanted.empty())
        for (const auto& d : devicesByIds(database, std::vector<int64_t>(wanted.begin(), wanted.end())))
          devices.emplace(std::to_string(d.id), toModel(d));
    }

    AthleteSettings settings = AthleteSettings::defaultSettings();
    if (options.athleteSettings) {
      settings = *options.athleteSettings;
    } else if (auto repository = container.tryFind<AbstractAthleteSettingsRepository>()) {
      settings = repository->loadAthleteSettings();
    } else {
      log.warning(std::string(kLogPrefix) +
                  "AbstractAthleteSettingsRepository not registered; using default athlete settings");
    }
    const bool miles = settings.speedUnit == SpeedUnit::miles;

    std::map<std::string, analytics::ZoneRevision> revisions;
    if (p.hr || p.power || p.speed)
      if (auto repository = container.tryFind<analytics::ZoneRevisionRepository>()) {
        std::vector<std::string> revisionIds;
        for (const auto& row : rows)
          if (auto id = row.readText("zone_revision_id");
              id && !id->empty() && std::find(revisionIds.begin(), revisionIds.end(), *id) == revisionIds.end())
            revisionIds.push_back(*id);
        for (const auto& id : revisionIds)
          if (auto revision = repository->getRevision(id)) revisions.emplace(id, std::move(*revision));
      }

    std::vector<Json> out;
    out.reserve(rows.size());
    try {
      for (const auto& row : rows) {
        Json map = Json::object();
        // Room for every column and the fixed keys up front: a row map grows once, not key by key.
        static_cast<Json::object_t::Container&>(map.get_ref<Json::object_t&>()).reserve(p.columns.size() + 12);
        for (const auto& column : p.columns) {
          Json value = readValue(row, column);
          if (value.is_null()) continue;
          if (miles && column.type == ColumnValueType::real) value = toMiles(column.key, value.get<double>());
          // The last name takes the value itself, the others a copy.
          const size_t names = column.outputNames.size();
          for (size_t n = 0; n + 1 < names; ++n) map[column.outputNames[n]] = value;
          if (names) map[column.outputNames.back()] = std::move(value);
        }

        std::string id = row.requireText("id");
        if (auto deviceId = row.readInt("device_id"))
          if (auto it = devices.find(std::to_string(*deviceId)); it != devices.end()) {
            map["training.device_name"] = it->second.product;
            map["training.device_type"] = it->second.deviceType;
            map["training.device_manufacturer"] = it->second.manufacturer;
          }

        if (p.splits)
          if (auto it = splits.find(id); it != splits.end()) {
            map["training.kestrun_split_type"] = std::string(analytics::splitTypeName(it->second.splitType));
            map["training.kestrun_split_difference_percent"] = it->second.differencePercent;
          }

        if (auto it = loaded.find(id); it != loaded.end()) {
          const TrainingSamplesData& s = it->second;
          const analytics::ZoneRevision* revision = nullptr;
          if (auto rid = row.readText("zone_revision_id"))
            if (auto r = revisions.find(*rid); r != revisions.end()) revision = &r->second;
          const Zones zones = zonesFor(revision, settings);
          if (p.hr && !s.hrSamples.empty()) {
            setZoneSeconds(map, "hr_zone_", hrZoneSeconds(zoneSamples(s.hrSamples), zones.hr));
            int64_t lowest = s.hrSamples.begin()->second;
            for (const auto& [t, v] : s.hrSamples) lowest = std::min(lowest, v);
            map["training.hr_min"] = lowest;
          }
          if (p.speed && !s.speedSamples.empty()) {
            if (p.paceMax) {
              double paceMax = 0.0;
              for (const auto& [t, v] : s.speedSamples)
                if (v > 0) paceMax = std::max(paceMax, 1000.0 / v);
              // Seconds per mile for miles users, like the average pace.
              map["training.pace_max"] = miles ? pacePerKilometreToPerMile(paceMax) : paceMax;
            }
            setZoneSeconds(map, "pace_zone_", paceZoneSeconds(zoneSamples(s.speedSamples), zones.pace, miles));
          }
          if (p.position && !s.positionSamples.empty()) {
            Json trail = Json::array();
            for (const auto& [t, point] : s.positionSamples)
              trail.push_back(CrumbTrailLocation{point.latitude, point.longitude, t}.toMap());
            map["crumbTrailLocations"] = std::move(trail);
          }
          if (p.power && !s.powerSamples.empty())
            setZoneSeconds(map, "power_zone_",
                           calculatePowerZoneDurations(entries(s.powerSamples), zones.power, zones.ftp));
        }

        if (!map.contains("crumbTrailLocations")) map["crumbTrailLocations"] = Json::array();
        map["id"] = std::move(id);
        if (auto integration = row.readText("integration")) map["integration"] = std::move(*integration);
        map["domainType"] = "training";
        out.push_back(std::move(map));
      }
    } catch (const std::exception& e) {
      log.error(std::string(kLogPrefix) + "Error mapping rows: " + e.what(), std::string(e.what()));
      throw;
    }
    return out;
  };
}

}  // namespace kestrun
