#pragma once
// The compact control for choosing the time range of a widget or query: a calendar button with the range
// label, the typed-date panel (desktop), the panel toggle and the quick-range button.
#include <QWidget>
#include <functional>

#include "ui/kestrun_ui_library/time_range_picker/time_range_picker_controller.h"

class QCalendarWidget;
class QComboBox;
class QVariantAnimation;

namespace kestrun {

class KestrunDateTextField;
class KestrunIconButton;
class DeviceClassTracker;

class KestrunTimeRangePicker : public QWidget {
  Q_OBJECT
 public:
  using TimeRange = KestrunTimeRange;
  KestrunTimeRangePicker(TimeRange range, std::function<void(const TimeRange&)> onChanged,
                         std::function<QString()> dateFormat, const Clock* clock = nullptr, QWidget* parent = nullptr);

  TimeRangePickerController* controller() const { return controller_; }
  void setTimeRange(const TimeRange& range) { controller_->ownerUpdated(range); }

  QWidget* calendarButton() const { return calendarButton_; }
  QWidget* textPanel() const { return panel_; }
  KestrunIconButton* panelToggle() const { return toggle_; }
  KestrunIconButton* quickButton() const { return quick_; }
  KestrunDateTextField* startField() const { return startField_; }
  KestrunDateTextField* endField() const { return endField_; }
  QWidget* quickMenu() const { return quickMenu_; }
  QWidget* calendarPopover() const { return calendarPopover_; }
  void openQuickRanges();
  void openCalendar();

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void refresh();

  TimeRangePickerController* controller_;
  bool mobile_ = false;
  QWidget* content_ = nullptr;
  QWidget* calendarButton_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* saveCancel_ = nullptr;
  KestrunIconButton* toggle_ = nullptr;
  KestrunIconButton* quick_ = nullptr;
  KestrunDateTextField* startField_ = nullptr;
  KestrunDateTextField* endField_ = nullptr;
  QWidget* quickMenu_ = nullptr;
  QWidget* calendarPopover_ = nullptr;
  class ThemedLabel* label_ = nullptr;
  bool syncingTexts_ = false;
  QVariantAnimation* panelAnim_ = nullptr;
};

}  // namespace kestrun
