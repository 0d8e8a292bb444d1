#include "core/data/domain_type.h"

#include <array>
#include <mutex>
#include <optional>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/clock.h"

namespace kestrun {

namespace {
constexpr std::array<const char*, 6> kNames{"training", "sleep", "activity", "sensing", "stress", "body"};
}

std::string domainTypeName(DomainType type) { return kNames[static_cast<size_t>(type)]; }

std::optional<DomainType> domainTypeFromName(const std::string& name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<DomainType>(i);
  return std::nullopt;
}

std::string toString(DomainType type) { return "DomainType." + domainTypeName(type); }

DomainType domainTypeFromTextForm(const std::string& text) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (text == toString(static_cast<DomainType>(i))) return static_cast<DomainType>(i);
  return DomainType::training;
}

namespace {

struct Probe {
  const char* key;
  std::vector<const char*> tables;
};

bool hasRow(sql::Database& db, const std::string& table) { return !db.select("SELECT 1 FROM " + table + " LIMIT 1").empty(); }

bool hasSessions(sql::Database& db, const char* integration) {
  return !db.select("SELECT 1 FROM training_sessions WHERE integration = ? LIMIT 1", {std::string(integration)}).empty();
}

std::mutex cacheMutex;
std::optional<DateTime> lastFetch;
std::vector<std::string> cachedList;

}  // namespace

std::vector<std::string> getIntegrationsBasedOnDbData(KestrunDatabase& database) {
  sql::Database& db = database;
  // Table names are fixed here, never taken from outside.
  const std::array<Probe, 5> probes{{
      {"oura", {"oura_sleeps", "oura_activity_summary", "oura_stress_entities", "oura_sensing_entities"}},
      {"polar", {"polar_sleeps", "polar_activity_summary", "polar_cardio_load_entities", "polar_sensing_entities"}},
      {"garmin", {"garmin_sleeps", "garmin_daily_activity_entities", "garmin_stress_entities"}},
      {"intervals", {}},
      {"apple_health", {"apple_health_sleeps", "apple_health_vitals", "apple_health_activities"}},
  }};
  std::vector<std::string> out;
  for (const auto& p : probes) {
    bool found = false;
    for (const char* table : p.tables)
      if (!found && hasRow(db, table)) found = true;
    const std::string key = p.key;
    if (!found && key != "oura" && key != "polar") found = hasSessions(db, p.key);
    if (found) out.push_back(key);
  }
  return out;
}

std::vector<std::string> cachedGetIntegrationsBasedOnDbData(KestrunDatabase& database) {
  {
    std::lock_guard lock(cacheMutex);
    const DateTime now = clock().now();
    if (lastFetch && !lastFetch->isBefore(now.subtract(std::chrono::seconds(30)))) return cachedList;
    lastFetch = now;
  }
  auto list = getIntegrationsBasedOnDbData(database);
  std::lock_guard lock(cacheMutex);
  cachedList = list;
  return list;
}

void resetIntegrationsCacheForTesting() {
  std::lock_guard lock(cacheMutex);
  lastFetch.reset();
  cachedList.clear();
}

}  // namespace kestrun
