#include "ui/features/home/dashboard_widget/full_screen_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/features/home/dashboard_widget/scroll_handoff_rules.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/mobile_navigation_helper.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

QSize FullScreenDialog::boxSize(const QSize& window) {
  const auto [w, h] = fullScreenWidgetBox(window.width(), window.height());
  return {static_cast<int>(w), static_cast<int>(h)};
}

FullScreenDialog::FullScreenDialog(const KestrunWidgetSpecV2& spec, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("fullScreenWidgetDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#fullScreenWidgetDialog { background: %1; }").arg(argb(appTheme().scaffoldBackground).name()));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(16);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  KestrunIconButton::Options o;
  o.borderless = false;
  o.size = 16;
  o.tooltip = QStringLiteral("Close");
  close_ = new KestrunIconButton(glyph::close, [onClose] { if (onClose) onClose(); }, o);
  row->addWidget(close_);
  col->addLayout(row);
  tile_ = new KestrunWidgetWidget(spec, true);
  col->addWidget(tile_, 1);
}

void showFullScreenWidget(QWidget* view, const QString& title, QWidget* context) {
  if (isAppMobileSize(context)) {
    MobilePageOptions options;
    options.context = context;
    MobileNavigationHelper::to(view, title, options);
    return;
  }
  KestrunDialog::showBuilder<bool>(context, [view](std::function<void(std::optional<bool>)>) { return view; }, title);
}

void showFullScreenKestrunWidget(const KestrunWidgetSpecV2& spec, QWidget* context) {
  const QString title = QString::fromStdString(spec.title());
  if (isAppMobileSize(context)) {
    MobilePageOptions options;
    options.context = context;
    MobileNavigationHelper::to(new FullScreenDialog(spec, [] { KestrunAppNavigator::back(); }), title, options);
    return;
  }
  const QSize box = FullScreenDialog::boxSize(context && context->window() ? context->window()->size() : QSize(1200, 800));
  KestrunDialog::showBuilder<bool>(context, [spec, box](std::function<void(std::optional<bool>)> close) {
    auto* page = new FullScreenDialog(spec, [close] { close(std::nullopt); });
    page->setFixedSize(box);
    return static_cast<QWidget*>(page);
  });
}

}  // namespace kestrun
