#include "ui/shared/foundation/ui_foundation_setup.h"

#include "core/kernel/service_container.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/notifications/notification_controller.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {

UiFoundationServices installUiFoundation(bool darkMode, std::shared_ptr<PreferenceStore> store) {
  ThemeManager::instance().setDarkMode(darkMode);
  ThemeManager::instance().install();
  configureKestrunSnackbarLocalization();
  auto& container = ServiceContainer::instance();
  std::shared_ptr<KestrunThemeNotifier> themes = loadKestrunThemeNotifier(std::move(store));
  themes = container.put<KestrunThemeNotifier>(themes);
  auto notifications = container.put<NotificationController>(std::make_shared<NotificationController>());
  return {themes, notifications};
}

KestrunTimeRangePicker* kestrunWidgetTimeRangePickerWithSettings(const KestrunTimeRange& range,
                                                                 std::function<void(const KestrunTimeRange&)> onChanged,
                                                                 QWidget* parent) {
  return new KestrunTimeRangePicker(range, std::move(onChanged), [] { return DateFormatHelper::themePattern(); }, nullptr,
                                    parent);
}

}  // namespace kestrun
