#pragma once
// The similar-sessions tagging flow without its widgets: texts, the tags offered by the selector, the
// row figures and the bulk assignment.
#include <string>
#include <vector>

#include "core/features/tags/tag_model.h"
#include "core/features/training/model/training_session_with_route.h"

namespace kestrun {

class AssignTagToSessionUseCase;
class UuidGenerator;

struct SimilarSessionsTexts {
  bool finnish = false;
  std::string title, loading, errorTitle, unknownError, cancel, empty, selectTags, loadingTags, noTags, allSelected,
      selectTagsAndSessions, assignTags, unknownSession, success, error, assignFailedPrefix;
  static SimilarSessionsTexts forLanguage(bool finnish);
  std::string tagCount(size_t n) const;
  std::string sessionCount(size_t n) const;
  // "Select tags and sessions" without tags, else "Assign 2 tags to 3 sessions".
  std::string footer(size_t tags, size_t sessions) const;
  // "N tags assigned to selected sessions.", with the number that failed when some did.
  std::string assignedMessage(size_t stored, size_t failed) const;
};

// A tag for a catalogue entry picked in the selector: a new id, times now, days today, no comment.
TagModel tagModelForCatalogueEntry(const AbstractTagModel& entry, const std::string& id, const DateTime& now);

// Catalogue entries not yet among the chosen tags (compared by kind id), in catalogue order.
std::vector<AbstractTagModel> selectableCatalogueEntries(const std::vector<AbstractTagModel>& catalogue,
                                                         const std::vector<TagModel>& chosen);

// Score 0..1 as a whole percent; the badge tone follows the rounded value.
int similarityPercent(double score);
enum class SimilarityTone { primary, orange, green };
SimilarityTone similarityTone(int percent);

// "Run" for "RUN", "Unknown session" when the type is empty.
std::string similarSessionTitle(const TrainingSession& session, const SimilarSessionsTexts& texts);
// Average heart rate, distance when above 0, then always the duration, joined by " • ".
std::string similarSessionMetricsLine(const TrainingSession& session);

struct BulkTagOutcome {
  size_t stored = 0;
  size_t failed = 0;
};

// Every chosen tag on every chosen session (selection order, then tag order): start and end at the session's
// start, days at that start's date. Only stored instances count. A tag without integration (read from a
// query row) is placed as "kestrun".
BulkTagOutcome assignTagsToSessions(const AssignTagToSessionUseCase& assign, const UuidGenerator& uuids,
                                    const std::vector<TrainingSession>& sessions, const std::vector<TagModel>& tags);

}  // namespace kestrun
