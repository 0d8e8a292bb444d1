#include "ui/navigation/mobile_navigation_helper.h"

#include <QWidget>
#include <memory>

#include "core/kernel/errors.h"
#include "ui/navigation/kestrun_app_navigator.h"

namespace kestrun {

void MobileNavigationHelper::to(QWidget* view, const QString& title, MobilePageOptions options) {
  options.useKestrunAiHeader = false;
  push(view, title, std::move(options));
}

QFuture<QVariant> MobileNavigationHelper::push(QWidget* view, const QString& title, MobilePageOptions options) {
  std::unique_ptr<QWidget> owned(view);
  KestrunAppNavigator* navigator = KestrunAppNavigator::of(options.context);
  if (!navigator) {
    qDeleteAll(options.actions.actions);
    throw StateError("No navigator context is available for mobile push.");
  }
  KestrunPageWithActions::Options look;
  look.titleStyle = options.useKestrunAiHeader ? KestrunPageWithActions::TitleStyle::kestrunAi
                                               : KestrunPageWithActions::TitleStyle::adaptive;
  return navigator->push(new KestrunPageWithActions(title, owned.release(), std::move(options.actions), look));
}

}  // namespace kestrun
