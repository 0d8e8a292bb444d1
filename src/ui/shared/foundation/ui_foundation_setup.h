#pragma once
// What the app shell does for the UI foundation before the first frame: fonts, icon font and theme
// applied, the localised notice labels installed, the user themes loaded and the theme notifier and the
// notification controller registered in the service container.
#include <functional>
#include <memory>

#include "core/ui_rules/preference_store.h"

class QWidget;

namespace kestrun {

class KestrunThemeNotifier;
class NotificationController;

struct UiFoundationServices {
  std::shared_ptr<KestrunThemeNotifier> themes;
  std::shared_ptr<NotificationController> notifications;
};

UiFoundationServices installUiFoundation(bool darkMode, std::shared_ptr<PreferenceStore> store = defaultPreferenceStore());

// The widget editor's picker wrapper supplies the active theme's date pattern ("yyyy-MM-dd" without one).
class KestrunTimeRangePicker;
struct KestrunTimeRange;
KestrunTimeRangePicker* kestrunWidgetTimeRangePickerWithSettings(const KestrunTimeRange& range,
                                                                 std::function<void(const KestrunTimeRange&)> onChanged,
                                                                 QWidget* parent = nullptr);

}  // namespace kestrun
