#include "ui/navigation/sidebar/f_sidebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/navigation_glyphs.h"

namespace kestrun {
namespace {

QMargins rounded(const QMarginsF& m) {
  return {static_cast<int>(std::lround(m.left())), static_cast<int>(std::lround(m.top())),
          static_cast<int>(std::lround(m.right())), static_cast<int>(std::lround(m.bottom()))};
}

template <class W>
W* nearest(const QWidget* view) {
  for (QWidget* p = view ? view->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* w = qobject_cast<W*>(p)) return w;
  return nullptr;
}

QWidget* paddedBox(QWidget* child) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  if (child) l->addWidget(child);
  return box;
}

}  // namespace

FSidebarItemStyle FSidebarItemStyle::fromTheme(const AppTheme& theme) {
  FSidebarItemStyle s;
  const ColorScheme c = theme.scheme;
  s.backgroundColor = [c](FSidebarStates st) {
    if (st.selected) return argb(c.primaryContainer);
    if (st.hovered) return withOpacity(argb(c.onSurface), 0.08);
    return QColor(Qt::transparent);
  };
  s.iconColor = [c](FSidebarStates st) {
    return st.selected ? argb(c.onPrimaryContainer) : withOpacity(argb(c.onSurface), 0.7);
  };
  const TextStyle body = theme.text.bodyMedium;
  s.textStyle = [c, body](FSidebarStates st) {
    return st.selected ? body.withColor(c.onPrimaryContainer).withWeight(600) : body.withColor(c.onSurface).withWeight(400);
  };
  s.collapsibleIconColor = [c](FSidebarStates) { return withOpacity(argb(c.onSurface), 0.6); };
  return s;
}

FSidebarGroupStyle FSidebarGroupStyle::fromTheme(const AppTheme& theme) {
  FSidebarGroupStyle s;
  s.itemStyle = FSidebarItemStyle::fromTheme(theme);
  return s;
}

// ---------------------------------------------------------------------------------------------------------

FSidebar::FSidebar(FSidebarStylePtr style, QWidget* header, const QList<QWidget*>& children, QWidget* footer,
                   double width, QWidget* parent)
    : QWidget(parent),
      style_(std::move(style)),
      headerBox_(paddedBox(header)),
      contentBox_(new QWidget),
      footerBox_(paddedBox(footer)),
      scroll_(new QScrollArea) {
  setObjectName(QStringLiteral("fSidebar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(headerBox_);
  list_ = new QVBoxLayout(contentBox_);
  list_->setSpacing(0);
  list_->addStretch(1);
  scroll_->setWidget(contentBox_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  contentBox_->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);
  column->addWidget(footerBox_);
  setChildren(children);
  setSidebarWidth(width);
  applyPaddings();
}

FSidebar* FSidebar::maybeOf(const QWidget* view) { return nearest<FSidebar>(view); }

void FSidebar::setChildren(const QList<QWidget*>& children) {
  while (list_->count() > 1) {
    QLayoutItem* item = list_->takeAt(0);
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (int i = 0; i < children.size(); ++i) list_->insertWidget(i, children[i]);
}

void FSidebar::setSidebarWidth(double width) { setFixedWidth(static_cast<int>(std::lround(width))); }

void FSidebar::applyPaddings() {
  headerBox_->layout()->setContentsMargins(rounded(style_->headerPadding));
  list_->setContentsMargins(rounded(style_->contentPadding));
  footerBox_->layout()->setContentsMargins(rounded(style_->footerPadding));
}

void FSidebar::setSidebarStyle(FSidebarStylePtr style) {
  if (style == style_) return;  // the same object: nothing to tell
  style_ = std::move(style);
  applyPaddings();
  for (auto* group : findChildren<FSidebarGroup*>()) group->restyle();
  for (auto* item : findChildren<FSidebarItem*>()) item->restyle();
}

// ---------------------------------------------------------------------------------------------------------

FSidebarGroup::FSidebarGroup(const QList<QWidget*>& children, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(0);
  auto* inner = new QWidget;
  column_ = new QVBoxLayout(inner);
  for (QWidget* child : children) column_->addWidget(child);
  outer->addWidget(inner);
  restyle();
}

FSidebarGroup* FSidebarGroup::maybeOf(const QWidget* view) { return nearest<FSidebarGroup>(view); }

FSidebarGroupStyle FSidebarGroup::groupStyle() const {
  if (const FSidebar* sidebar = FSidebar::maybeOf(this)) return sidebar->sidebarStyle()->groupStyle;
  return FSidebarGroupStyle::fromTheme(appTheme());
}

void FSidebarGroup::restyle() {
  const FSidebarGroupStyle s = groupStyle();
  auto* outer = static_cast<QVBoxLayout*>(layout());
  QMargins padding = rounded(s.padding);
  padding.setTop(padding.top() + static_cast<int>(std::lround(s.spacing)));  // the gap above the first item
  outer->setContentsMargins(padding);
  column_->setContentsMargins(rounded(s.childrenPadding));
  column_->setSpacing(static_cast<int>(std::lround(s.spacing)));
}

bool FSidebarGroup::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) restyle();
  return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------------------

FSidebarItem::FSidebarItem(char32_t icon, QWidget* label, Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      children_(options_.children),
      row_(new QWidget),
      icon_(new GlyphLabel(icon, 16)),
      label_(label),
      animation_(new QVariantAnimation(this)),
      expanded_(options_.initiallyExpanded),
      expansion_(options_.initiallyExpanded ? 1.0 : 0.0) {
  setObjectName(QStringLiteral("fSidebarItem"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  row_->setObjectName(QStringLiteral("fSidebarItemRow"));
  row_->setAttribute(Qt::WA_Hover);
  row_->installEventFilter(this);
  auto* line = new QHBoxLayout(row_);
  line->setSpacing(0);
  line->addWidget(icon_);
  iconGap_ = new QSpacerItem(12, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  line->addItem(iconGap_);
  line->addWidget(label_, 1);
  if (hasChildren()) {
    chevronGap_ = new QSpacerItem(8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    line->addItem(chevronGap_);
    chevron_ = new GlyphLabel(nav_glyph::chevronRight, 16);
    line->addWidget(chevron_);
  }
  column->addWidget(row_);
  if (hasChildren()) {
    childrenBox_ = new QWidget;
    childrenColumn_ = new QVBoxLayout(childrenBox_);
    for (QWidget* child : children_) childrenColumn_->addWidget(child);
    column->addWidget(childrenBox_);
  }
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    expansion_ = v.toDouble();
    applyExpansion();
  });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &FSidebarItem::restyle);
  restyle();
}

FSidebarItemStyle FSidebarItem::itemStyle() const {
  if (const FSidebarGroup* group = FSidebarGroup::maybeOf(this)) return group->groupStyle().itemStyle;
  if (const FSidebar* sidebar = FSidebar::maybeOf(this)) return sidebar->sidebarStyle()->groupStyle.itemStyle;
  return FSidebarItemStyle::fromTheme(appTheme());
}

QColor FSidebarItem::backgroundColor() const {
  const FSidebarItemStyle s = itemStyle();
  return s.backgroundColor ? s.backgroundColor(states()) : QColor(Qt::transparent);
}

void FSidebarItem::restyle() {
  const FSidebarItemStyle s = itemStyle();
  const FSidebarStates st = states();
  auto* line = static_cast<QHBoxLayout*>(row_->layout());
  line->setContentsMargins(rounded(s.padding));
  icon_->setGlyphSize(s.iconSize);
  icon_->setColor(s.iconColor ? s.iconColor(st) : argb(appTheme().iconColor));
  iconGap_->changeSize(static_cast<int>(std::lround(s.iconSpacing)), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  if (chevron_) {
    chevronGap_->changeSize(static_cast<int>(std::lround(s.collapsibleIconSpacing)), 0, QSizePolicy::Fixed,
                            QSizePolicy::Minimum);
    chevron_->setGlyphSize(s.collapsibleIconSize);
    chevron_->setColor(s.collapsibleIconColor ? s.collapsibleIconColor(st)
                                              : withOpacity(argb(appTheme().scheme.onSurface), 0.6));
  }
  line->invalidate();
  if (s.textStyle) {
    const TextStyle text = s.textStyle(st);
    label_->setFont(text.font());
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, argb(text.color));
    label_->setPalette(p);
  }
  if (childrenColumn_) {
    childrenColumn_->setContentsMargins(rounded(s.childrenPadding));
    childrenColumn_->setSpacing(static_cast<int>(std::lround(s.childrenSpacing)));
  }
  animation_->setDuration(s.expandDurationMs);
  applyExpansion();
  row_->update();
}

void FSidebarItem::applyExpansion() {
  if (chevron_) chevron_->setRotation(M_PI / 2 * expansion_);
  if (!childrenBox_) return;
  // Revealed from the top down: the box is clipped to a share of its full height.
  const int full = childrenBox_->layout()->sizeHint().height();
  childrenBox_->setMaximumHeight(static_cast<int>(std::lround(full * expansion_)));
  childrenBox_->setVisible(expansion_ > 0);
}

void FSidebarItem::toggle() {
  const bool towardsExpanded =
      animation_->state() == QAbstractAnimation::Running ? animation_->direction() == QAbstractAnimation::Forward : expanded_;
  expanded_ = !expanded_;
  animation_->stop();
  animation_->setDirection(towardsExpanded ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
  animation_->setCurrentTime(static_cast<int>(std::lround(expansion_ * animation_->duration())));
  animation_->start();
}

bool FSidebarItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched != row_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint: {
      QPainter p(row_);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(backgroundColor());
      const double r = itemStyle().borderRadius;
      p.drawRoundedRect(QRectF(row_->rect()), r, r);
      return false;
    }
    case QEvent::Enter:
      hovered_ = true;
      restyle();
      if (options_.onHoverChange) options_.onHoverChange(true);
      return false;
    case QEvent::Leave:
      hovered_ = false;
      pressed_ = false;
      restyle();
      if (options_.onHoverChange) options_.onHoverChange(false);
      return false;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pressed_ = true;
        row_->update();
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !pressed_) return false;
      pressed_ = false;
      row_->update();
      if (!row_->rect().contains(mouse->position().toPoint())) return true;
      if (hasChildren()) toggle();
      if (options_.onPress) options_.onPress();
      return true;
    }
    default:
      return false;
  }
}

bool FSidebarItem::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) restyle();
  return QWidget::event(event);
}

}  // namespace kestrun
