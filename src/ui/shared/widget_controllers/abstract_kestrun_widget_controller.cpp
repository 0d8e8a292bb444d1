#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"

#include <QPromise>

namespace kestrun {

AbstractKestrunWidgetController::AbstractKestrunWidgetController(KestrunWidgetSpecV2 widgetSpec, QObject* parent)
    : QObject(parent), widgetSpec_(std::move(widgetSpec)) {}

void AbstractKestrunWidgetController::setWidgetSpec(KestrunWidgetSpecV2 spec) {
  if (spec == widgetSpec_) return;
  widgetSpec_ = std::move(spec);
  emit widgetSpecChanged();
}

QFuture<void> AbstractKestrunWidgetController::updateWidget(KestrunWidgetSpecV2 spec, bool refetch) {
  setWidgetSpec(std::move(spec));
  if (refetch) return fetchData();
  QPromise<void> done;
  done.start();
  done.finish();
  return done.future();
}

QFuture<void> AbstractKestrunWidgetController::fetchData(bool) {
  QPromise<void> done;
  done.start();
  done.finish();
  return done.future();
}

}  // namespace kestrun
