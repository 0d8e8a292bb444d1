#pragma once
// Replaces every stored sample of one training session from its laps, in one queued transaction.
#include <exception>
#include <vector>

namespace kestrun {

class AbstractDuckDbService;
struct TrainingSession;

// One row per sample time of any lap; each value from the first lap (segments in order, then laps) that
// has one. The effort score is stored cumulatively over the whole session (each lap's series restarts at 0,
// so a lap's values are raised by the finals of the laps before it); the daily effort relies on that.
// Throws StateError "DuckDB is not initialized" without a store; any failure rolls back and is rethrown,
// so the session keeps the samples it had.
// `keepUnreadColumns`: the session was read back from the stores, which bring back only some columns; the
// stored values of the others (effort, running dynamics, balance, pedal columns) are kept at every sample
// time the session still has, so a re-save loses none of them.
void saveTrainingSessionSamplesToDuckDB(AbstractDuckDbService& service, const TrainingSession& session,
                                        bool keepUnreadColumns = false);

// The samples of several sessions in one transaction, each as saveTrainingSessionSamplesToDuckDB would store
// them. Answers, per session, the error that kept its samples out (null when stored): when the shared
// transaction fails, every session is saved again on its own, so a bad session fails alone.
struct SampleSave {
  const TrainingSession* session = nullptr;
  bool keepUnreadColumns = false;
};
std::vector<std::exception_ptr> saveTrainingSessionsSamplesToDuckDB(AbstractDuckDbService& service,
                                                                    const std::vector<SampleSave>& sessions);

}  // namespace kestrun
