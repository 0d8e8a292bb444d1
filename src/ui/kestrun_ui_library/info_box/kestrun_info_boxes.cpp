#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

KestrunInfoBox::KestrunInfoBox(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new SurfaceFrame();
  frame->setObjectName(QStringLiteral("infoBoxFrame"));
  frame->setStyleResolver([] {
    const ColorScheme& s = appTheme().scheme;
    return SurfaceStyle{withOpacity(argb(s.surfaceContainerHighest), 0.3), argb(s.outlineVariant), 1, 8};
  });
  auto* l = new QVBoxLayout(frame);
  l->setContentsMargins(12, 12, 12, 12);
  if (child) l->addWidget(child);
  outer->addWidget(frame);
}

namespace {
QWidget* textInfoContent(const QString& text, const QString& title) {
  auto* w = new QWidget();
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  if (!title.isEmpty()) {
    auto* t = new ThemedLabel(title, [] { return appTheme().text.labelMedium.withWeight(700); });
    t->setObjectName(QStringLiteral("infoBoxTitle"));
    col->addWidget(t);
    col->addSpacing(8);
  }
  auto* body = new ThemedLabel(text, [] { return appTheme().text.bodySmall; });
  body->setObjectName(QStringLiteral("infoBoxText"));
  body->setWordWrap(true);
  col->addWidget(body);
  return w;
}
}  // namespace

KestrunTextInfoBox::KestrunTextInfoBox(const QString& text, const QString& title, QWidget* parent)
    : KestrunInfoBox(textInfoContent(text, title), parent) {}

KestrunEmptyState::KestrunEmptyState(KestrunEmptyStateOptions o, QWidget* parent) : QWidget(parent) {
  const bool c = o.compact;
  const auto muted = [] { return appTheme().scheme.onSurfaceVariant; };
  column_ = new QWidget();
  column_->setObjectName(QStringLiteral("emptyStateColumn"));
  auto* col = new QVBoxLayout(column_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  QWidget* icon = o.iconWidget;
  if (!icon && o.icon) icon = new GlyphLabel(*o.icon, c ? 28 : 48, argb(muted()));
  if (icon) {
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addSpacing(c ? 8 : 24);
  }
  auto* title = new ThemedLabel(o.title, [c] {
    return c ? appTheme().text.titleSmall.withWeight(600) : appTheme().text.titleLarge.withWeight(500);
  });
  title->setObjectName(QStringLiteral("emptyStateTitle"));
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  col->addWidget(title);
  if (!o.message.isEmpty()) {
    col->addSpacing(c ? 8 : 16);
    auto* message = new ThemedLabel(o.message, [c, muted] {
      TextStyle s = c ? appTheme().text.bodySmall : appTheme().text.bodyMedium;
      s.color = muted();
      s.lineHeight = 1.5;
      return s;
    });
    message->setObjectName(QStringLiteral("emptyStateMessage"));
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    col->addWidget(message);
  }
  if (o.action) {
    col->addSpacing(c ? 16 : 32);
    col->addWidget(o.action, 0, Qt::AlignHCenter);
  }
  column_->setMaximumWidth(static_cast<int>(o.maxWidth.value_or(c ? 320 : 480)));
  auto* padded = new QWidget();
  auto* pl = new QHBoxLayout(padded);
  if (c) pl->setContentsMargins(24, 16, 24, 16);
  else pl->setContentsMargins(32, 32, 32, 32);
  pl->addWidget(column_, 0, Qt::AlignCenter);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (o.scrollable) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(padded);
    outer->addWidget(scroll);
  } else {
    outer->addWidget(padded, 0, Qt::AlignCenter);
  }
}

}  // namespace kestrun
