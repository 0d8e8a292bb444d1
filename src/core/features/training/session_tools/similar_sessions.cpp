#include "core/features/training/session_tools/similar_sessions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/common/json_text.h"
#include "core/common/numeric_helpers.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/model/stored_units.h"
#include "core/features/training/session_tools/training_samples_loader.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

const std::vector<std::string> kPositionSamples{"positionSamples"};

std::string fixed(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return buffer;
}

// A fraction as a percentage text ("30.0" for 0.3), free of the binary rounding of 0.3 × 100.
std::string percentText(double fraction) { return realToText(std::round(fraction * 1e6) / 1e4); }

int64_t wholeSeconds(const TrainingSession& s) {
  return std::chrono::duration_cast<std::chrono::seconds>(s.duration).count();
}

// Sessions read for an athlete who uses miles carry their distance in thousandths of a mile; the search
// compares metres.
double metres(const TrainingSession& s) {
  return s.distanceUnits == "mi" ? distanceFromMilesUnits(s.totalDistance) : s.totalDistance;
}

void debug(const std::string& message) { getLogger().debug("[getSimilarSessions] " + message); }

}  // namespace

std::vector<TagModel> SimilarSessionsStore::getTagsForSessions(const std::vector<std::string>& sessionIds) {
  return kestrun::getTagsForSessions(sessionIds);
}

std::optional<TrainingSession> DatabaseSimilarSessionsStore::getTrainingSessionByIdWithSamples(
    const std::string& sessionId, const std::vector<std::string>& sampleColumns) {
  return kestrun::getTrainingSessionByIdWithSamples(database_, sessionId, sampleColumns, trainingSamplesLoader());
}

std::vector<TrainingSession> DatabaseSimilarSessionsStore::readSessionsWithSamples(
    const std::vector<std::string>& sampleColumns) {
  return kestrun::readSessionsWithSamples(database_, sampleColumns, trainingSamplesLoader());
}

SimilarSessionsResult getSimilarSessions(SimilarSessionsStore& store, const std::string& sessionId) {
  const GenericSimilarityOptions options;
  debug("Starting similarity search for sessionId: " + sessionId);
  debug(std::string("Options: filterBySameType=") + (options.filterBySameType ? "true" : "false") +
        ", threshold=" + realToText(options.threshold) + ", distanceTol=" + realToText(options.distanceTol) +
        "m, durationTol=" + realToText(options.durationTol));

  const auto target = store.getTrainingSessionByIdWithSamples(sessionId, kPositionSamples);
  if (!target) throw ArgumentError("Session with ID " + sessionId + " not found");
  debug("Target session found: type=" + target->type + ", distance=" + realToText(metres(*target)) +
        "m, duration=" + std::to_string(wholeSeconds(*target)) +
        "s, hasGPS=" + (target->hasPositionSamples() ? "true" : "false"));

  std::vector<TrainingSession> candidates;
  for (auto& session : store.readSessionsWithSamples(kPositionSamples)) {
    if (session.id == target->id || !session.hasPositionSamples()) continue;
    if (options.filterBySameType && !target->type.empty() && session.type != target->type) continue;
    candidates.push_back(std::move(session));
  }
  if (options.filterBySameType && !target->type.empty())
    debug("Found " + std::to_string(candidates.size()) + " sessions with same type (" + target->type + ")");
  else
    debug("Found " + std::to_string(candidates.size()) + " total sessions with GPS data");

  const double targetSeconds = static_cast<double>(wholeSeconds(*target));
  std::vector<TrainingSession> remaining;
  for (auto& candidate : candidates) {
    const double distanceDiff = std::abs(metres(candidate) - metres(*target));
    if (distanceDiff > options.distanceTol) {
      debug("Filtered out " + candidate.id + ": distance diff " + fixed(distanceDiff, 1) + "m > " +
            realToText(options.distanceTol) + "m");
      continue;
    }
    const double durationRatio = std::abs(static_cast<double>(wholeSeconds(candidate)) - targetSeconds) / targetSeconds;
    if (durationRatio > options.durationTol) {
      debug("Filtered out " + candidate.id + ": duration diff " + fixed(durationRatio * 100, 1) + "% > " +
            percentText(options.durationTol) + "%");
      continue;
    }
    remaining.push_back(std::move(candidate));
  }
  debug("After distance/duration pre-filter: " + std::to_string(remaining.size()) + " sessions remaining");
  debug("Calculating similarity scores for " + std::to_string(remaining.size()) + " sessions...");

  SimilarSessionsResult result;
  const SessionSimilarityScorer scorer(options.weights);
  for (const auto& candidate : remaining) {
    if (candidate.id == target->id) continue;
    const double overall = scorer.calculateSimilarity(*target, candidate).overallScore;
    result.scores[candidate.id] = overall;
    debug("Session " + candidate.id + ": overall score=" + fixed(overall * 100, 1) + "%");
  }

  std::vector<std::string> remainingIds;
  remainingIds.reserve(remaining.size());
  for (const auto& candidate : remaining) remainingIds.push_back(candidate.id);
  std::map<std::string, std::vector<TagModel>> tagsBySession;
  if (!remainingIds.empty()) {
    for (auto& tag : store.getTagsForSessions(remainingIds))
      if (tag.sessionId) tagsBySession[*tag.sessionId].push_back(std::move(tag));
  }

  std::vector<std::pair<double, TrainingSessionWithTags>> kept;
  for (auto& candidate : remaining) {
    const auto score = result.scores.find(candidate.id);
    const double overall = score == result.scores.end() ? 0.0 : score->second;
    if (overall < options.threshold) {
      debug("Filtered out " + candidate.id + ": score " + fixed(overall * 100, 1) + "% < threshold " +
            percentText(options.threshold) + "%");
      continue;
    }
    auto tags = tagsBySession[candidate.id];
    kept.emplace_back(overall, TrainingSessionWithTags{std::move(candidate), std::move(tags)});
  }
  debug("After similarity threshold filter: " + std::to_string(kept.size()) + " sessions match");

  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return b.second.trainingSession.startTime < a.second.trainingSession.startTime;
  });
  if (kept.size() > options.maxResults) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(options.maxResults), kept.end());
  debug("Returning " + std::to_string(kept.size()) + " results (maxResults=" + std::to_string(options.maxResults) +
        ")");
  result.sessions.reserve(kept.size());
  for (auto& [score, session] : kept) result.sessions.push_back(std::move(session));
  return result;
}

SimilarSessionsResult getSimilarSessions(KestrunDatabase& database, const std::string& sessionId) {
  DatabaseSimilarSessionsStore store(database);
  return getSimilarSessions(store, sessionId);
}

SimilarSessionsResult fetchSimilarSessionsForTagging(const std::string& sessionId) {
  return getSimilarSessions(*locate<KestrunDatabase>(), sessionId);
}

}  // namespace kestrun
