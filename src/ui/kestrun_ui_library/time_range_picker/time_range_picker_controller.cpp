#include "ui/kestrun_ui_library/time_range_picker/time_range_picker_controller.h"

#include "core/common/date_format.h"
#include "core/ui_rules/text_rules.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {

using QuickSelection = KestrunTimeRangeQuickSelection;

TimeRangePickerController::TimeRangePickerController(TimeRange range, std::function<void(const TimeRange&)> onChanged,
                                                     std::function<QString()> dateFormat, const Clock* clock,
                                                     QObject* parent)
    : QObject(parent),
      range_(range),
      lastNotified_(range),
      ownerRange_(range),
      selected_(range.type.value_or(QuickSelection::customDynamicFromCurrentDate)),
      onChanged_(std::move(onChanged)),
      dateFormat_(std::move(dateFormat)),
      clock_(clock) {
  rewriteTexts();
}

const std::vector<QuickSelection>& TimeRangePickerController::quickMenuOrder() {
  static const std::vector<QuickSelection> order = {
      QuickSelection::pastRolling7Days,        QuickSelection::currentCalendarWeek,
      QuickSelection::previousCalendarWeek,    QuickSelection::pastRolling28Days,
      QuickSelection::currentCalendarMonth,    QuickSelection::previousCalendarMonth,
      QuickSelection::pastRolling6Months,      QuickSelection::pastRolling365Days,
      QuickSelection::currentCalendarYear,     QuickSelection::currentCalendarYearToDate,
      QuickSelection::previousCalendarYear,    QuickSelection::previousYearCurrentCalendarWeek,
      QuickSelection::previousYearCurrentCalendarMonth, QuickSelection::previousYearPastRolling6Months,
      QuickSelection::allTime};
  return order;
}

const Clock& TimeRangePickerController::activeClock() const { return clock_ ? *clock_ : kestrun::clock(); }

QString TimeRangePickerController::format(const DateTime& d) const {
  const QString pattern = dateFormat_ ? dateFormat_() : QStringLiteral("yyyy-MM-dd");
  return QString::fromStdString(formatDateTimePattern(d, pattern.toStdString()));
}

DateTimeRange TimeRangePickerController::concreteRange() const {
  return range_.toDateTimeRange(false, activeClock());
}

QString TimeRangePickerController::rangeLabel() const {
  const auto r = concreteRange();
  return format(r.start) + QStringLiteral(" - ") + format(r.end);
}

QuickSelection TimeRangePickerController::sheetPreselection() const {
  const auto& order = quickMenuOrder();
  return std::find(order.begin(), order.end(), selected_) != order.end() ? selected_ : QuickSelection::pastRolling7Days;
}

void TimeRangePickerController::notifyIfChanged() {
  if (range_ == lastNotified_) return;
  lastNotified_ = range_;
  if (onChanged_) onChanged_(range_);
}

void TimeRangePickerController::rewriteTexts() {
  if (editingText_) return;
  if (range_.start) startText_ = format(*range_.start);
  if (range_.end) endText_ = format(*range_.end);
  emit textsRewritten();
}

void TimeRangePickerController::choose(const TimeRange& range) {
  range_ = range;
  selected_ = *range.type;
  rewriteTexts();
  emit changed();
  notifyIfChanged();
}

void TimeRangePickerController::applyQuickSelection(QuickSelection selection) {
  const auto concrete = kestrunWidgetTimeRangeFromQuickSelection(selection).toDateTimeRange(false, activeClock());
  choose(TimeRange{concrete.start, concrete.end, selection});
}

void TimeRangePickerController::applySelectChoice(QuickSelection selection) {
  if (selection == QuickSelection::custom || selection == QuickSelection::customDynamicFromCurrentDate) {
    const DateTime n = activeClock().now();
    choose(TimeRange{n.addDays(-30), n, selection});
    return;
  }
  applyQuickSelection(selection);
}

void TimeRangePickerController::calendarRangeChanged(std::optional<DateTime> start, std::optional<DateTime> end,
                                                     bool reported) {
  if (!reported) return;
  const DateTime n = activeClock().now();
  choose(TimeRange{start.value_or(n), end.value_or(n), QuickSelection::custom});
}

void TimeRangePickerController::dateTextsChanged(const QString& startText, const QString& endText) {
  editingText_ = true;
  startText_ = startText;
  endText_ = endText;
  const auto start = parseTypedDate(startText.toStdString());
  const auto end = parseTypedDate(endText.toStdString());
  if (!start && !end) return;
  if (!pending_) beforeTyping_ = TimeRange{range_.start, range_.end, range_.type};
  const std::optional<DateTime> s = start ? start : range_.start;
  const std::optional<DateTime> e = end ? end : range_.end;
  range_ = TimeRange{s, e, QuickSelection::custom};
  selected_ = QuickSelection::custom;
  pending_ = true;
  emit changed();
}

void TimeRangePickerController::saveTextInputChanges() {
  notifyIfChanged();
  pending_ = false;
  beforeTyping_.reset();
  showTextInputs_ = false;
  emit changed();
}

void TimeRangePickerController::cancelTextInputChanges() {
  if (beforeTyping_) {
    range_ = *beforeTyping_;
    selected_ = range_.type.value_or(QuickSelection::customDynamicFromCurrentDate);
    beforeTyping_.reset();
  }
  editingText_ = false;
  rewriteTexts();
  pending_ = false;
  showTextInputs_ = false;
  emit changed();
}

void TimeRangePickerController::toggleTextInputs() {
  showTextInputs_ = !showTextInputs_;
  emit changed();
}

void TimeRangePickerController::setEditingFocus(bool startFocused, bool endFocused) {
  editingText_ = startFocused || endFocused;
  emit changed();
}

void TimeRangePickerController::calendarPopoverClosed() {
  notifyIfChanged();
  editingText_ = false;
  rewriteTexts();
  emit changed();
}

void TimeRangePickerController::ownerUpdated(const TimeRange& range) {
  if (range == ownerRange_) return;
  ownerRange_ = range;
  range_ = range;
  selected_ = range.type.value_or(QuickSelection::customDynamicFromCurrentDate);
  rewriteTexts();
  emit changed();
}

}  // namespace kestrun
