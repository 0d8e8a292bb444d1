#include "ui/kestrun_ui_library/card/kestrun_card.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

KestrunCard::KestrunCard(QWidget* child, KestrunCardOptions o, QWidget* parent) : QWidget(parent), o_(o) {
  setAttribute(Qt::WA_Hover);
  auto* l = new QVBoxLayout(this);
  const int m = static_cast<int>(o_.margin + o_.padding) + 1;
  l->setContentsMargins(m, m, m, m);
  if (child) l->addWidget(child);
  if (o_.width) setFixedWidth(static_cast<int>(*o_.width));
  new DeviceClassTracker(this, [this](bool) { update(); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor KestrunCard::borderColor() const {
  if (o_.highlighted) return argb(appTheme().scheme.primary);
  if (o_.hoverable && hovered_) return argb(appTheme().scheme.outlineVariant);
  return argb(kitTheme().border);
}
double KestrunCard::borderWidth() const { return isMobileSize(this) ? 2 : 1; }

void KestrunCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double bw = borderWidth();
  const QRectF r = QRectF(rect()).adjusted(o_.margin + bw / 2, o_.margin + bw / 2, -o_.margin - bw / 2, -o_.margin - bw / 2);
  p.setPen(QPen(borderColor(), bw));
  p.setBrush(argb(kitTheme().card));
  p.drawRoundedRect(r, kitTheme().radius, kitTheme().radius);
}

void KestrunCard::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}
void KestrunCard::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

TagChipSquared::TagChipSquared(const QString& name, const QString& colorHex, double s, std::function<void()> onRemove,
                               QWidget* parent)
    : QWidget(parent) {
  const auto parsed = parseColor(colorHex.toStdString());
  color_ = argb(parsed.value_or(0xFF3B82F6));
  const double b = 8 * s;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(static_cast<int>(0.9 * b), static_cast<int>(0.4 * b), static_cast<int>(0.9 * b),
                          static_cast<int>(0.4 * b));
  row->setSpacing(0);
  auto* label = new ThemedLabel(name, [s] { return appTheme().text.labelSmall.withSize(11.5 * s).withWeight(500).withColor(appTheme().scheme.onSurface); });
  label->setObjectName(QStringLiteral("tagChipName"));
  row->addWidget(label);
  if (onRemove) {
    row->addSpacing(static_cast<int>(0.35 * b));
    KestrunIconButton::Options o;
    o.size = 1.6 * b;
    o.color = argb(appTheme().scheme.onSurfaceVariant);
    o.semanticsLabel = QStringLiteral("Remove ") + name;
    auto* remove = new KestrunIconButton(glyph::close, std::move(onRemove), o);
    remove->setObjectName(QStringLiteral("tagChipRemove"));
    row->addWidget(remove);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagChipSquared::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(color_, 0.45), 1));
  p.setBrush(withOpacity(color_, 0.14));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

QWidget* kestrunTabletWidthConstraint(QWidget* child, double maxWidth) {
  if (!isTablet(child)) return child;
  auto* holder = new QWidget();
  auto* l = new QVBoxLayout(holder);
  child->setMaximumWidth(static_cast<int>(maxWidth));
  l->addWidget(child, 0, Qt::AlignTop | Qt::AlignHCenter);
  return holder;
}

}  // namespace kestrun
