#include "ui/navigation/sidebar/desktop_sidebar_navigation.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/account/auth_notifier.h"
#include "core/config/package_info.h"
#include "core/ui_rules/control_metrics.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/navigation/sidebar/f_sidebar.h"
#include "ui/shared/utils/delayed_call.h"
#include "ui/shared/utils/widget_helpers.h"

namespace kestrun {
namespace {

constexpr int kAnimationMs = 280;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double eased(QEasingCurve::Type type, double x) { return QEasingCurve(type).valueForProgress(clamp01(x)); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

double labelProgress(double t) { return eased(QEasingCurve::OutCubic, (t - 0.2) / 0.8); }

// The pointer turns into a hand over a row; a press anywhere else on the window drags it.
class DragArea : public QWidget {
 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    e->accept();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------

AnimatedSidebarLabel::AnimatedSidebarLabel(const QString& text, double progress, QWidget* parent)
    : QWidget(parent), text_(text), progress_(clamp01(progress)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AnimatedSidebarLabel::setProgress(double progress) {
  progress = clamp01(progress);
  if (progress == progress_) return;
  progress_ = progress;
  updateGeometry();
  update();
}

QSize AnimatedSidebarLabel::sizeHint() const {
  const QFontMetricsF fm(font());
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(text_) * progress_)), static_cast<int>(std::ceil(fm.height()))};
}

QSize AnimatedSidebarLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void AnimatedSidebarLabel::paintEvent(QPaintEvent*) {
  if (progress_ <= 0) return;
  QPainter p(this);
  p.setOpacity(progress_);
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  const QFontMetricsF fm(font());
  const double natural = fm.horizontalAdvance(text_);
  const double visible = std::min<double>(width(), natural * progress_);
  p.setClipRect(QRectF(0, 0, visible, height()));
  p.drawText(QRectF(0, 0, std::max<double>(visible, width()), height()), Qt::AlignLeft | Qt::AlignVCenter,
             visible + 0.5 >= natural ? text_ : fm.elidedText(text_, Qt::ElideRight, std::max<double>(visible, width())));
}

// ---------------------------------------------------------------------------------------------------------

SubNavigationPopup::SubNavigationPopup(const KestrunDestination& group, int parentIndex, int selectedIndex,
                                       std::function<void(int)> onSelect, QPoint position,
                                       std::function<bool()> isHoveringItem, std::function<void()> onDismiss,
                                       QWidget* window)
    : QWidget(window),
      group_(group),
      parentIndex_(parentIndex),
      selectedIndex_(selectedIndex),
      onSelect_(std::move(onSelect)),
      isHoveringItem_(std::move(isHoveringItem)),
      onDismiss_(std::move(onDismiss)),
      autoHide_(new QTimer(this)),
      intro_(makeIntroAnimation(this, 200, [this](double progress) {
        introProgress_ = progress;
        update();
      })) {
  setObjectName(QStringLiteral("subNavigationPopup"));
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  autoHide_->setSingleShot(true);
  autoHide_->setInterval(800);
  connect(autoHide_, &QTimer::timeout, this, &SubNavigationPopup::fireAutoHideTimer);
  intro_->setEasingCurve(QEasingCurve::OutCubic);
  resize(sizeHint());
  move(position);
  raise();
  show();
  if (intro_->duration() == 0) introProgress_ = 1;
  else intro_->start();
  startAutoHideTimer();
}

QSize SubNavigationPopup::sizeHint() const {
  const QFontMetricsF fm(appTheme().text.bodyMedium.withWeight(500).font());
  double widest = 0;
  for (const auto& child : group_.children) widest = std::max(widest, fm.horizontalAdvance(child.label));
  const int width = std::max(200, static_cast<int>(std::ceil(12 + 16 + 12 + widest + 12 + 8)));
  return {width, 8 + rowCount() * 36 + 8};
}

QRect SubNavigationPopup::rowRect(int row) const { return {4, 8 + row * 36, width() - 8, 36}; }

int SubNavigationPopup::pageOfRow(int row) const {
  const QString& label = group_.label;
  if (label == QLatin1String("Explore") || label == QLatin1String("Settings"))
    return destinationPage(label, parentIndex_, row);
  return parentIndex_;
}

int SubNavigationPopup::rowAt(QPointF point) const {
  for (int k = 0; k < rowCount(); ++k)
    if (rowRect(k).contains(point.toPoint())) return k;
  return -1;
}

bool SubNavigationPopup::isAutoHideTimerActive() const { return autoHide_->isActive(); }

void SubNavigationPopup::startAutoHideTimer() { autoHide_->start(); }

void SubNavigationPopup::fireAutoHideTimer() {
  autoHide_->stop();
  if (hovering_) return;
  if (!isHoveringItem_ || !isHoveringItem_()) {
    if (onDismiss_) onDismiss_();
  }
}

void SubNavigationPopup::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(introProgress_);
  // Grows from 85 % about its top-left corner while it fades in.
  const double scale = 0.85 + 0.15 * introProgress_;
  p.scale(scale, scale);
  const QColor primary = argb(t.scheme.primary);
  const QRectF card = QRectF(rect()).adjusted(1, 1, -2, -2);
  p.setPen(Qt::NoPen);
  for (int i = 4; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 6 * i));
    p.drawRoundedRect(card.adjusted(-i + 1, -i + 2, i - 1, i + 1), 8 + i, 8 + i);
  }
  p.setBrush(argb(t.scaffoldBackground));
  p.setPen(QPen(withOpacity(primary, 0.2), 1));
  p.drawRoundedRect(card, 8, 8);
  for (int k = 0; k < rowCount(); ++k) {
    const auto& child = group_.children[static_cast<size_t>(k)];
    const QRectF row = rowRect(k);
    const bool selected = pageOfRow(k) == selectedIndex_;
    if (selected || hoveredRow_ == k) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(primary, selected ? 0.10 : 0.05));
      p.drawRoundedRect(row.adjusted(4, 2, -4, -2), 6, 6);
    }
    const QColor color = selected ? primary : argb(t.scheme.onSurface);
    p.drawPixmap(QPointF(row.left() + 12, row.center().y() - 8), glyphPixmap(child.icon, 16, color, devicePixelRatioF()));
    p.setFont(t.text.bodyMedium.withWeight(selected ? 500 : 400).font());
    p.setPen(color);
    p.drawText(row.adjusted(12 + 16 + 12, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, child.label);
  }
}

void SubNavigationPopup::enterEvent(QEnterEvent* e) {
  hovering_ = true;
  autoHide_->stop();
  QWidget::enterEvent(e);
}

void SubNavigationPopup::leaveEvent(QEvent* e) {
  hovering_ = false;
  hoveredRow_.reset();
  update();
  startAutoHideTimer();
  QWidget::leaveEvent(e);
}

void SubNavigationPopup::mouseMoveEvent(QMouseEvent* e) {
  const int row = rowAt(e->position());
  const std::optional<int> hovered = row >= 0 ? std::optional<int>(row) : std::nullopt;
  if (hovered != hoveredRow_) {
    hoveredRow_ = hovered;
    update();
  }
}

void SubNavigationPopup::mouseReleaseEvent(QMouseEvent* e) {
  const int row = rowAt(e->position());
  if (e->button() == Qt::LeftButton && row >= 0 && onSelect_) onSelect_(pageOfRow(row));
}

// ---------------------------------------------------------------------------------------------------------

DesktopSidebarNavigation::DesktopSidebarNavigation(std::vector<KestrunDestination> destinations, int selectedIndex,
                                                   bool isCollapsed, Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      destinations_(std::move(destinations)),
      selectedIndex_(selectedIndex),
      collapsed_(isCollapsed),
      callbacks_(std::move(callbacks)),
      t_(isCollapsed ? 0.0 : 1.0),
      expandedMode_(t_ > 0.72),
      animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("desktopSidebar"));
  setAttribute(Qt::WA_StyledBackground, false);
  for (size_t i = 0; i < destinations_.size(); ++i)
    if (destinations_[i].isGroup())
      expandedGroups_[static_cast<int>(i)] = destinationHoldsPage(destinations_[i], static_cast<int>(i), selectedIndex_);

  // Header: the window's drag area and the collapse button.
  header_ = new QWidget;
  header_->setFixedHeight(44);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(8, 0, 8, 0);
  headerRow->addWidget(new DragArea, 1);
  KestrunIconButton::Options collapseOptions;
  collapseOptions.tooltip = QStringLiteral("Collapse sidebar");
  collapseButton_ = new KestrunIconButton(nav_glyph::panelCollapse, [this] {
    if (callbacks_.onToggleCollapse) callbacks_.onToggleCollapse();
  }, collapseOptions);
  collapseButton_->setObjectName(QStringLiteral("sidebarCollapseButton"));
  collapseOpacity_ = new QGraphicsOpacityEffect(collapseButton_);
  collapseButton_->setGraphicsEffect(collapseOpacity_);
  headerRow->addWidget(collapseButton_);

  // Footer: Settings, the account, the version.
  auto* footer = new QWidget;
  auto* footerColumn = new QVBoxLayout(footer);
  footerColumn->setContentsMargins(0, 0, 0, 0);
  footerColumn->setSpacing(0);
  settingsLabel_ = new AnimatedSidebarLabel(QStringLiteral("Settings"), labelProgress(t_));
  FSidebarItem::Options settingsOptions;
  settingsOptions.onPress = [this] {
    if (callbacks_.onSettingsTap) callbacks_.onSettingsTap();
  };
  auto* settings = new FSidebarItem(nav_glyph::settings, settingsLabel_, settingsOptions);
  settings->setObjectName(QStringLiteral("desktop_nav_settings_button"));
  settings->setCursor(Qt::PointingHandCursor);
  settingsItem_ = settings;
  // Settings opens the settings; an absent settings view leaves the item out.
  settings->setVisible(static_cast<bool>(navigationRegistry().openers.showSettingsNavigation));
  footerColumn->addWidget(new FSidebarGroup({settings}));
  account_ = new QWidget;
  account_->setFixedHeight(static_cast<int>(KestrunButtonMetrics::forDeviceClass(DeviceClass::desktop).height + 36));
  footerColumn->addWidget(account_);
  // The app's package information, as the platform reports it.
  auto* versionLabel = new ThemedLabel(QStringLiteral("v") + QString::fromStdString(packageInfo().version), [] {
    return appTheme().text.labelSmall.withSize(10).withWeight(400).withColor(0xFF8E8E93);
  });
  versionLabel->setAlignment(Qt::AlignCenter);
  version_ = versionLabel;
  version_->setObjectName(QStringLiteral("sidebarVersion"));
  version_->setFixedHeight(18);
  versionOpacity_ = new QGraphicsOpacityEffect(version_);
  version_->setGraphicsEffect(versionOpacity_);
  footerColumn->addWidget(version_);

  sidebar_ = new FSidebar(buildStyle(), header_, {}, footer, lerp(kCollapsedWidth, kExpandedWidth, t_));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 1, 0);  // the right border
  layout->addWidget(sidebar_);

  animation_->setDuration(kAnimationMs);
  animation_->setEasingCurve(QEasingCurve::Linear);
  // Setting the start or end value of a stopped animation reports a value too: only a running one moves t.
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (animation_->state() == QAbstractAnimation::Running) applyProgress(v.toDouble());
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] { applyProgress(collapsed_ ? 0.0 : 1.0); });

  if (auto auth = ServiceContainer::instance().tryFind<AuthNotifier>()) {
    auth_ = auth;
    connect(auth.get(), &AuthNotifier::changed, this, &DesktopSidebarNavigation::rebuildAccount, Qt::QueuedConnection);
  }
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    rebuildItems();
    rebuildAccount();
    sidebar_->setSidebarStyle(buildStyle());
    update();
  });
  rebuildItems();
  rebuildAccount();
  applyProgress(t_);
}

DesktopSidebarNavigation::~DesktopSidebarNavigation() {
  if (popup_) delete popup_.data();
}

int DesktopSidebarNavigation::pageOf(int position, std::optional<int> subIndex) const {
  return destinationPage(destinations_[static_cast<size_t>(position)].label, position, subIndex);
}

FSidebarItem* DesktopSidebarNavigation::item(int position) const {
  if (position < 0 || position >= static_cast<int>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(position)];
}

QWidget* DesktopSidebarNavigation::collapseButton() const { return collapseButton_; }

FSidebarStylePtr DesktopSidebarNavigation::buildStyle() const {
  const AppTheme& theme = appTheme();
  const double t = t_;
  auto style = std::make_shared<FSidebarStyle>();
  FSidebarGroupStyle group = FSidebarGroupStyle::fromTheme(theme);
  const double side = lerp(4, 16, t);
  group.padding = QMarginsF(side, 0, side, 0);
  group.childrenPadding = QMarginsF(0, 0, 0, 0);
  FSidebarItemStyle& item = group.itemStyle;
  item.padding = QMarginsF(lerp(14, 12, t), lerp(6, 8, t), lerp(14, 12, t), lerp(6, 8, t));
  item.iconSpacing = lerp(0, 12, t);
  item.collapsibleIconSpacing = lerp(0, 8, t);
  item.childrenPadding = QMarginsF(lerp(0, 16, t), 0, 0, 0);
  item.borderRadius = 6;
  item.expandDurationMs = 200;
  const QColor primary = argb(theme.scheme.primary);
  const QColor onSurface = argb(theme.scheme.onSurface);
  const QColor icon = theme.iconColor ? argb(theme.iconColor) : withOpacity(onSurface, 0.7);
  item.backgroundColor = [primary](FSidebarStates s) {
    if (s.selected) return withOpacity(primary, 0.10);
    if (s.hovered) return withOpacity(primary, 0.05);
    return QColor(Qt::transparent);
  };
  item.iconColor = [primary, icon](FSidebarStates s) { return s.selected ? primary : icon; };
  item.collapsibleIconColor = [primary, onSurface](FSidebarStates s) {
    return s.selected ? primary : withOpacity(onSurface, 0.7);
  };
  const TextStyle body = theme.text.bodyMedium;
  const Argb primaryArgb = theme.scheme.primary, onSurfaceArgb = theme.scheme.onSurface;
  item.textStyle = [body, primaryArgb, onSurfaceArgb](FSidebarStates s) {
    return s.selected ? body.withColor(primaryArgb).withWeight(500) : body.withColor(onSurfaceArgb).withWeight(400);
  };
  style->groupStyle = group;
  style->headerPadding = QMarginsF(0, 0, 0, 0);
  style->contentPadding = QMarginsF(0, 12, 0, 12);
  style->footerPadding = QMarginsF(0, 0, 0, 16);
  return style;
}

void DesktopSidebarNavigation::rebuildItems() {
  items_.clear();
  labels_.clear();
  QList<QWidget*> rows;
  const double progress = labelProgress(t_);
  for (size_t idx = 0; idx < destinations_.size(); ++idx) {
    const int i = static_cast<int>(idx);
    const KestrunDestination& d = destinations_[idx];
    auto* label = new AnimatedSidebarLabel(d.label, progress);
    labels_.push_back(label);
    FSidebarItem::Options o;
    o.onHoverChange = [this, i](bool entered) { itemHoverChanged(i, entered); };
    if (!d.isGroup()) {
      const int page = pageOf(i);
      o.selected = page == selectedIndex_;
      o.onPress = [this, page] {
        if (callbacks_.onDestinationSelected) callbacks_.onDestinationSelected(page);
      };
    } else {
      o.selected = !expandedMode_ && destinationHoldsPage(d, i, selectedIndex_);
      if (expandedMode_) {
        o.initiallyExpanded = expandedGroups_[i];
        for (size_t k = 0; k < d.children.size(); ++k) {
          const int page = pageOf(i, static_cast<int>(k));
          auto* childLabel = new AnimatedSidebarLabel(d.children[k].label, progress);
          labels_.push_back(childLabel);
          FSidebarItem::Options child;
          child.selected = page == selectedIndex_;
          child.onPress = [this, page] {
            if (callbacks_.onDestinationSelected) callbacks_.onDestinationSelected(page);
          };
          auto* row = new FSidebarItem(d.children[k].icon, childLabel, child);
          row->setCursor(Qt::PointingHandCursor);
          o.children.push_back(row);
        }
        o.onPress = [this, i] { expandedGroups_[i] = !expandedGroups_[i]; };
      }
    }
    auto* item = new FSidebarItem(d.icon, label, o);
    item->setObjectName(QStringLiteral("sidebarItem_") + d.label);
    item->setCursor(Qt::PointingHandCursor);
    items_.push_back(item);
    rows.push_back(item);
  }
  sidebar_->setChildren({new FSidebarGroup(rows)});
}

void DesktopSidebarNavigation::rebuildAccount() {
  for (QWidget* old : {collapsedAccount_, expandedAccount_})
    if (old) {
      old->hide();
      old->deleteLater();
    }
  const std::optional<AuthUser> user = auth_ ? auth_->currentUser() : std::nullopt;
  const QColor red = getRed(this), green = getGreen(this);
  const QColor color = user ? green : red;

  KestrunIconButton::Options iconOptions;
  iconOptions.size = 20;
  iconOptions.color = color;
  iconOptions.tooltip = user ? QStringLiteral("Signed in as ") +
                                   QString::fromStdString(user->email && !user->email->empty() ? *user->email : std::string("user"))
                             : QStringLiteral("Not signed in");
  auto* collapsed = new KestrunIconButton(nav_glyph::user, [this] {
    if (callbacks_.onToggleCollapse) callbacks_.onToggleCollapse();
  }, iconOptions);
  collapsed->setObjectName(QStringLiteral("sidebarCollapsedAccount"));
  collapsed->setParent(account_);
  collapsedAccountOpacity_ = new QGraphicsOpacityEffect(collapsed);
  collapsed->setGraphicsEffect(collapsedAccountOpacity_);
  collapsedAccount_ = collapsed;

  auto* expanded = new QWidget(account_);
  expanded->setObjectName(QStringLiteral("sidebarExpandedAccount"));
  auto* column = new QVBoxLayout(expanded);
  column->setContentsMargins(16, 4, 16, 4);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addStretch(user ? 0 : 1);
  row->addWidget(new GlyphLabel(nav_glyph::user, 16, color));
  auto* text = new ThemedLabel(
      user ? QString::fromStdString(user->email && !user->email->empty() ? *user->email : std::string("Signed in"))
           : QStringLiteral("Not signed in"),
      [color] { return appTheme().text.bodySmall.withWeight(500).withColor(color.rgba()); });
  text->setElide(static_cast<bool>(user));  // an address is cut to the panel; "Not signed in" keeps its width
  row->addWidget(text, user ? 1 : 0);
  row->addStretch(user ? 0 : 1);
  column->addLayout(row);
  if (user) {
    auto* signOut = new KestrunOutlinedIconButton(nav_glyph::logOut, QStringLiteral("Sign out"), [] {
      if (const auto& out = navigationRegistry().account.signOut) out();
    });
    signOut->setObjectName(QStringLiteral("desktop_nav_sign_out_button"));
    signOut->setShrinkWrap(false);
    column->addWidget(signOut);
  } else if (navigationRegistry().openers.showLoginView) {
    QPointer<DesktopSidebarNavigation> self(this);
    auto* signIn = new KestrunButton(QStringLiteral("Sign in"), [self] {
      if (const auto& open = navigationRegistry().openers.showLoginView; self && open) open(self);
    });
    signIn->setObjectName(QStringLiteral("desktop_nav_sign_in_button"));
    signIn->setShrinkWrap(false);
    column->addWidget(signIn);
  }
  expandedAccountOpacity_ = new QGraphicsOpacityEffect(expanded);
  expanded->setGraphicsEffect(expandedAccountOpacity_);
  expandedAccount_ = expanded;
  collapsed->show();
  expanded->show();
  applyProgress(t_);
}

void DesktopSidebarNavigation::applyProgress(double t) {
  t_ = clamp01(t);
  const bool mode = t_ > 0.72;
  if (mode != expandedMode_) {
    expandedMode_ = mode;
    rebuildItems();
  }
  const double width = lerp(kCollapsedWidth, kExpandedWidth, t_);
  sidebar_->setSidebarWidth(width);
  setFixedWidth(static_cast<int>(std::lround(width)) + 1);
  sidebar_->setSidebarStyle(buildStyle());
  const double progress = labelProgress(t_);
  for (AnimatedSidebarLabel* label : labels_) label->setProgress(progress);
  if (settingsLabel_) settingsLabel_->setProgress(progress);

  collapseButton_->setVisible(t_ > 0.35);
  collapseOpacity_->setOpacity(eased(QEasingCurve::InOutQuad, (t_ - 0.35) / 0.65));
  versionOpacity_->setOpacity(eased(QEasingCurve::OutQuad, t_));

  if (collapsedAccount_ && expandedAccount_) {
    const double collapsedOpacity = eased(QEasingCurve::OutQuad, 1 - t_ / 0.45);
    const double expandedOpacity = eased(QEasingCurve::OutCubic, (t_ - 0.62) / 0.38);
    collapsedAccountOpacity_->setOpacity(collapsedOpacity);
    collapsedAccount_->setAttribute(Qt::WA_TransparentForMouseEvents, collapsedOpacity <= 0);
    collapsedAccount_->setVisible(collapsedOpacity > 0);
    expandedAccountOpacity_->setOpacity(expandedOpacity);
    expandedAccount_->setVisible(expandedOpacity > 0);
    // Both forms sit at the bottom centre; the expanded one is revealed from the left as it grows.
    const QSize area = account_->size().isEmpty() ? QSize(static_cast<int>(width), account_->height()) : account_->size();
    const QSize c = collapsedAccount_->sizeHint();
    collapsedAccount_->setGeometry((static_cast<int>(width) - c.width()) / 2, area.height() - c.height() - 8, c.width(),
                                   c.height());
    const int expandedHeight = std::min(area.height(), expandedAccount_->sizeHint().height());
    expandedAccount_->setGeometry(0, area.height() - expandedHeight, static_cast<int>(kExpandedWidth), expandedHeight);
  }
  setCursor(collapsed_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void DesktopSidebarNavigation::setSelectedIndex(int index) {
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  rebuildItems();
}

void DesktopSidebarNavigation::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  const bool expanding = collapsed_ && !collapsed;
  collapsed_ = collapsed;
  animation_->stop();
  animation_->setStartValue(t_);
  animation_->setEndValue(collapsed ? 0.0 : 1.0);
  animation_->setDuration(shouldReduceMotion(this) ? 0 : static_cast<int>(std::lround(
                                                            kAnimationMs * std::abs((collapsed ? 0.0 : 1.0) - t_))));
  if (expanding) {
    removePopup();
    popupIndex_.reset();
  }
  if (animation_->duration() == 0) applyProgress(collapsed ? 0.0 : 1.0);
  else animation_->start();
}

void DesktopSidebarNavigation::finishAnimation() {
  if (animation_->state() == QAbstractAnimation::Running) {
    animation_->stop();
    applyProgress(collapsed_ ? 0.0 : 1.0);
  }
}

void DesktopSidebarNavigation::itemHoverChanged(int position, bool entered) {
  const KestrunDestination& d = destinations_[static_cast<size_t>(position)];
  if (!d.isGroup()) {
    if (entered) {
      removePopup();
      popupIndex_.reset();
    }
    return;
  }
  if (expandedMode_) {
    if (!entered) {
      removePopup();
      popupIndex_.reset();
    }
    return;
  }
  if (entered) {
    hoveringItem_ = true;
    showSubNavigationPopup(position);
    return;
  }
  hoveringItem_ = false;
  callAfter(std::chrono::milliseconds(100), this, [this, position] {
    if (popupIndex_ != position) removePopup();
  });
}

void DesktopSidebarNavigation::showSubNavigationPopup(int position) {
  if (expandedMode_ || (popupIndex_ == position && popup_)) return;
  popupIndex_ = position;
  removePopup();
  FSidebarItem* anchor = item(position);
  if (!anchor || !window()) return;
  const QPoint topLeft = anchor->mapTo(window(), QPoint(anchor->width() + 8, 0));
  QPointer<DesktopSidebarNavigation> self(this);
  popup_ = new SubNavigationPopup(
      destinations_[static_cast<size_t>(position)], position, selectedIndex_,
      [self](int page) {
        if (!self) return;
        if (self->callbacks_.onDestinationSelected) self->callbacks_.onDestinationSelected(page);
        self->removePopup();  // the popup index stays
      },
      topLeft, [self] { return self && self->hoveringItem_; },
      [self] {
        if (!self) return;
        self->popupIndex_.reset();
        self->removePopup();
      },
      window());
}

void DesktopSidebarNavigation::removePopup() {
  if (!popup_) return;
  popup_->hide();
  popup_->deleteLater();
  popup_ = nullptr;
}

void DesktopSidebarNavigation::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.fillRect(rect(), argb(t.isDark() ? 0xFF111113 : 0xFFF5F5F7));
  p.fillRect(QRect(width() - 1, 0, 1, height()), withOpacity(argb(t.scheme.outline), 0.12));
}

void DesktopSidebarNavigation::mouseReleaseEvent(QMouseEvent* e) {
  // Collapsed, a click that no item takes expands the sidebar.
  if (collapsed_ && e->button() == Qt::LeftButton && callbacks_.onToggleCollapse) callbacks_.onToggleCollapse();
}

}  // namespace kestrun
