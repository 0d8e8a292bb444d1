#pragma once
// The assign-tag dialog without its widgets: texts, and the writing of one tag per selected kind on a day
// or a session.
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/planning_tables.h"
#include "core/features/tags/tag_model.h"

namespace kestrun {

class AssignTagToSessionUseCase;
class UuidGenerator;

struct AssignTagTexts {
  std::string titleSession, titleDate, cancel, assign, createTagHeader, createNewTag, emptyTitle, emptyHint,
      commentHeading, commentPlaceholder, selectedTags, availableTags, nothingSelected, assignFailedPrefix,
      loadFailedPrefix;
  bool finnish = false;
  static AssignTagTexts forLanguage(bool finnish);
};

struct TagAssignmentRequest {
  std::vector<AbstractTag> selection;  // in selection order
  DateTime date;
  std::optional<std::string> sessionId;
  std::optional<std::string> comment;  // absent when the field is empty
};

struct TagAssignmentOutcome {
  std::vector<TagModel> created;       // only tags that were stored, in selection order
  std::optional<std::string> error;    // set when the assignment stopped
};

// Writes one tag per selected kind, each awaited before the next. The first failure stops the run: what
// was stored stays, and the outcome carries the error with the tags stored before it.
TagAssignmentOutcome performTagAssignment(const AssignTagToSessionUseCase& assign, const UuidGenerator& uuids,
                                          const TagAssignmentRequest& request, const AssignTagTexts& texts);

// Toggles a kind in the selection: an equal row is removed, otherwise the kind is appended.
void toggleTagSelection(std::vector<AbstractTag>& selection, const AbstractTag& kind);

}  // namespace kestrun
