#include "ui/shared/small_widgets/small_widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

// ---- sport icon

char32_t SportTypeIcon::glyphFor(WorkoutType t) {
  switch (t) {
    case WorkoutType::swim: return 0xE283;
    case WorkoutType::bike: return 0xE1D2;
    case WorkoutType::run: return 0xE1B4;
    case WorkoutType::xTrain: return 0xE180;
    case WorkoutType::mtb: return 0xE231;
    case WorkoutType::strength: return 0xE3A1;
    case WorkoutType::xcSki: return 0xE165;
    case WorkoutType::rowing: return 0xE283;
    case WorkoutType::walk: return 0xE3B9;
    case WorkoutType::other: break;
  }
  return 0xE038;
}

QColor SportTypeIcon::getDefaultColor(WorkoutType t) {
  switch (t) {
    case WorkoutType::swim: return QColor::fromRgba(0xFF00ACC1);
    case WorkoutType::bike: return QColor::fromRgba(0xFF1E88E5);
    case WorkoutType::run: return QColor::fromRgba(0xFFE53935);
    case WorkoutType::xTrain: return QColor::fromRgba(0xFF8E24AA);
    case WorkoutType::mtb: return QColor::fromRgba(0xFF6D4C41);
    case WorkoutType::strength: return QColor::fromRgba(0xFFFB8C00);
    case WorkoutType::xcSki: return QColor::fromRgba(0xFF039BE5);
    case WorkoutType::rowing: return QColor::fromRgba(0xFF00897B);
    case WorkoutType::walk: return QColor::fromRgba(0xFF43A047);
    case WorkoutType::other: break;
  }
  return QColor::fromRgba(0xFF757575);
}

SportTypeIcon::SportTypeIcon(WorkoutType type, double size, QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* g = new GlyphLabel(glyphFor(type), size, getDefaultColor(type));
  g->setObjectName(QStringLiteral("sportGlyph"));
  l->addWidget(g);
}

// ---- adaptive card

KestrunAdaptiveCard::KestrunAdaptiveCard(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), child_(child), o_(options) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  new DeviceClassTracker(this, [this](bool) { rebuild(); });
  rebuild();
}

double KestrunAdaptiveCard::contentPadding() const { return o_.padding.value_or(dashboard_ ? 16 : 0); }

void KestrunAdaptiveCard::rebuild() {
  dashboard_ = o_.dashboardStyleOnMobile && isMobileSize(this);
  if (frame_) {
    child_->setParent(nullptr);
    frame_->deleteLater();
  }
  const int pad = static_cast<int>(contentPadding());
  if (dashboard_) {
    frame_ = new QWidget();
    auto* l = new QVBoxLayout(frame_);
    const int m = static_cast<int>(o_.margin);
    l->setContentsMargins(m + pad + 1, m + pad + 1, m + pad + 1, m + pad + 1);
    l->addWidget(child_);
  } else {
    KestrunCardOptions co;
    co.margin = o_.margin;
    co.padding = pad;
    co.hoverable = o_.highlightOnHover;
    frame_ = new KestrunCard(child_, co);
  }
  frame_->setObjectName(dashboard_ ? QStringLiteral("dashboardCard") : QStringLiteral("appCard"));
  if (o_.width) setFixedWidth(static_cast<int>(*o_.width));
  layout()->addWidget(frame_);
  update();
}

void KestrunAdaptiveCard::paintEvent(QPaintEvent*) {
  if (!dashboard_) return;
  const bool dark = ThemeManager::instance().isDark();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double m = o_.margin;
  p.setPen(QPen(QColor::fromRgba(dark ? 0xFF3D3D3D : 0xFFDDDDDD), 1));
  p.setBrush(dark ? QColor::fromRgba(0xFF171717) : QColor(Qt::white));
  p.drawRoundedRect(QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5), 18, 18);
}

// ---- list tile

KestrunListTile::KestrunListTile(const QString& title, const QString& subtitle, QWidget* trailing,
                                 std::function<void()> onTap, bool selected, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), selected_(selected) {
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 4, 16, 4);
  auto* col = new QVBoxLayout();
  col->setSpacing(0);
  col->addWidget(new ThemedLabel(title, [] { return appTheme().text.titleMedium.withWeight(600); }));
  if (!subtitle.isEmpty()) col->addWidget(new ThemedLabel(subtitle, [] { return appTheme().text.bodyMedium; }));
  row->addLayout(col, 1);
  if (trailing) row->addWidget(trailing);
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

void KestrunListTile::paintEvent(QPaintEvent*) {
  QColor fill = Qt::transparent;
  if (selected_) fill = withOpacity(argb(appTheme().scheme.primary), 0.12);
  else if (hovered_) fill = argb(appTheme().hoverColor);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), 8, 8);
}
void KestrunListTile::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}
void KestrunListTile::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}
void KestrunListTile::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && onTap_ && rect().contains(e->position().toPoint())) onTap_();
}

// ---- help icon

KestrunHelpIcon::KestrunHelpIcon(const QString& helpText, QWidget* parent) : QWidget(parent), helpText_(helpText) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(8, 0, 0, 0);
  glyph_ = new GlyphLabel(glyph::info, 16, argb(appTheme().scheme.onSurface));
  l->addWidget(glyph_);
  refresh();
}

bool KestrunHelpIcon::opensDialog() const { return isAppMobileSize(this); }

void KestrunHelpIcon::refresh() {
  const bool phone = opensDialog();
  glyph_->setGlyphSize(phone ? 24 : 16);
  setToolTip(phone ? QString() : helpText_);
}

void KestrunHelpIcon::resizeEvent(QResizeEvent*) { refresh(); }

void KestrunHelpIcon::mouseReleaseEvent(QMouseEvent* e) {
  refresh();
  if (e->button() != Qt::LeftButton || !opensDialog()) return;
  KestrunDialog::alert<int>(this, {{QStringLiteral("Close"), std::nullopt, KestrunDialogActionStyle::cancel}}, helpText_,
                            QStringLiteral("Help"));
}

// ---- produced badge

KestrunProducedBadge::KestrunProducedBadge(bool iconOnly, QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(iconOnly ? 4 : 6, 2, iconOnly ? 4 : 6, 2);
  const QColor primary = argb(appTheme().scheme.primary);
  if (iconOnly) l->addWidget(new GlyphLabel(glyph::calculator, 12, primary));
  else l->addWidget(new ThemedLabel(QStringLiteral("Kestrun"), [] { return appTheme().text.labelSmall.withColor(appTheme().scheme.primary).withWeight(600); }));
  setToolTip(isFinnish(this) ? QStringLiteral("Kestrunn laskema") : QStringLiteral("Calculated by Kestrun"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {
void paintProducedBadgeBackground(QPainter& p, const QRectF& rect) {
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(argb(appTheme().scheme.primary), 0.1));
  p.drawRoundedRect(rect, 6, 6);
}
}  // namespace

void KestrunProducedBadge::paintIconForm(QPainter& p, const QRectF& rect) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  paintProducedBadgeBackground(p, rect);
  const double glyphSize = 12;
  p.drawPixmap(QPointF(rect.center().x() - glyphSize / 2, rect.center().y() - glyphSize / 2),
               glyphPixmap(glyph::calculator, glyphSize, argb(appTheme().scheme.primary), p.device()->devicePixelRatioF()));
  p.restore();
}

void KestrunProducedBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintProducedBadgeBackground(p, QRectF(rect()));
}

// ---- filter chip

KestrunTextFilterChip::KestrunTextFilterChip(const QString& label, bool selected, std::function<void(bool)> onSelected,
                                             QWidget* parent)
    : QWidget(parent), label_(label), selected_(selected), onSelected_(std::move(onSelected)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor KestrunTextFilterChip::chipColor() const {
  const bool dark = ThemeManager::instance().isDark();
  return (selected_ != dark) ? QColor(Qt::black) : QColor(Qt::white);
}
QColor KestrunTextFilterChip::labelColor() const {
  const bool dark = ThemeManager::instance().isDark();
  return (selected_ != dark) ? QColor(Qt::white) : QColor(Qt::black);
}

QSize KestrunTextFilterChip::sizeHint() const {
  QFont f(QStringLiteral("JetBrainsMono"));
  f.setPixelSize(10);
  f.setBold(true);
  return {QFontMetrics(f).horizontalAdvance(label_) + 24, 28};
}

void KestrunTextFilterChip::paintEvent(QPaintEvent*) {
  const bool dark = ThemeManager::instance().isDark();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -4);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(255, 255, 255, 77) : QColor(0, 0, 0, 77));
    p.drawRoundedRect(r.translated(0, 2), 8, 8);
  }
  p.setPen(QPen(withOpacity(argb(appTheme().scheme.outline), 0.4), 1));
  p.setBrush(chipColor());
  p.drawRoundedRect(r, 8, 8);
  QFont f(QStringLiteral("JetBrainsMono"));
  f.setPixelSize(10);
  f.setWeight(selected_ ? QFont::Bold : QFont::Normal);
  p.setFont(f);
  p.setPen(labelColor());
  p.drawText(r, Qt::AlignCenter, label_);
}

void KestrunTextFilterChip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && onSelected_ && rect().contains(e->position().toPoint())) onSelected_(!selected_);
}

// ---- constrained frame

KestrunConstrainedFrame::KestrunConstrainedFrame(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget();
  auto* il = new QHBoxLayout(inner);
  il->setContentsMargins(8, 8, 8, 8);
  child->setMaximumWidth(800);
  child->setObjectName(child->objectName().isEmpty() ? QStringLiteral("constrainedContent") : child->objectName());
  il->addWidget(child, 1, Qt::AlignTop | Qt::AlignHCenter);
  scroll->setWidget(inner);
  l->addWidget(scroll);
}

}  // namespace kestrun
