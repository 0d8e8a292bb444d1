#pragma once
// The one road into the store for every workout: enrich the parsed session, replace its relational rows in
// one transaction, link its devices, update best efforts and capacity estimates, then write its samples and
// match it to saved routes. The use case never throws; the save functions turn a failure back into its error.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/result.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {

class AbstractDuckDbService;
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

 private:
  SaveTrainingSessionResult run(const SaveTrainingSessionParams& params);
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
