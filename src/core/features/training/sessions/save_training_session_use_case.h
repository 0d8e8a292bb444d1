#pragma once
// The one road into the store for every workout: enrich the parsed session, replace its relational rows in
// one transaction, link its devices, update best efforts and capacity estimates, then write its samples and
// match it to saved routes. The use case never throws; the save functions turn a failure back into its error.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/result.h"
#include "core/features/training/model/training_session.h"

class QThreadPool;

namespace kestrun {

class AbstractDuckDbService;
struct AthleteSettings;
class Clock;
class KestrunDatabase;

struct SaveTrainingSessionParams {
  TrainingSession session;
  bool shouldOverride = false;
  bool requireDuckDbSamples = false;
  // Saves the session under this id, with fresh segment and lap ids.
  std::optional<std::string> forcedId{};
};

// Why a save failed: the caught error, its text, and (where the platform gives one) its stack trace.
struct SaveTrainingSessionFailure {
  enum class Kind {
    databaseError,       // SaveTrainingSessionDatabaseError: the save itself stopped
    duckDbSamplesError,  // SaveTrainingSessionDuckDbSamplesError: required samples were not written
  };
  Kind kind = Kind::databaseError;
  std::exception_ptr error;
  std::string message;
  std::string stackTrace;

  static SaveTrainingSessionFailure databaseError(std::exception_ptr error);
  static SaveTrainingSessionFailure duckDbSamplesError(std::exception_ptr error);
  bool isDatabaseError() const { return kind == Kind::databaseError; }
  bool isDuckDbSamplesError() const { return kind == Kind::duckDbSamplesError; }
};

using SaveTrainingSessionResult = Result<Unit, SaveTrainingSessionFailure>;

class SaveTrainingSessionUseCase {
 public:
  // Creates the sample store opened on demand when samples are required and none is registered.
  using SampleStoreFactory = std::function<std::shared_ptr<AbstractDuckDbService>()>;

  explicit SaveTrainingSessionUseCase(KestrunDatabase& database, SampleStoreFactory onDemandStore = {},
                                      const Clock* clock = nullptr);

  // Synchronous; UI callers run it on the worker pool.
  SaveTrainingSessionResult call(const SaveTrainingSessionParams& params);
  SaveTrainingSessionResult operator()(const SaveTrainingSessionParams& params) { return call(params); }

  // Many sessions at once (an archive or a folder): for each, in order, the result `call` gives and the rows it
  // stores. The sessions are prepared on `pool` (the global pool when null) while the calling thread writes
  // them in order; the samples of up to 64 sessions share one sample-store transaction, and when that fails
  // each of them is saved again alone, so one bad session fails alone.
  std::vector<SaveTrainingSessionResult> callMany(const std::vector<SaveTrainingSessionParams>& params,
                                                  QThreadPool* pool = nullptr);

 private:
  SaveTrainingSessionResult run(const SaveTrainingSessionParams& params);
  // The steps of a save: stored units and times, forced id, efficiency; then effort and normalised power.
  TrainingSession prepareBase(const SaveTrainingSessionParams& params) const;
  TrainingSession enrich(TrainingSession session, const AthleteSettings& settings) const;
  // The registered athlete settings (defaults when they fail to load); none when no repository is registered.
  std::optional<AthleteSettings> loadSettings() const;
  // Device, relational rows in one transaction, device links, best efforts and capacity estimates.
  void writeRelational(TrainingSession& session, const SaveTrainingSessionParams& params,
                       const AthleteSettings& settings, bool settingsRegistered);
  std::shared_ptr<AbstractDuckDbService> sampleStore(bool required, const std::string& sessionId);
  // The outcome when no ready sample store takes the samples; none when one does.
  std::optional<SaveTrainingSessionResult> withoutSampleStore(const TrainingSession& session,
                                                              const SaveTrainingSessionParams& params,
                                                              const AbstractDuckDbService* store);
  SaveTrainingSessionResult afterSamples(const TrainingSession& session, const SaveTrainingSessionParams& params,
                                         AbstractDuckDbService& store, const std::exception_ptr& samplesError);
  KestrunDatabase& database_;
  SampleStoreFactory onDemandStore_;
  const Clock& clock_;
};

// The save function of the importers: raises the failure's error.
using SaveTrainingSessionFunction =
    std::function<void(const TrainingSession& session, bool shouldOverride, bool requireDuckDbSamples)>;
SaveTrainingSessionFunction saveTrainingSession(KestrunDatabase& database);
// Saves a copy under the given id (the trimming dialog's "save as new session").
using SaveTrainingSessionWithIdFunction = std::function<void(const TrainingSession& session, const std::string& id)>;
SaveTrainingSessionWithIdFunction saveTrainingSessionWithId(KestrunDatabase& database);

// The pipeline's normalised-power step: a value above 0 stays; otherwise it is computed from the union of
// every lap's power series (a later lap winning at an equal time) when that series is long enough.
TrainingSession withNormalizedPower(TrainingSession session);

}  // namespace kestrun
