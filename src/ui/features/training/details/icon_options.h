#pragma once
// Small pieces of the session page: icon-button options (a tooltip, whether the button takes presses) and
// the filled colour dot of sections, workout types and tags.
#include <QFrame>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"

namespace kestrun {

inline KestrunIconButton::Options sessionPageIcon(const QString& tooltip, bool enabled = true) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.enabled = enabled;
  return o;
}

inline QWidget* colorDot(const QColor& color, int size) {
  auto* dot = new QFrame();
  dot->setFixedSize(size, size);
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(color.name(QColor::HexArgb)).arg(size / 2));
  return dot;
}

}  // namespace kestrun
