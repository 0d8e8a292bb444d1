#include "core/features/training/session_details/session_tagging.h"

#include <algorithm>

#include "core/common/text.h"

namespace kestrun {

SessionTagByName sessionTagByName(const TrainingSession& session, const std::string& name, int64_t nowMs,
                                  const std::string& tagId) {
  std::string code = asciiLower(name);
  std::replace(code.begin(), code.end(), ' ', '_');
  SessionTagByName out;
  out.entry = AbstractTag{.id = "session_" + std::to_string(nowMs) + "_" + code,
                          .tagTypeCode = code,
                          .customName = name,
                          .integration = "kestrun",
                          .color = "0xFF3B82F6"};
  // An instance from the catalogue that spans the whole session.
  out.tag = sessionTagFromCatalogue(session, out.entry.id, tagId);
  out.tag.endTime = session.endTime;
  return out;
}

Tag sessionTagFromCatalogue(const TrainingSession& session, const std::string& abstractTagId, const std::string& tagId) {
  return Tag{.id = tagId,
             .abstractTagId = abstractTagId,
             .startTime = session.startTime,
             .endTime = session.startTime,
             .startDay = session.startTime,
             .endDay = session.startTime,
             .sessionId = session.id,
             .comment = std::nullopt,
             .integration = "kestrun"};
}

TagResult addTagToSessionByName(const SaveAbstractTagUseCase& saveEntry, const AssignTagToSessionUseCase& assign,
                                const SessionTagByName& tag) {
  if (auto saved = saveEntry.call({tag.entry}); saved.isFailure()) return saved;
  return assign.call({tag.tag});
}

}  // namespace kestrun
