#pragma once
// Dates in the user's pattern: the active user theme's date format, "yyyy-MM-dd" without one.
#include <QString>

#include "core/kernel/date_time.h"

class QWidget;

namespace kestrun {

class KestrunThemeNotifier;

class DateFormatHelper {
 public:
  static QString themePattern(const QWidget* context = nullptr);
  static QString formatDate(const QWidget* context, const DateTime& date);
  static QString formatDateTime(const QWidget* context, const DateTime& date);
  static QString formatDateTimeWithSecondsWithoutListening(const QWidget* context, const DateTime& date);
  static QString formatMonthDayYear(const DateTime& date);
  static QString formatTime(const DateTime& date);
};

// The theme notifier the views read (registered in the service container by the app shell), or null.
KestrunThemeNotifier* kestrunThemeProviderOf(const QWidget* context = nullptr);

}  // namespace kestrun
