#pragma once
// The state of the time range picker, without widgets: the shown range, the range last handed to the
// owner, the quick selection it came from and the typed-date panel. Every choice becomes a time range;
// a range is handed back only when it differs from the one handed back last.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/kernel/clock.h"
#include "core/widget_spec/kestrun_time_range.h"

namespace kestrun {

class TimeRangePickerController : public QObject {
  Q_OBJECT
 public:
  using TimeRange = KestrunTimeRange;
  using QuickSelection = KestrunTimeRangeQuickSelection;

  TimeRangePickerController(TimeRange range, std::function<void(const TimeRange&)> onChanged,
                            std::function<QString()> dateFormat, const Clock* clock = nullptr, QObject* parent = nullptr);

  // The 15 selections of the quick menu and the phone sheet, in their order.
  static const std::vector<QuickSelection>& quickMenuOrder();

  const TimeRange& timeRange() const { return range_; }
  const TimeRange& lastNotifiedRange() const { return lastNotified_; }
  QuickSelection selectedQuickSelection() const { return selected_; }
  QString startText() const { return startText_; }
  QString endText() const { return endText_; }
  bool showTextInputs() const { return showTextInputs_; }
  bool hasPendingTextChanges() const { return pending_; }
  bool isEditingText() const { return editingText_; }
  QString rangeLabel() const;  // concrete start and end in the date pattern, " - " between them
  DateTimeRange concreteRange() const;
  // The pre-selected entry of the phone sheet.
  QuickSelection sheetPreselection() const;

  void applyQuickSelection(QuickSelection selection);
  void applySelectChoice(QuickSelection selection);  // the select above the calendar (also the custom kinds)
  void calendarRangeChanged(std::optional<DateTime> start, std::optional<DateTime> end, bool reported = true);
  void dateTextsChanged(const QString& startText, const QString& endText);
  void saveTextInputChanges();
  // Cancel puts back the range shown before the typing began and hands nothing back.
  void cancelTextInputChanges();
  void toggleTextInputs();
  void setEditingFocus(bool startFocused, bool endFocused);
  void calendarPopoverClosed();
  void ownerUpdated(const TimeRange& range);

 signals:
  void changed();
  void textsRewritten();

 private:
  // Shows a chosen range (its type becomes the selection) and hands it back if it is new.
  void choose(const TimeRange& range);
  void notifyIfChanged();
  void rewriteTexts();
  QString format(const DateTime& d) const;
  const Clock& activeClock() const;

  TimeRange range_;
  TimeRange lastNotified_;
  TimeRange ownerRange_;
  std::optional<TimeRange> beforeTyping_;
  QuickSelection selected_;
  QString startText_, endText_;
  bool editingText_ = false;
  bool showTextInputs_ = false;
  bool pending_ = false;
  std::function<void(const TimeRange&)> onChanged_;
  std::function<QString()> dateFormat_;
  const Clock* clock_;
};

}  // namespace kestrun
