#include "ui/kestrun_ui_library/utils/device_class.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <cstdlib>
#include <optional>

namespace kestrun {
namespace {
std::optional<bool> gReduceMotion;
}

double windowWidthOf(const QWidget* context) {
  if (!context) return std::nan("");
  for (const QWidget* v = context; v && !v->isWindow(); v = v->parentWidget()) {
    const QVariant frozen = v->property(kFrozenWindowSizeProperty);
    if (frozen.isValid()) return frozen.toSize().width();
  }
  const QWidget* w = context->window();
  return w ? w->width() : std::nan("");
}

bool isMobileSize(const QWidget* context) { return isLibraryMobileWidth(windowWidthOf(context)); }
bool isTablet(const QWidget*) { return isTabletDevice(); }
DeviceClass deviceClassOf(const QWidget* context) { return libraryDeviceClass(windowWidthOf(context)); }

bool shouldReduceMotion(const QWidget*) {
  if (gReduceMotion) return *gReduceMotion;
  const char* env = std::getenv("KESTRUN_REDUCE_MOTION");
  return env && *env && std::string(env) != "0";
}

void setReduceMotionOverride(std::optional<bool> reduce) { gReduceMotion = reduce; }

DeviceClassTracker::DeviceClassTracker(QWidget* view, std::function<void(bool)> onChange)
    : QObject(view), view_(view), onChange_(std::move(onChange)) {
  mobile_ = isMobileSize(view);
  view->installEventFilter(this);
  rewatch();
}

void DeviceClassTracker::rewatch() {
  QWidget* w = view_->window();
  if (w == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = w;
  if (w && w != view_) w->installEventFilter(this);
}

void DeviceClassTracker::check() {
  const bool mobile = isMobileSize(view_);
  if (mobile != mobile_) {
    mobile_ = mobile;
    onChange_(mobile);
  }
}

bool DeviceClassTracker::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == view_ && (type == QEvent::ParentChange || type == QEvent::Show || type == QEvent::Polish)) {
    rewatch();
    check();
  } else if (type == QEvent::Resize) {
    check();
  }
  return false;
}

}  // namespace kestrun
