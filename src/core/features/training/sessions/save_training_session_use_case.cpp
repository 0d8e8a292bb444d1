#include "core/features/training/sessions/save_training_session_use_case.h"

#include <cstdio>
#include <map>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/device_tables.h"
#include "core/data/database/tables/training_session_tables.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/training/training_sample_writer.h"
#include "core/features/devices/device_service.h"
#include "core/features/training/analytics/athlete_settings_adapters.h"
#include "core/features/training/analytics/capacity_estimation.h"
#include "core/features/training/analytics/session_analytics.h"
#include "core/features/training/analytics/stores/capacity_repository.h"
#include "core/features/training/analytics/stores/power_curve_repository.h"
#include "core/features/training/model/session_model_mapper.h"
#include "core/features/training/sessions/route_matching.h"
#include "core/features/training/sessions/training_session_row_mapper.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {

namespace {

std::string whatOf(const std::exception& e) { return e.what(); }

// Step 1: the session under the forced id, segments and laps with fresh ids made of their start and now.
TrainingSession withForcedId(const TrainingSession& session, const std::string& forcedId, const Clock& clock) {
  TrainingSession s = session;
  s.id = forcedId;
  for (auto& segment : s.sessions) {
    const std::string nowMillis = std::to_string(clock.now().millisecondsSinceEpoch());
    segment.id = std::to_string(segment.startTime.millisecondsSinceEpoch()) + "_" + nowMillis;
    segment.sessionId = forcedId;
    for (auto& lap : segment.laps) {
      lap.id = lap.startTime.toString() + "_" + std::to_string(clock.now().millisecondsSinceEpoch());
      lap.sessionId = forcedId;
      lap.subSessionId = segment.id;
    }
  }
  return s;
}

// Step 2.
void applyEfficiency(TrainingSession& s) {
  const auto metrics = analytics::computeEfficiencyMetricsForSession(s);
  if (!metrics) return;
  if (metrics->hrPaceFactor) s.hrPaceFactor = metrics->hrPaceFactor;
  if (metrics->hrPowerFactor) s.hrPowerFactor = metrics->hrPowerFactor;
  if (metrics->decoupling) s.decoupling = metrics->decoupling;
  if (metrics->runningEconomy) s.runningEconomy = metrics->runningEconomy;
}

}  // namespace

TrainingSession withNormalizedPower(TrainingSession s) {
  if (s.normalizedPower && *s.normalizedPower > 0) return s;
  std::map<int64_t, analytics::TimedValue> byTime;
  for (const auto& segment : s.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [t, v] : lap.powerSamples) byTime[t.microsecondsSinceEpoch()] = {t, v};
  if (byTime.empty()) return s;
  std::vector<analytics::TimedValue> series;
  series.reserve(byTime.size());
  for (const auto& [key, value] : byTime) series.push_back(value);
  if (const auto np = analytics::TrainingLoadCalculator::calculateNormalizedPowerPublic(series)) s.normalizedPower = np;
  return s;
}

namespace {

int64_t resolveDevice(KestrunDatabase& db, const Device& device) {
  return findOrCreateDevice(
             db, sessionWriterDeviceRule(device.manufacturer, device.product, device.deviceType, device.serialNumber))
      .id;
}

// Step 7. The session row is updated in place when it exists: replacing it would let the cascades of the
// store remove what belongs to the session but is not part of the saved record (device links, and whatever
// else references the row). The model does not carry name, polar_rpe and zone_revision_id, so a re-save
// leaves them as they are.
void writeRows(KestrunDatabase& db, const TrainingSession& s, bool shouldOverride) {
  const sql::InsertMode mode = shouldOverride ? sql::InsertMode::insertOrReplace : sql::InsertMode::insertOrIgnore;
  TrainingSessionsCompanion row = fromModelSession(s).toCompanion();
  row.name = sql::Field<std::optional<std::string>>::absent();
  row.polarRpe = sql::Field<std::optional<int64_t>>::absent();
  row.zoneRevisionId = sql::Field<std::optional<std::string>>::absent();
  db.transaction([&] {
    db.trainingSessions().upsert(row);
    db.trainingSessionSessions().deleteWhere("session_id = ?", {s.id});
    db.trainingSessionLaps().deleteWhere("session_id = ?", {s.id});
    for (const auto& segment : s.sessions)
      db.trainingSessionSessions().insertRecord(fromModelSubSession(segment, s.id), mode);
    for (const auto& segment : s.sessions)
      for (const auto& lap : segment.laps) db.trainingSessionLaps().insertRecord(fromModelLap(s.id, lap), mode);
  });
}

// Step 8: only a session that lists device links replaces them.
void writeDeviceLinks(KestrunDatabase& db, const TrainingSession& s) {
  if (!s.sessionDevices || s.sessionDevices->empty()) return;
  std::vector<TrainingSessionDeviceEntity> rows;
  for (SessionDevice link : *s.sessionDevices) {
    if (!link.device.id) {
      const int64_t id = resolveDevice(db, link.device);
      link.deviceId = id;
      link.device = link.device.copyWith(id);
    }
    link.sessionId = s.id;
    rows.push_back(fromModelSessionDevice(link));
  }
  replaceSessionDeviceLinks(db, s.id, rows);
}

std::string twoDecimals(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

void matchRoutes(KestrunDatabase& db, AbstractDuckDbService* store, const TrainingSession& s, const Clock& clock) {
  auto& log = getLogger();
  if (!store || !store->isInitialized()) {
    log.debug("DuckDB not initialized, skipping route matching");
    return;
  }
  auto& container = ServiceContainer::instance();
  auto uuids = container.tryFind<UuidGenerator>();
  if (!uuids) {
    log.debug("Uuid not registered, skipping route matching");
    return;
  }
  auto routes = container.tryFind<RouteMatching>();
  if (!routes) {
    log.debug("Route matching not available, skipping route matching");
    return;
  }
  try {
    if (const auto existing = routes->getMatchForSession(db, s.id)) {
      log.debug("Session " + s.id + " already matched to route " + existing->routeId);
      return;
    }
    const auto match = routes->matchSessionToRoutes(db, *store, s);
    if (!match) return;
    RouteSessionMatch row;
    row.routeId = match->routeId;
    row.sessionId = s.id;
    row.similarityScore = match->similarity;
    row.matchedAt = clock.now();
    routes->insertRouteSessionMatch(db, row);
    log.info("Matched session " + s.id + " to route \"" + match->routeName + "\" (" + twoDecimals(match->similarity) +
             ")");
    routes->computeSectionEffortsForMatch(db, match->routeId, s, *uuids);
  } catch (const std::exception& e) {
    log.error("Failed to match session " + s.id + " to routes", whatOf(e));
  }
}

}  // namespace

SaveTrainingSessionFailure SaveTrainingSessionFailure::databaseError(std::exception_ptr error) {
  return {Kind::databaseError, error, exceptionMessage(error), {}};
}
SaveTrainingSessionFailure SaveTrainingSessionFailure::duckDbSamplesError(std::exception_ptr error) {
  return {Kind::duckDbSamplesError, error, exceptionMessage(error), {}};
}

SaveTrainingSessionUseCase::SaveTrainingSessionUseCase(KestrunDatabase& database, SampleStoreFactory onDemandStore,
                                                       const Clock* clock)
    : database_(database),
      onDemandStore_(onDemandStore ? std::move(onDemandStore)
                                   : SampleStoreFactory([] { return std::make_shared<DuckDBService>(); })),
      clock_(clock ? *clock : kestrun::clock()) {}

SaveTrainingSessionResult SaveTrainingSessionUseCase::call(const SaveTrainingSessionParams& params) {
  try {
    return run(params);
  } catch (const std::exception& e) {
    getLogger().error("SaveTrainingSessionUseCase: failed to save session", whatOf(e));
    return SaveTrainingSessionResult::failure(SaveTrainingSessionFailure::databaseError(std::current_exception()));
  } catch (...) {
    getLogger().error("SaveTrainingSessionUseCase: failed to save session", std::string("unknown error"));
    return SaveTrainingSessionResult::failure(SaveTrainingSessionFailure::databaseError(std::current_exception()));
  }
}

SaveTrainingSessionResult SaveTrainingSessionUseCase::run(const SaveTrainingSessionParams& params) {
  auto& log = getLogger();
  auto& container = ServiceContainer::instance();
  // A session read from the store carries times moved to local time and, for a miles athlete, distances,
  // speeds and paces in miles units; both are undone first so that everything below sees (and stores)
  // stored units and times.
  // A session read back from the stores lacks the sample columns reads do not load; the writer keeps them.
  const bool readBack = params.session.storedTimeShift.has_value();
  TrainingSession session = sessionInStoredUnits(sessionInStoredTime(params.session));

  if (params.forcedId) session = withForcedId(session, *params.forcedId, clock_);
  applyEfficiency(session);

  auto settingsRepository = container.tryFind<AbstractAthleteSettingsRepository>();
  std::optional<AthleteSettings> loaded;
  if (settingsRepository) {
    try {
      loaded = settingsRepository->loadAthleteSettings();
    } catch (const std::exception& e) {
      log.warning("Failed to load athlete settings: " + whatOf(e));
    }
  }
  const AthleteSettings settings = loaded ? *loaded : AthleteSettings::defaultSettings();

  try {
    session = analytics::calculateEffortForSession(session, analytics::effortSettingsFrom(settings));
  } catch (const std::exception& e) {
    log.error("Failed to calculate effort scores for session " + session.id, whatOf(e));
  }

  session = withNormalizedPower(std::move(session));

  if (session.device && !session.device->id)
    session.device = session.device->copyWith(resolveDevice(database_, *session.device));

  writeRows(database_, session, params.shouldOverride);
  writeDeviceLinks(database_, session);

  try {
    analytics::PowerCurveService::upsertSessionBestEfforts(database_, session);
  } catch (const std::exception& e) {
    log.error("Failed to upsert power best efforts for session " + session.id, whatOf(e));
  }

  if (settingsRepository) {
    try {
      const auto thresholds = analytics::capacityThresholdsFrom(settings);
      const auto estimate =
          analytics::CapacityEstimationService::estimateForSession(thresholds, database_, session, &clock_);
      const auto changes = analytics::ThresholdChangeDetector::detect(thresholds, estimate);
      if (!changes.empty())
        if (auto notifier = container.tryFind<analytics::ThresholdChangeNotifier>()) notifier->addChanges(changes);
    } catch (const std::exception& e) {
      log.error("Capacity estimation failed for " + session.id, whatOf(e));
    }
  }

  std::shared_ptr<AbstractDuckDbService> store = container.tryFind<AbstractDuckDbService>();
  if (!store && params.requireDuckDbSamples) {
    try {
      auto fresh = onDemandStore_();
      fresh->initialize();
      if (fresh->isInitialized() && fresh->getConnection().isValid()) {
        container.put<AbstractDuckDbService>(fresh);
        store = fresh;
        log.info("DuckDB initialized on-demand for required samples (session " + session.id + ")");
      }
    } catch (const std::exception& e) {
      log.error("DuckDB initialization failed (required for session " + session.id + ")", whatOf(e));
    }
  }

  if (!store) {
    if (container.isRegistered<UuidGenerator>()) matchRoutes(database_, nullptr, session, clock_);
    // The rows are stored; the caller must still learn that the samples are not (as with a store that
    // never initialised, below).
    if (params.requireDuckDbSamples)
      throw StateError("DuckDB is not initialized but samples are required for session " + session.id);
  } else if (store->isInitialized()) {
    try {
      saveTrainingSessionSamplesToDuckDB(*store, session, readBack);
      matchRoutes(database_, store.get(), session, clock_);
    } catch (const std::exception& e) {
      log.error("Failed to save samples to DuckDB for session " + session.id, whatOf(e));
      if (params.requireDuckDbSamples)
        return SaveTrainingSessionResult::failure(
            SaveTrainingSessionFailure::duckDbSamplesError(std::current_exception()));
    }
  } else if (params.requireDuckDbSamples) {
    throw StateError("DuckDB is not initialized but samples are required for session " + session.id);
  }

  notifyCloudSyncWrite();
  return SaveTrainingSessionResult::success(Unit{});
}

namespace {

void runShared(KestrunDatabase& database, const SaveTrainingSessionParams& params) {
  auto useCase = ServiceContainer::instance().tryFind<SaveTrainingSessionUseCase>();
  if (!useCase) useCase = std::make_shared<SaveTrainingSessionUseCase>(database);
  const auto result = useCase->call(params);
  if (result.isFailure()) std::rethrow_exception(result.failure().error);
}

}  // namespace

SaveTrainingSessionFunction saveTrainingSession(KestrunDatabase& database) {
  return [&database](const TrainingSession& session, bool shouldOverride, bool requireDuckDbSamples) {
    runShared(database, SaveTrainingSessionParams{session, shouldOverride, requireDuckDbSamples, std::nullopt});
  };
}

SaveTrainingSessionWithIdFunction saveTrainingSessionWithId(KestrunDatabase& database) {
  return [&database](const TrainingSession& session, const std::string& id) {
    runShared(database, SaveTrainingSessionParams{session, false, false, id});
  };
}

}  // namespace kestrun
