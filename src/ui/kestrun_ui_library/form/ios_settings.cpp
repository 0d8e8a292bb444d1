#include "ui/kestrun_ui_library/form/ios_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

QColor iosLabelColor() { return ThemeManager::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black); }
QColor iosSecondaryLabelColor() { return QColor::fromRgba(ThemeManager::instance().isDark() ? 0x99EBEBF5 : 0x993C3C43); }
QColor iosGroupFill() { return QColor::fromRgba(ThemeManager::instance().isDark() ? 0xFF1C1C1E : 0xFFF5F5F5); }

namespace {
QColor headerColor() { return QColor::fromRgba(ThemeManager::instance().isDark() ? 0xFF8E8E93 : 0xFF6D6D70); }

QLabel* plainLabel(const QString& text, double size, int weight, QColor color, double spacing = 0) {
  auto* l = new QLabel(text);
  QFont f(QStringLiteral("Inter"));
  f.setPixelSize(static_cast<int>(size));
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}
}  // namespace

IosSettingsSection::IosSettingsSection(QList<QWidget*> children, IosSettingsSectionOptions o, QWidget* parent)
    : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(o.margin);
  col->setSpacing(0);
  if (!o.header.isEmpty()) {
    shownHeader_ = o.uppercaseHeader ? o.header.toUpper() : o.header;
    auto* h = plainLabel(shownHeader_, 13, 400, headerColor(), -0.08);
    h->setObjectName(QStringLiteral("sectionHeader"));
    h->setContentsMargins(o.headerPadding);
    col->addWidget(h);
  }
  auto* group = new SurfaceFrame();
  group->setObjectName(QStringLiteral("sectionGroup"));
  group->setStyleResolver([] { return SurfaceStyle{iosGroupFill(), Qt::transparent, 0, 10}; });
  auto* gl = new QVBoxLayout(group);
  gl->setContentsMargins(0, 0, 0, 0);
  gl->setSpacing(0);
  for (int i = 0; i < children.size(); ++i) {
    gl->addWidget(children[i]);
    if (i + 1 < children.size()) {
      auto* holder = new QWidget();
      auto* hl = new QHBoxLayout(holder);
      hl->setContentsMargins(16, 0, 0, 0);
      auto* line = new SurfaceFrame();
      line->setObjectName(QStringLiteral("sectionSeparator"));
      line->setStyleResolver([] {
        return SurfaceStyle{QColor::fromRgba(ThemeManager::instance().isDark() ? 0xFF3A3A3C : 0xFFE5E5EA)};
      });
      line->setFixedHeight(1);  // a hairline (0.5 logical px) rounds to one device pixel here
      hl->addWidget(line);
      gl->addWidget(holder);
      ++separators_;
    }
  }
  if (children.isEmpty()) group->setMinimumHeight(0);
  col->addWidget(group);
  if (!o.footer.isEmpty()) {
    auto* f = plainLabel(o.footer, 13, 400, headerColor());
    f->setObjectName(QStringLiteral("sectionFooter"));
    f->setWordWrap(true);
    f->setContentsMargins(16, 8, 16, 8);
    col->addWidget(f);
  }
}

IosSettingsListTile::IosSettingsListTile(IosSettingsListTileOptions o, QWidget* parent) : QWidget(parent), o_(std::move(o)) {
  setMinimumHeight(static_cast<int>(o_.minHeight));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(o_.padding);
  row->setSpacing(0);
  if (o_.leading) {
    auto* slot = new QWidget();
    slot->setFixedWidth(static_cast<int>(o_.leadingSize));
    auto* sl = new QHBoxLayout(slot);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(o_.leading, 0, Qt::AlignCenter);
    row->addWidget(slot);
    row->addSpacing(16);
  }
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = plainLabel(o_.title, 17, 400, o_.titleColor.value_or(iosLabelColor()));
  title->setObjectName(QStringLiteral("tileTitle"));
  texts->addWidget(title);
  if (!o_.subtitle.isEmpty()) texts->addWidget(plainLabel(o_.subtitle, 15, 400, iosSecondaryLabelColor()));
  row->addLayout(texts, 1);
  const auto valueLabel = [&] {
    auto* l = plainLabel(o_.valueText, 17, 400, iosSecondaryLabelColor());
    l->setObjectName(QStringLiteral("tileValue"));
    return l;
  };
  const auto chevron = [&] {
    chevron_ = true;
    auto* g = new GlyphLabel(glyph::chevronRight, 16, iosSecondaryLabelColor());
    g->setObjectName(QStringLiteral("tileChevron"));
    return g;
  };
  switch (o_.type) {
    case IosSettingsListTileType::navigation:
      if (!o_.valueText.isEmpty()) {
        auto* w = new QWidget();
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        l->addWidget(valueLabel());
        l->addWidget(chevron());
        trailing_ = w;
      } else if (o_.trailing) {
        trailing_ = o_.trailing;
      } else {
        trailing_ = chevron();
      }
      break;
    case IosSettingsListTileType::toggle:
      trailing_ = new KestrunCheckbox(o_.value.value_or(false), o_.onChanged);
      break;
    case IosSettingsListTileType::info:
      trailing_ = !o_.valueText.isEmpty() ? valueLabel() : o_.trailing;
      break;
    case IosSettingsListTileType::action: trailing_ = o_.trailing; break;
  }
  if (trailing_) row->addWidget(trailing_);
  if (o_.type == IosSettingsListTileType::toggle || o_.onTap) setCursor(Qt::PointingHandCursor);
}

void IosSettingsListTile::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
  if (o_.type == IosSettingsListTileType::toggle) {
    if (o_.onChanged) o_.onChanged(!o_.value.value_or(false));
    return;
  }
  if (o_.onTap) o_.onTap();
}

void IosSettingsListTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), iosGroupFill());
}

IosSettingsScrollView::IosSettingsScrollView(QList<QWidget*> children, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea();
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* body = new SurfaceFrame();
  body->setStyleResolver([] { return SurfaceStyle{getIosGroupedBackgroundColor()}; });
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 16, 0, 16);
  col->setSpacing(0);
  for (QWidget* c : children) col->addWidget(c);
  col->addStretch(1);
  scroll_->setWidget(body);
  scroll_->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 3px; background: transparent; }"
                                        "QScrollBar::handle:vertical { background: rgba(128,128,128,0.5); border-radius: 1px; }"
                                        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
  l->addWidget(scroll_);
}

FormRow::FormRow(QWidget* child, QWidget* trailing, const QString& label, std::function<void()> onTap, QMargins padding,
                 QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(0);
  if (!label.isEmpty()) {
    auto* l = new ThemedLabel(label, [] { return appTheme().text.bodyMedium; });
    l->setObjectName(QStringLiteral("formRowLabel"));
    row->addWidget(l);
    row->addSpacing(12);
  }
  if (trailing) row->addSpacing(12);
  if (child) row->addWidget(child, 1);
  else row->addStretch(1);
  if (trailing) {
    row->addSpacing(12);
    row->addWidget(trailing);
  }
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

FormRow* FormRow::checkbox(const QString& label, std::function<void(bool)> onChanged, bool value, const QString& tooltip) {
  auto* box = new KestrunCheckbox(value, onChanged);
  if (!tooltip.isEmpty()) box->setToolTip(tooltip);
  return new FormRow(nullptr, box, label, [onChanged, value] {
    if (onChanged) onChanged(!value);
  });
}

void FormRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), iosGroupFill());
}

void FormRow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
}

}  // namespace kestrun

namespace kestrun {

KestrunTabletWidthConstraint::KestrunTabletWidthConstraint(QWidget* child, double maxWidth, Qt::Alignment alignment,
                                                           QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth), alignment_(alignment) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  apply();
}

void KestrunTabletWidthConstraint::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  apply();
}

void KestrunTabletWidthConstraint::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  apply();
}

void KestrunTabletWidthConstraint::apply() {
  const bool tablet = isTablet(this);
  child_->setMaximumWidth(tablet ? static_cast<int>(maxWidth_) : QWIDGETSIZE_MAX);
  layout()->setAlignment(child_, tablet ? alignment_ : Qt::Alignment());
}

}  // namespace kestrun
