#include "ui/shared/utils/date_format_helper.h"

#include "core/common/date_format.h"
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
  return QStringLiteral("yyyy-MM-dd");
}

QString DateFormatHelper::formatDate(const QWidget* context, const DateTime& date) {
  return QString::fromStdString(formatDateTimePattern(date, themePattern(context).toStdString()));
}

QString DateFormatHelper::formatDateTime(const QWidget* context, const DateTime& date) {
  return formatDate(context, date) + QLatin1Char(' ') + formatTime(date);
}

QString DateFormatHelper::formatDateTimeWithSecondsWithoutListening(const QWidget* context, const DateTime& date) {
  return formatDate(context, date) + QLatin1Char(' ') + QString::fromStdString(formatDateTimePattern(date, "HH:mm:ss"));
}

QString DateFormatHelper::formatMonthDayYear(const DateTime& date) {
  return QString::fromStdString(formatDateTimePattern(date, "MMM dd yyyy"));
}

QString DateFormatHelper::formatTime(const DateTime& date) {
  return QString::fromStdString(formatDateTimePattern(date, "HH:mm"));
}

}  // namespace kestrun
