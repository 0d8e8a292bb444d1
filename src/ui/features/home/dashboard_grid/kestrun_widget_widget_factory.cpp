#include "ui/features/home/dashboard_grid/kestrun_widget_widget_factory.h"

#include <QWidget>

#include "core/kernel/service_container.h"

namespace kestrun {

QWidget* buildKestrunWidgetWidget(const KestrunWidgetSpecV2& specification, bool isFullScreen,
                                  const std::optional<std::string>& controllerTag) {
  if (auto factory = ServiceContainer::instance().tryFind<KestrunWidgetWidgetFactory>())
    if (QWidget* content = factory->build(specification, isFullScreen, controllerTag)) return content;
  return new QWidget;
}

}  // namespace kestrun
