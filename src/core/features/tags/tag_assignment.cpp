#include "core/features/tags/tag_assignment.h"

#include <algorithm>

#include "core/common/uuid.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/kernel/errors.h"

namespace kestrun {

AssignTagTexts AssignTagTexts::forLanguage(bool finnish) {
  if (finnish) {
    AssignTagTexts t{"Määritä tunniste harjoitukselle", "Määritä tunniste päivälle", "Peruuta", "Määritä", "Luo tunniste",
            "Luo uusi tunniste", "Sinulla ei ole vielä tunnisteita", "Luo tunniste päästäksesi alkuun",
            "Kommentti (valinnainen)", "Lisää kommentti (valinnainen)", "Valitut tunnisteet",
            "Saatavilla olevat tunnisteet", "Valitse määritettävä tunniste", "Tunnisteen määrittäminen epäonnistui: ",
            "Tunnisteiden lataus epäonnistui: "};
    t.finnish = true;
    return t;
  }
  return {"Assign tag to session", "Assign tag to date", "Cancel", "Assign", "Create tag", "Create new tag",
          "You don't have any tags yet", "Create a tag to get started", "Comment (optional)",
          "Add a comment (optional)", "Selected tags", "Available tags", "Please select a tag to assign",
          "Failed to assign tag: ", "Failed to load tags: "};
}

TagAssignmentOutcome performTagAssignment(const AssignTagToSessionUseCase& assign, const UuidGenerator& uuids,
                                          const TagAssignmentRequest& request, const AssignTagTexts& texts) {
  TagAssignmentOutcome out;
  if (request.selection.empty()) {
    out.error = texts.nothingSelected;
    return out;
  }
  try {
    for (const auto& kind : request.selection) {
      Tag row{uuids.v4(), kind.id, request.date, request.date, request.date, request.date,
              request.sessionId, request.comment, "kestrun"};
      const TagResult r = assign.call({row});
      if (r.isFailure()) {
        // The use case's message already reads "Failed to assign tag: …".
        out.error = texts.finnish ? texts.assignFailedPrefix + r.failure().message : r.failure().message;
        return out;
      }
      TagModel m;
      m.integration = "kestrun";
      m.id = row.id;
      m.tagTypeCode = kind.id;
      m.startTime = m.endTime = m.startDay = m.endDay = request.date;
      m.comment = request.comment;
      m.customName = kind.customName;
      m.color = kind.color;
      m.abstractTagId = kind.id;
      m.sessionId = request.sessionId;
      out.created.push_back(std::move(m));
    }
  } catch (...) {
    out.error = texts.assignFailedPrefix + exceptionMessage(std::current_exception());
  }
  return out;
}

void toggleTagSelection(std::vector<AbstractTag>& selection, const AbstractTag& kind) {
  const auto it = std::find(selection.begin(), selection.end(), kind);
  if (it != selection.end())
    selection.erase(it);
  else
    selection.push_back(kind);
}

}  // namespace kestrun
