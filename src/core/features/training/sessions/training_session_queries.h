#pragma once
// Reads that give back whole sessions with their segments, laps, recording device and, where asked, their
// sample series. Every read maps with the athlete's zones and speed unit (the registered athlete settings
// repository must exist). Synchronous; UI callers run them on the worker pool.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/features/training/sessions/training_samples_source.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;

struct TrainingSessionSummary {
  std::string type;
  std::optional<DateTime> startTime;
};

// Null when the id is not stored.
std::optional<TrainingSession> getTrainingSessionById(KestrunDatabase& database, const std::string& id,
                                                      const TrainingSamplesLoader& samples = {});
// `columns` must all be sample column names ("hrSamples", ...); the first other name fails with
// ArgumentError "Invalid sample column: <name>" before anything is read. All series are loaded.
std::optional<TrainingSession> getTrainingSessionByIdWithSamples(KestrunDatabase& database, const std::string& id,
                                                                 const std::vector<std::string>& columns,
                                                                 const TrainingSamplesLoader& samples = {});
// Every stored session of the ids, also those without segments, laps or a device; in store order.
std::vector<TrainingSession> getTrainingSessionsByIds(KestrunDatabase& database, const std::vector<std::string>& ids,
                                                      const TrainingSamplesLoader& samples = {});
// Sessions starting from `start` to `end` plus one day, both included; of one integration when given.
using TrainingSessionsForRange = std::function<std::vector<TrainingSession>(
    const DateTime& start, const DateTime& end, const std::optional<std::string>& integration)>;
TrainingSessionsForRange getTrainingSessionsForRange(KestrunDatabase& database, TrainingSamplesLoader samples = {});
// Every session, newest first, without samples.
std::vector<TrainingSession> readSessions(KestrunDatabase& database);
std::vector<TrainingSession> readSessionsWithSamples(KestrunDatabase& database, const std::vector<std::string>& columns,
                                                     const TrainingSamplesLoader& samples = {});

// The session as a domain-prefixed flat map with the session scripts applied in order; null when not stored.
using TrainingSessionAsMap = std::function<std::optional<Json>(const std::string& id)>;
TrainingSessionAsMap getTrainingSessionByIdAsMap(KestrunDatabase& database,
                                                 std::shared_ptr<AbstractCustomScriptRepository> scripts,
                                                 std::shared_ptr<CustomScriptEvaluator> evaluator,
                                                 TrainingSamplesLoader samples = {});

// The type and start of one session, on the registered relational database.
std::optional<TrainingSessionSummary> fetchTrainingSessionSummary(const std::string& id);

}  // namespace kestrun
