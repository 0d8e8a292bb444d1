#include "ui/kestrun_ui_library/popover/kestrun_popover.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

KestrunPopover::KestrunPopover(QWidget* parent, std::function<void()> onClosed) : onClosed_(std::move(onClosed)) {
  setParent(parent, Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setStyleResolver([] {
    const KitTheme& k = kitTheme();
    return SurfaceStyle{argb(k.popover), argb(k.border), 1, k.radius};
  });
}

void KestrunPopover::showBelow(QWidget* anchor, int width, bool alignRight) {
  if (width > 0) setFixedWidth(width);
  adjustSize();
  QPoint at = anchor->mapToGlobal(QPoint(alignRight ? anchor->width() - this->width() : 0, anchor->height()));
  if (const QScreen* screen = anchor->screen()) {
    const QRect room = screen->availableGeometry();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() - this->width())));
    if (at.y() + height() > room.bottom()) at.setY(std::max(room.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - height()));
  }
  move(at);
  show();
}

void KestrunPopover::hideEvent(QHideEvent* e) {
  SurfaceFrame::hideEvent(e);
  if (onClosed_) {
    auto f = std::move(onClosed_);
    onClosed_ = nullptr;
    f();
  }
}

KestrunTitledPopoverBody::KestrunTitledPopoverBody(const QString& title, QWidget* body, std::function<void()> onClose,
                                                   QWidget* parent)
    : QWidget(parent), body_(body) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);
  auto* head = new QHBoxLayout();
  auto* heading = new ThemedLabel(title, [] { return appTheme().text.titleSmall; });
  heading->setObjectName(QStringLiteral("popoverTitle"));
  head->addWidget(heading, 1);
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Close");
  head->addWidget(new KestrunIconButton(glyph::close, std::move(onClose), o));
  column->addLayout(head);
  column->addWidget(body_);
}

void KestrunTitledPopoverBody::setBody(QWidget* body) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->replaceWidget(body_, body);
  body_->hide();
  body_->deleteLater();
  body_ = body;
}

}  // namespace kestrun
