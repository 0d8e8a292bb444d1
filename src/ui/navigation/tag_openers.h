#pragma once
// Where the tag dialogs plug into the navigation frame for the screens that place tags (session page, data
// table rows, explorers): assigned once at start-up in src/app/shell/screen_registrations.cpp; what is not
// assigned stays absent and its control is not offered. The tag list's own opener is
// ViewOpeners::showTagListDialog. Used on the UI thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/features/tags/tag_model.h"

class QWidget;

namespace kestrun {

struct TagOpeners {
  // Places chosen tag kinds on a session, or on the day of `date` without one; `onSave` gets the stored tags.
  std::function<void(QWidget* context, const DateTime& date, const std::optional<std::string>& sessionId,
                     std::function<void(const std::vector<TagModel>&)> onSave)>
      showAssignTagDialog;
  // Offers the sessions most like one session for the given tags.
  std::function<void(QWidget* context, const std::vector<TagModel>& initialTags, const std::string& sessionId)>
      showSimilarSessionsTaggingFlow;
  void reset() { *this = {}; }
};

TagOpeners& tagOpeners();

}  // namespace kestrun
