#include "ui/shared/utils/date_format_helper.h"

#include "core/common/date_helpers.h"
#include "core/kernel/service_container.h"
#include "core/ui_rules/kestrun_theme_notifier.h"

namespace kestrun {

KestrunThemeNotifier* kestrunThemeProviderOf(const QWidget*) {
  return ServiceContainer::instance().tryFind<KestrunThemeNotifier>().get();
}

QString DateFormatHelper::themePattern(const QWidget* context) {
  if (auto* notifier = kestrunThemeProviderOf(context))
    if (notifier->activeTheme() && !notifier->activeTheme()->dateFormat().empty())
      return QString::fromStdString(notifier->activeTheme()->dateFormat());
  return QString::fromUtf8(kDefaultDatePattern.data(), kDefaultDatePattern.size());
}

QString DateFormatHelper::formatDate(const QWidget* context, const DateTime& date) {
  return QString::fromStdString(kestrun::formatDate(date, themePattern(context).toStdString()));
}

QString DateFormatHelper::formatDateTime(const QWidget* context, const DateTime& date) {
  return QString::fromStdString(kestrun::formatDateTime(date, themePattern(context).toStdString()));
}

QString DateFormatHelper::formatDateTimeWithSecondsWithoutListening(const QWidget* context, const DateTime& date) {
  return QString::fromStdString(formatDateTimeWithSeconds(date, themePattern(context).toStdString()));
}

QString DateFormatHelper::formatMonthDayYear(const DateTime& date) {
  return QString::fromStdString(kestrun::formatMonthDayYear(date));
}

QString DateFormatHelper::formatTime(const DateTime& date) { return QString::fromStdString(kestrun::formatTime(date)); }

}  // namespace kestrun
