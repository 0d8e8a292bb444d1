#pragma once
// The filter editor's saved-filter menu entries over the app's dialogs: "Save as named filter" opens
// KestrunFilterSaveDialog, "Show saved filters" SavedFilterListDialog and hands back the picked set's filters.
#include "ui/shared/filter_input/filter_editor_services.h"

namespace kestrun {

class KestrunSavedFilterDialogs final : public SavedFilterDialogs {
 public:
  void showSaveDialog(QWidget* context, const std::vector<KestrunFilter>& filters) override;
  QFuture<std::optional<std::vector<KestrunFilter>>> showSavedFilterList(QWidget* context) override;
};

// Registers the dialogs behind the editors' menu.
void registerKestrunSavedFilterDialogs();

}  // namespace kestrun
