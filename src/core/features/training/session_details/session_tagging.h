#pragma once
// Tags placed from a session's page: by name (a new catalogue entry and an instance spanning the session)
// or from the catalogue menu (an instance at the session's start instant).
#include <memory>
#include <string>

#include "core/features/tags/tag_use_cases.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {

class UuidGenerator;

struct SessionTagByName {
  AbstractTag entry;
  Tag tag;
};
// Entry id "session_<nowMs>_<code>", code the name lower-cased with spaces as underscores.
SessionTagByName sessionTagByName(const TrainingSession& session, const std::string& name, int64_t nowMs,
                                  const std::string& tagId);
Tag sessionTagFromCatalogue(const TrainingSession& session, const std::string& abstractTagId, const std::string& tagId);

// Stores a tag added by name. The catalogue entry is saved first and a failure there stops the add: the
// tags table has no foreign key, so an instance naming a missing entry would be stored and never shown.
TagResult addTagToSessionByName(const SaveAbstractTagUseCase& saveEntry, const AssignTagToSessionUseCase& assign,
                                const SessionTagByName& tag);

}  // namespace kestrun
