#include "ui/shared/notifications/floating_notifications.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

QColor notificationColor(NotificationType type) {
  switch (type) {
    case NotificationType::info: return QColor::fromRgba(0xFF2196F3);
    case NotificationType::success: return QColor::fromRgba(0xFF4CAF50);
    case NotificationType::warning: return QColor::fromRgba(0xFFFF9800);
    case NotificationType::error: return QColor::fromRgba(0xFFF44336);
    case NotificationType::update: break;
  }
  return argb(appTheme().scheme.primary);
}

char32_t notificationGlyph(NotificationType type) {
  switch (type) {
    case NotificationType::info: return glyph::info;
    case NotificationType::success: return glyph::circleCheck;
    case NotificationType::warning: return glyph::warning;
    case NotificationType::error: return glyph::circleAlert;
    case NotificationType::update: break;
  }
  return glyph::download;
}

namespace {

QWidget* notificationCard(const NotificationItem& item, std::weak_ptr<NotificationController> controller) {
  auto* card = new SurfaceFrame();
  card->setObjectName(QStringLiteral("notificationCard"));
  card->setProperty("notificationId", item.id);
  card->setStyleResolver([] {
    const AppTheme& t = appTheme();
    return SurfaceStyle{argb(t.scheme.surface), argb(t.scheme.outline), 0.5, 4, false, 4};
  });
  card->setMaximumWidth(400);
  card->setMinimumWidth(280);
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(0);
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  header->addWidget(new GlyphLabel(notificationGlyph(item.type), 16, notificationColor(item.type)));
  auto* title = new ThemedLabel(item.title, [] { return appTheme().text.titleSmall; });
  title->setWordWrap(true);
  header->addWidget(title, 1);
  const QString id = item.id;
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Close");
  header->addWidget(new KestrunIconButton(glyph::close, [controller, id] {
    if (auto c = controller.lock()) c->dismiss(id);
  }, o));
  col->addLayout(header);
  col->addSpacing(8);
  auto* message = new ThemedLabel(item.message, [] { return appTheme().text.bodySmall; });
  message->setWordWrap(true);
  col->addWidget(message);
  if (item.actions) {
    col->addSpacing(16);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    for (const NotificationAction& a : *item.actions) {
      row->addSpacing(8);
      row->addWidget(new MaterialTextButton(a.label, a.onPressed));
    }
    col->addLayout(row);
  }
  return card;
}

}  // namespace

FloatingNotifications::FloatingNotifications(QWidget* child, std::shared_ptr<NotificationController> controller,
                                             QWidget* parent)
    : QWidget(parent), child_(child), stack_(new QWidget(this)), controller_(std::move(controller)) {
  if (child_) child_->setParent(this);
  stack_->setObjectName(QStringLiteral("notificationStack"));
  column_ = new QVBoxLayout(stack_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  connect(controller_.get(), &NotificationController::changed, this, &FloatingNotifications::rebuild);
  rebuild();
}

void FloatingNotifications::rebuild() {
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (const NotificationItem& item : controller_->notifications()) {
    column_->addSpacing(8);
    QWidget* card = notificationCard(item, controller_);
    column_->addWidget(card, 0, Qt::AlignRight);
    card->show();
  }
  stack_->setVisible(!controller_->notifications().empty());
  place();
}

void FloatingNotifications::place() {
  if (child_) child_->setGeometry(0, 0, qMin(width(), child_->sizeHint().width() > 0 ? width() : width()), height());
  column_->activate();
  const QSize s = stack_->sizeHint();
  const int w = qMin(s.width(), qMax(0, width() - 32));
  stack_->setGeometry(width() - w - 16, height() - s.height() - 16, w, s.height());
  stack_->raise();
}

void FloatingNotifications::resizeEvent(QResizeEvent*) { place(); }

}  // namespace kestrun
