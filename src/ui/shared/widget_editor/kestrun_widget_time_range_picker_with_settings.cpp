#include "ui/shared/widget_editor/kestrun_widget_time_range_picker_with_settings.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/common/data_points.h"
#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {

QString KestrunWidgetTimeRangePickerWithSettings::dateFormatFor(const QString& themePattern) {
  return QString::fromStdString(dateOnlyPattern(themePattern.toStdString()));
}

KestrunWidgetTimeRangePickerWithSettings::KestrunWidgetTimeRangePickerWithSettings(
    KestrunTimeRange range, std::function<void(const KestrunTimeRange&)> onChanged, const Clock* clock, QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // Asked every time dates are shown, so a theme change applies at once.
  auto dateFormat = [self = QPointer<QWidget>(this)] { return dateFormatFor(DateFormatHelper::themePattern(self)); };
  picker_ = new KestrunTimeRangePicker(std::move(range), std::move(onChanged), dateFormat, clock);
  l->addWidget(picker_);
}

void KestrunWidgetTimeRangePickerWithSettings::setTimeRange(const KestrunTimeRange& range) { picker_->setTimeRange(range); }

}  // namespace kestrun
