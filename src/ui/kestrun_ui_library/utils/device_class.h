#pragma once
// The UI library's device-class and motion tests for a view. Phone-sized means the window holding the
// view is narrower than 600 logical pixels; the tablet test answers no on the desktop platform.
#include <QObject>
#include <QPointer>
#include <cmath>
#include <functional>
#include <optional>

#include "core/ui_rules/device_class.h"

class QWidget;

namespace kestrun {

// The width of the window a view lives in, as the view sees it: a view inside a hidden page of the main
// navigation sees the size of the moment that page was last shown (the page carries it in the property below).
double windowWidthOf(const QWidget* context);
inline constexpr const char* kFrozenWindowSizeProperty = "kestrunFrozenWindowSize";
bool isMobileSize(const QWidget* context);
bool isTablet(const QWidget* context);
DeviceClass deviceClassOf(const QWidget* context);

// Reduced motion: the KESTRUN_REDUCE_MOTION environment variable, or what a test or the app set.
bool shouldReduceMotion(const QWidget* context = nullptr);
void setReduceMotionOverride(std::optional<bool> reduce);

// Calls `onChange` whenever the view's window crosses the 600-pixel line (and once the view is shown
// in a window of the other class), so that controls switch their metrics all at once.
class DeviceClassTracker : public QObject {
  Q_OBJECT
 public:
  DeviceClassTracker(QWidget* view, std::function<void(bool mobile)> onChange);
  bool isMobile() const { return mobile_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rewatch();
  void check();

  QWidget* view_;
  QPointer<QWidget> watchedWindow_;
  std::function<void(bool)> onChange_;
  bool mobile_ = false;
};

}  // namespace kestrun
