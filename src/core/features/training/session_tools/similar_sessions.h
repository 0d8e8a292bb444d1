#pragma once
// Finding the stored sessions most like a given one: a cheap type, GPS, distance and duration pre-filter,
// then the weighted similarity score, a threshold and a cap on the count.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/features/tags/tag_model.h"
#include "core/features/training/model/training_session_with_route.h"
#include "core/features/training/session_tools/session_similarity_scorer.h"

namespace kestrun {

// The reads the search needs from the session store. The sample-column names are those the session reads
// accept ("positionSamples", ...).
class SimilarSessionsStore {
 public:
  virtual ~SimilarSessionsStore() = default;
  virtual std::optional<TrainingSession> getTrainingSessionByIdWithSamples(
      const std::string& sessionId, const std::vector<std::string>& sampleColumns) = 0;
  // Every stored session, newest first.
  virtual std::vector<TrainingSession> readSessionsWithSamples(const std::vector<std::string>& sampleColumns) = 0;
  // Tag instances of the given sessions, each naming its session; by default from the registered tag repository.
  virtual std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& sessionIds);
};

class KestrunDatabase;

// The session reads of the relational store, with series loaded through getTrainingSamples.
class DatabaseSimilarSessionsStore : public SimilarSessionsStore {
 public:
  explicit DatabaseSimilarSessionsStore(KestrunDatabase& database) : database_(database) {}
  std::optional<TrainingSession> getTrainingSessionByIdWithSamples(
      const std::string& sessionId, const std::vector<std::string>& sampleColumns) override;
  std::vector<TrainingSession> readSessionsWithSamples(const std::vector<std::string>& sampleColumns) override;

 private:
  KestrunDatabase& database_;
};

struct GenericSimilarityOptions {
  bool filterBySameType = true;
  double threshold = 0.5;
  size_t maxResults = 20;
  double distanceTol = 1000.0;  // metres
  double durationTol = 0.3;     // fraction of the target's duration
  SimilarityWeights weights;
};

struct SimilarSessionsResult {
  std::vector<TrainingSessionWithTags> sessions;  // best first
  std::map<std::string, double> scores;           // every scored candidate, also those below the threshold
};

// Throws ArgumentError "Session with ID <id> not found" for an id that is not stored; store failures pass on.
SimilarSessionsResult getSimilarSessions(SimilarSessionsStore& store, const std::string& sessionId);

SimilarSessionsResult getSimilarSessions(KestrunDatabase& database, const std::string& sessionId);

// The search over the registered relational database.
SimilarSessionsResult fetchSimilarSessionsForTagging(const std::string& sessionId);

}  // namespace kestrun
