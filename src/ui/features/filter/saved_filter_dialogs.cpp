#include "ui/features/filter/saved_filter_dialogs.h"

#include "ui/features/filter/kestrun_filter_save_dialog.h"
#include "ui/features/filter/saved_filter_list_dialog.h"

namespace kestrun {

void KestrunSavedFilterDialogs::showSaveDialog(QWidget* context, const std::vector<KestrunFilter>& filters) {
  KestrunFilterSaveDialog::show(context, filters);
}

QFuture<std::optional<std::vector<KestrunFilter>>> KestrunSavedFilterDialogs::showSavedFilterList(QWidget* context) {
  return SavedFilterListDialog::show(context).then(
      [](std::optional<SavedKestrunFilter> picked) -> std::optional<std::vector<KestrunFilter>> {
        if (!picked) return std::nullopt;
        return picked->filters;
      });
}

void registerKestrunSavedFilterDialogs() { registerSavedFilterDialogs(std::make_shared<KestrunSavedFilterDialogs>()); }

}  // namespace kestrun
