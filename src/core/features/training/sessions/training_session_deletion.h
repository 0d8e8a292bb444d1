#pragma once
// Removing a stored workout: its rows and everything that only means something with the session, in one
// relational transaction, then its samples.
#include <functional>
#include <optional>
#include <string>

namespace kestrun {

class KestrunDatabase;

struct TrainingSessionDeletion {
  // True when the sample store held the session's samples and they were removed (or it held none).
  bool samplesRemoved = false;
  // Why the samples could not be removed, after the relational rows were already gone.
  std::optional<std::string> samplesError;
};

using DeleteTrainingSession = std::function<TrainingSessionDeletion(const std::string& sessionId)>;

// The delete function over the open database. In one transaction: the session row (its device links and
// power best efforts go by cascade; capacity estimates stay and lose their session), segment and lap rows,
// route matches, section efforts (the sections it was timed on rank their remaining efforts again),
// planned-session links and tag instances of the session; race results stay and forget the session. After the commit the cloud-sync write hook runs and the samples are removed from
// the registered sample store; a failure there is logged and reported in the answer. A failure of the
// transaction changes nothing and reaches the caller.
DeleteTrainingSession deleteTrainingSession(KestrunDatabase& database);

}  // namespace kestrun
