#pragma once
// The common base of dashboard widget controllers and the registry that finds them: one controller per
// widget id in the service container, registered under the base type with the widget id as tag.
#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/kernel/service_container.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class AbstractKestrunWidgetController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  explicit AbstractKestrunWidgetController(KestrunWidgetSpecV2 widgetSpec, QObject* parent = nullptr);

  const KestrunWidgetSpecV2& widgetSpec() const { return widgetSpec_; }
  void setWidgetSpec(KestrunWidgetSpecV2 spec);  // notifies only when the specification differs

  // Sets the specification, then (with `refetch`) loads the data; completes when the fetch has.
  virtual QFuture<void> updateWidget(KestrunWidgetSpecV2 spec, bool refetch = true);
  // Loads the widget's data; the default loads nothing.
  virtual QFuture<void> fetchData(bool bypassCache = false);

 signals:
  void widgetSpecChanged();

 private:
  KestrunWidgetSpecV2 widgetSpec_;
};

// Raised when the controller registered for a widget is of another kind.
struct WidgetControllerTypeError : std::bad_cast {
  const char* what() const noexcept override { return "the widget's controller is of another kind"; }
};

// The controller registered for `widgetId`, created with `create` and registered when there is none; a
// controller of another kind under the same id is removed (its close hook runs) and replaced.
template <class T>
std::shared_ptr<T> getOrCreateWidgetController(const std::string& widgetId, const std::function<std::shared_ptr<T>()>& create) {
  auto& container = ServiceContainer::instance();
  if (container.isRegistered<T>(widgetId)) return container.find<T>(widgetId);
  if (auto existing = container.tryFind<AbstractKestrunWidgetController>(widgetId)) {
    if (auto typed = std::dynamic_pointer_cast<T>(existing)) return typed;
    container.remove<AbstractKestrunWidgetController>(widgetId);
  }
  std::shared_ptr<T> created = create();
  container.put<AbstractKestrunWidgetController>(created, widgetId);
  return created;
}

// The controller registered for `widgetId`; throws ServiceNotFoundError when none is, and
// WidgetControllerTypeError when it is of another kind.
template <class T>
std::shared_ptr<T> getWidgetController(const std::string& widgetId) {
  auto base = ServiceContainer::instance().find<AbstractKestrunWidgetController>(widgetId);
  auto typed = std::dynamic_pointer_cast<T>(base);
  if (!typed) throw WidgetControllerTypeError();
  return typed;
}

}  // namespace kestrun
