#pragma once
// The time range control of widget editors: the library's time range picker with its dates in the date
// part of the active user theme's format ("yyyy-MM-dd" without a theme or a date in its format).
#include <QWidget>
#include <functional>

#include "core/kernel/clock.h"
#include "core/widget_spec/kestrun_time_range.h"

namespace kestrun {

class KestrunTimeRangePicker;

class KestrunWidgetTimeRangePickerWithSettings : public QWidget {
  Q_OBJECT
 public:
  KestrunWidgetTimeRangePickerWithSettings(KestrunTimeRange range, std::function<void(const KestrunTimeRange&)> onChanged,
                                           const Clock* clock = nullptr, QWidget* parent = nullptr);
  KestrunTimeRangePicker* picker() const { return picker_; }
  // The owner's new range.
  void setTimeRange(const KestrunTimeRange& range);

  // The picker's date pattern for a theme's date-time pattern.
  static QString dateFormatFor(const QString& themePattern);

 private:
  KestrunTimeRangePicker* picker_;
};

}  // namespace kestrun
