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
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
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

std::optional<AthleteSettings> SaveTrainingSessionUseCase::loadSettings() const {
  auto settingsRepository = ServiceContainer::instance().tryFind<AbstractAthleteSettingsRepository>();
  if (!settingsRepository) return std::nullopt;
  std::optional<AthleteSettings> loaded;
  try {
    loaded = settingsRepository->loadAthleteSettings();
  } catch (const std::exception& e) {
    getLogger().warning("Failed to load athlete settings: " + whatOf(e));
  }
  return loaded ? *loaded : AthleteSettings::defaultSettings();
}

TrainingSession SaveTrainingSessionUseCase::prepareBase(const SaveTrainingSessionParams& params) const {
  // A session read from the store carries times moved to local time and, for a miles athlete, distances,
  // speeds and paces in miles units; both are undone first so that everything below sees (and stores)
  // stored units and times.
  TrainingSession session = sessionInStoredUnits(sessionInStoredTime(params.session));
  if (params.forcedId) session = withForcedId(session, *params.forcedId, clock_);
  applyEfficiency(session);
  return session;
}

TrainingSession SaveTrainingSessionUseCase::enrich(TrainingSession session, const AthleteSettings& settings) const {
  try {
    session = analytics::calculateEffortForSession(session, analytics::effortSettingsFrom(settings));
  } catch (const std::exception& e) {
    getLogger().error("Failed to calculate effort scores for session " + session.id, whatOf(e));
  }
  return withNormalizedPower(std::move(session));
}

void SaveTrainingSessionUseCase::writeRelational(TrainingSession& session, const SaveTrainingSessionParams& params,
                                                 const AthleteSettings& settings, bool settingsRegistered) {
  auto& log = getLogger();
  if (session.device && !session.device->id)
    session.device = session.device->copyWith(resolveDevice(database_, *session.device));

  writeRows(database_, session, params.shouldOverride);
  writeDeviceLinks(database_, session);

  try {
    analytics::PowerCurveService::upsertSessionBestEfforts(database_, session);
  } catch (const std::exception& e) {
    log.error("Failed to upsert power best efforts for session " + session.id, whatOf(e));
  }

  if (settingsRegistered) {
    try {
      const auto thresholds = analytics::capacityThresholdsFrom(settings);
      const auto estimate =
          analytics::CapacityEstimationService::estimateForSession(thresholds, database_, session, &clock_);
      const auto changes = analytics::ThresholdChangeDetector::detect(thresholds, estimate);
      if (!changes.empty())
        if (auto notifier = ServiceContainer::instance().tryFind<analytics::ThresholdChangeNotifier>())
          notifier->addChanges(changes);
    } catch (const std::exception& e) {
      log.error("Capacity estimation failed for " + session.id, whatOf(e));
    }
  }
}

std::shared_ptr<AbstractDuckDbService> SaveTrainingSessionUseCase::sampleStore(bool required,
                                                                               const std::string& sessionId) {
  auto& container = ServiceContainer::instance();
  std::shared_ptr<AbstractDuckDbService> store = container.tryFind<AbstractDuckDbService>();
  if (!store && required) {
    try {
      auto fresh = onDemandStore_();
      fresh->initialize();
      if (fresh->isInitialized() && fresh->getConnection().isValid()) {
        container.put<AbstractDuckDbService>(fresh);
        store = fresh;
        getLogger().info("DuckDB initialized on-demand for required samples (session " + sessionId + ")");
      }
    } catch (const std::exception& e) {
      getLogger().error("DuckDB initialization failed (required for session " + sessionId + ")", whatOf(e));
    }
  }
  return store;
}

std::optional<SaveTrainingSessionResult> SaveTrainingSessionUseCase::withoutSampleStore(
    const TrainingSession& session, const SaveTrainingSessionParams& params, const AbstractDuckDbService* store) {
  if (!store) {
    if (ServiceContainer::instance().isRegistered<UuidGenerator>()) matchRoutes(database_, nullptr, session, clock_);
    // The rows are stored; the caller must still learn that the samples are not (as with a store that
    // never initialised, below).
    if (params.requireDuckDbSamples)
      throw StateError("DuckDB is not initialized but samples are required for session " + session.id);
    return SaveTrainingSessionResult::success(Unit{});
  }
  if (!store->isInitialized()) {
    if (params.requireDuckDbSamples)
      throw StateError("DuckDB is not initialized but samples are required for session " + session.id);
    return SaveTrainingSessionResult::success(Unit{});
  }
  return std::nullopt;
}

SaveTrainingSessionResult SaveTrainingSessionUseCase::afterSamples(const TrainingSession& session,
                                                                   const SaveTrainingSessionParams& params,
                                                                   AbstractDuckDbService& store,
                                                                   const std::exception_ptr& samplesError) {
  if (samplesError) {
    getLogger().error("Failed to save samples to DuckDB for session " + session.id, exceptionMessage(samplesError));
    if (params.requireDuckDbSamples)
      return SaveTrainingSessionResult::failure(SaveTrainingSessionFailure::duckDbSamplesError(samplesError));
  } else {
    try {
      matchRoutes(database_, &store, session, clock_);
    } catch (const std::exception& e) {
      getLogger().error("Failed to save samples to DuckDB for session " + session.id, whatOf(e));
      if (params.requireDuckDbSamples)
        return SaveTrainingSessionResult::failure(
            SaveTrainingSessionFailure::duckDbSamplesError(std::current_exception()));
    }
  }
  notifyCloudSyncWrite();
  return SaveTrainingSessionResult::success(Unit{});
}

SaveTrainingSessionResult SaveTrainingSessionUseCase::run(const SaveTrainingSessionParams& params) {
  // A session read back from the stores lacks the sample columns reads do not load; the writer keeps them.
  const bool readBack = params.session.storedTimeShift.has_value();
  TrainingSession session = prepareBase(params);
  const std::optional<AthleteSettings> loaded = loadSettings();
  const AthleteSettings settings = loaded ? *loaded : AthleteSettings::defaultSettings();
  session = enrich(std::move(session), settings);
  writeRelational(session, params, settings, loaded.has_value());

  const auto store = sampleStore(params.requireDuckDbSamples, session.id);
  if (auto done = withoutSampleStore(session, params, store.get())) {
    notifyCloudSyncWrite();
    return *done;
  }
  std::exception_ptr samplesError;
  try {
    saveTrainingSessionSamplesToDuckDB(*store, session, readBack);
  } catch (...) {
    samplesError = std::current_exception();
  }
  return afterSamples(session, params, *store, samplesError);
}

std::vector<SaveTrainingSessionResult> SaveTrainingSessionUseCase::callMany(
    const std::vector<SaveTrainingSessionParams>& params, QThreadPool* pool) {
  constexpr size_t kSampleBatch = 64;  // sessions whose samples share one sample-store transaction
  std::vector<SaveTrainingSessionResult> results(params.size(),
                                                 SaveTrainingSessionResult::success(Unit{}));
  const std::optional<AthleteSettings> loaded = loadSettings();
  const AthleteSettings settings = loaded ? *loaded : AthleteSettings::defaultSettings();

  // Every session is prepared on the pool while this thread writes those prepared before it, in order.
  struct Prepared {
    std::optional<TrainingSession> session;
    std::exception_ptr error;
  };
  std::vector<QFuture<Prepared>> prepared;
  prepared.reserve(params.size());
  // The tasks read `params` and `settings`: however this ends, it waits for them first.
  struct WaitForAll {
    std::vector<QFuture<Prepared>>& futures;
    ~WaitForAll() {
      for (auto& f : futures)
        if (f.isValid()) f.waitForFinished();  // a future whose result was taken is done
    }
  } waitForAll{prepared};
  for (const auto& p : params)
    prepared.push_back(QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), [this, &p, &settings] {
      Prepared out;
      try {
        out.session = enrich(prepareBase(p), settings);
      } catch (...) {
        out.error = std::current_exception();
      }
      return out;
    }));

  auto fail = [&](size_t i) {
    try {
      throw;
    } catch (const std::exception& e) {
      getLogger().error("SaveTrainingSessionUseCase: failed to save session", whatOf(e));
    } catch (...) {
      getLogger().error("SaveTrainingSessionUseCase: failed to save session", std::string("unknown error"));
    }
    results[i] = SaveTrainingSessionResult::failure(SaveTrainingSessionFailure::databaseError(std::current_exception()));
  };

  // The sample store's single writer: it commits one batch while this thread writes the next one's rows.
  QThreadPool sampleWriter;
  sampleWriter.setMaxThreadCount(1);
  struct Batch {
    std::vector<std::pair<size_t, TrainingSession>> written;
    std::shared_ptr<AbstractDuckDbService> store;
    QFuture<std::vector<std::exception_ptr>> samples;
  };
  std::optional<Batch> pending;
  auto finish = [&](Batch& batch) {
    const auto errors = batch.samples.result();
    for (size_t k = 0; k < batch.written.size(); ++k) {
      const size_t i = batch.written[k].first;
      try {
        results[i] = afterSamples(batch.written[k].second, params[i], *batch.store, errors[k]);
      } catch (...) {
        fail(i);
      }
    }
  };

  for (size_t first = 0; first < params.size(); first += kSampleBatch) {
    const size_t last = std::min(params.size(), first + kSampleBatch);
    // Relational rows session by session; the samples of those whose rows are stored follow in one batch.
    Batch batch;
    for (size_t i = first; i < last; ++i) {
      try {
        Prepared ready = prepared[i].takeResult();
        if (ready.error) std::rethrow_exception(ready.error);
        TrainingSession session = std::move(*ready.session);
        writeRelational(session, params[i], settings, loaded.has_value());
        batch.store = sampleStore(params[i].requireDuckDbSamples, session.id);
        if (auto done = withoutSampleStore(session, params[i], batch.store.get())) {
          notifyCloudSyncWrite();
          results[i] = *done;
          continue;
        }
        batch.written.emplace_back(i, std::move(session));
      } catch (...) {
        fail(i);
      }
    }
    if (pending) finish(*pending), pending.reset();
    if (batch.written.empty()) continue;
    std::vector<SampleSave> saves;
    for (const auto& [i, session] : batch.written)
      saves.push_back({&session, params[i].session.storedTimeShift.has_value()});
    batch.samples = QtConcurrent::run(&sampleWriter, [store = batch.store, saves = std::move(saves)] {
      try {
        return saveTrainingSessionsSamplesToDuckDB(*store, saves);
      } catch (...) {
        return std::vector<std::exception_ptr>(saves.size(), std::current_exception());
      }
    });
    pending = std::move(batch);
  }
  if (pending) finish(*pending);
  return results;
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
