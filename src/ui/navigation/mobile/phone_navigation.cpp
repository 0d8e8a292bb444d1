#include "ui/navigation/mobile/phone_navigation.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/features/home/abstract_home_page_controller.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/mobile_navigation_helper.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/delayed_call.h"
#include "ui/shared/utils/widget_helpers.h"

namespace kestrun {
namespace {

int motion(const QWidget* context, int ms) { return shouldReduceMotion(context) ? 0 : ms; }

QColor accent() { return argb(appTheme().isDark() ? 0xFFFECACA : 0xFFC2185B); }
QColor greyChevron() { return argb(appTheme().isDark() ? 0xFF8E8E93 : 0xFF6D6D70); }

// One row of the add sheet.
class AddSheetAction : public QAbstractButton {
 public:
  AddSheetAction(char32_t icon, const QString& label, bool highlighted) : icon_(icon), highlighted_(highlighted) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  bool isHighlighted() const { return highlighted_; }
  QSize sizeHint() const override { return {320, 52}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = highlighted_ ? accent() : argb(t.dividerColor);
    const QColor foreground = highlighted_ ? accent() : argb(t.scheme.onSurface);
    const double width = highlighted_ ? 2 : 1;
    p.setPen(QPen(border, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
    p.drawPixmap(QPointF(16, height() / 2.0 - 9), glyphPixmap(icon_, 18, foreground, devicePixelRatioF()));
    p.setFont(t.text.bodyLarge.withWeight(600).font());
    p.setPen(foreground);
    p.drawText(QRectF(16 + 18 + 12, 0, width - 80, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    const QColor chevron = highlighted_ ? withOpacity(accent(), 0.72) : greyChevron();
    p.drawPixmap(QPointF(this->width() - 16 - 16, height() / 2.0 - 8),
                 glyphPixmap(nav_glyph::chevronRight, 16, chevron, devicePixelRatioF()));
  }

 private:
  char32_t icon_;
  bool highlighted_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------

IOSTabBar::IOSTabBar(std::vector<KestrunDestination> destinations, int selectedIndex,
                     std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), destinations_(std::move(destinations)), selected_(selectedIndex), onSelected_(std::move(onSelected)) {
  setObjectName(QStringLiteral("iosTabBar"));
  setFixedHeight(60);
  setCursor(Qt::PointingHandCursor);
}

void IOSTabBar::setDestinations(std::vector<KestrunDestination> destinations) {
  destinations_ = std::move(destinations);
  update();
}

void IOSTabBar::setSelectedIndex(int index) {
  selected_ = index;
  update();
}

QRect IOSTabBar::tabRect(int index) const {
  if (destinations_.empty()) return {};
  const int w = width() / count();
  return {index * w, 0, w, height()};
}

void IOSTabBar::tap(int index) {
  if (index < 0 || index >= count()) return;
  if (onSelected_) onSelected_(index);
}

void IOSTabBar::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.fillRect(rect(), argb(t.scaffoldBackground));
  p.fillRect(QRect(0, 0, width(), 1), withOpacity(argb(t.scheme.outline), 0.15));
  for (int i = 0; i < count(); ++i) {
    const auto& d = destinations_[static_cast<size_t>(i)];
    const bool selected = i == selected_;
    const double size = selected ? 20 : 16;
    const QColor color = selected ? argb(t.scheme.primary) : withOpacity(argb(t.scheme.onSurface), 0.6);
    const QRectF cell = tabRect(i);
    p.drawPixmap(QPointF(cell.center().x() - size / 2, cell.center().y() - size / 2),
                 glyphPixmap(selected ? d.selectedIcon : d.icon, size, color, devicePixelRatioF()));
  }
}

void IOSTabBar::mouseReleaseEvent(QMouseEvent* e) {
  for (int i = 0; i < count(); ++i)
    if (tabRect(i).contains(e->position().toPoint())) tap(i);
}

// ---------------------------------------------------------------------------------------------------------

DashboardPill::DashboardPill(const QString& name, bool active, QWidget* parent)
    : QAbstractButton(parent), active_(active), activeness_(active ? 1 : 0), fade_(new QVariantAnimation(this)),
      longPress_(new QTimer(this)) {
  setText(name);
  setAccessibleName(name);
  setCheckable(false);
  setCursor(Qt::PointingHandCursor);
  fade_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    activeness_ = v.toDouble();
    update();
  });
  longPress_->setSingleShot(true);
  longPress_->setInterval(500);
  connect(longPress_, &QTimer::timeout, this, [this] {
    longPressFired_ = true;
    emit longPressed();
  });
}

void DashboardPill::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  fade_->stop();
  fade_->setDuration(motion(this, 180));
  fade_->setStartValue(activeness_);
  fade_->setEndValue(active ? 1.0 : 0.0);
  if (fade_->duration() == 0) {
    activeness_ = active ? 1 : 0;
    update();
  } else {
    fade_->start();
  }
}

QSize DashboardPill::sizeHint() const {
  const QFontMetricsF fm(appTheme().text.bodyLarge.withSize(15).withWeight(600).font());
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(text()))), 44};
}

void DashboardPill::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor onSurface = argb(t.scheme.onSurface);
  QFont font = t.text.bodyLarge.withSize(15).withWeight(activeness_ > 0.5 ? 600 : 500).font();
  p.setFont(font);
  p.setPen(withOpacity(onSurface, 0.6 + 0.4 * activeness_));
  const double textBottom = height() - 2 - 10;
  p.drawText(QRectF(0, 0, width(), textBottom), Qt::AlignHCenter | Qt::AlignBottom, text());
  p.fillRect(QRectF(0, height() - 2, width(), 2), withOpacity(onSurface, activeness_));
}

void DashboardPill::mousePressEvent(QMouseEvent* e) {
  longPressFired_ = false;
  longPress_->start();
  QAbstractButton::mousePressEvent(e);
}

void DashboardPill::mouseReleaseEvent(QMouseEvent* e) {
  longPress_->stop();
  if (longPressFired_) {
    setDown(false);
    e->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------------------------------------------------

DashboardTabStrip::DashboardTabStrip(std::shared_ptr<AbstractHomePageController> controller, LongPress onPillLongPress,
                                     QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      onPillLongPress_(std::move(onPillLongPress)),
      scroll_(new QScrollArea(this)),
      row_(new QWidget),
      scrollAnimation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("dashboardTabStrip"));
  setFixedHeight(48);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 1);
  setUpSidewaysStrip(scroll_, row_);
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(16, 0, 16, 0);
  rowLayout_->setSpacing(22);
  rowLayout_->addStretch(1);
  scroll_->setWidget(row_);
  l->addWidget(scroll_);
  scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { scroll_->horizontalScrollBar()->setValue(v.toInt()); });
  if (controller_) connect(controller_.get(), &AbstractHomePageController::changed, this, &DashboardTabStrip::rebuild);
  rebuild();
}

QList<DashboardPill*> DashboardTabStrip::pills() const {
  QList<DashboardPill*> out;
  for (const auto& p : pills_)
    if (p) out.push_back(p);
  return out;
}

int DashboardTabStrip::scrollOffset() const { return scroll_->horizontalScrollBar()->value(); }

std::optional<QRectF> DashboardTabStrip::pillRect(int index) const {
  if (index < 0 || index >= keyCount() || !pills_[static_cast<size_t>(index)] || !window()) return std::nullopt;
  const DashboardPill* pill = pills_[static_cast<size_t>(index)];
  return QRectF(pill->mapTo(window(), QPoint(0, 0)), QSizeF(pill->size()));
}

void DashboardTabStrip::longPress(int index) {
  if (!controller_ || index < 0 || index >= keyCount()) return;
  const auto names = controller_->dashboardNames();
  const auto rect = pillRect(index);
  if (!rect || index >= static_cast<int>(names.size())) return;
  if (onPillLongPress_) onPillLongPress_(this, names[static_cast<size_t>(index)], *rect);
}

void DashboardTabStrip::rebuild() {
  const std::vector<std::string> names = controller_ ? controller_->dashboardNames() : std::vector<std::string>{};
  const std::optional<std::string> current = controller_ ? controller_->currentDashboardName() : std::nullopt;
  // One pill per name: pills of positions beyond the names go.
  while (static_cast<int>(pills_.size()) > static_cast<int>(names.size())) {
    if (pills_.back()) {
      pills_.back()->hide();
      pills_.back()->deleteLater();
    }
    pills_.pop_back();
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const QString name = QString::fromStdString(names[i]);
    const bool active = current && *current == names[i];
    if (i < pills_.size() && pills_[i]) {
      pills_[i]->setText(name);
      pills_[i]->setAccessibleName(name);
      pills_[i]->setActive(active);
      pills_[i]->updateGeometry();
      continue;
    }
    auto* pill = new DashboardPill(name, active);
    const int position = static_cast<int>(i);
    connect(pill, &QAbstractButton::clicked, this, [this, position] {
      if (!controller_) return;
      const auto all = controller_->dashboardNames();
      if (position < static_cast<int>(all.size())) controller_->switchToDashboard(all[static_cast<size_t>(position)]);
    });
    connect(pill, &DashboardPill::longPressed, this, [this, position] { longPress(position); });
    rowLayout_->insertWidget(static_cast<int>(i), pill, 0, Qt::AlignBottom);
    pills_.emplace_back(pill);
  }
  if (!current) return;
  const auto it = std::find(names.begin(), names.end(), *current);
  if (it == names.end()) return;  // a current name not in the list changes nothing
  const int index = static_cast<int>(it - names.begin());
  if (rememberedName_ == *current && rememberedIndex_ == index) return;
  rememberedName_ = *current;
  rememberedIndex_ = index;
  const std::string name = *current;
  QPointer<DashboardTabStrip> self(this);
  // After the frame: the pills have their places then.
  QTimer::singleShot(0, this, [self, index, name] {
    if (self) self->centre(index, name);
  });
}

void DashboardTabStrip::centre(int index, const std::string& name) {
  if (rememberedName_ != name || rememberedIndex_ != index) return;
  if (index >= keyCount() || !pills_[static_cast<size_t>(index)]) return;
  row_->layout()->activate();
  const DashboardPill* pill = pills_[static_cast<size_t>(index)];
  QScrollBar* bar = scroll_->horizontalScrollBar();
  const int target = std::clamp(pill->geometry().center().x() - scroll_->viewport()->width() / 2, 0, bar->maximum());
  scrollAnimation_->stop();
  const int duration = motion(this, 250);
  if (duration == 0) {
    bar->setValue(target);
    return;
  }
  scrollAnimation_->setDuration(duration);
  scrollAnimation_->setStartValue(bar->value());
  scrollAnimation_->setEndValue(target);
  scrollAnimation_->start();
}

void DashboardTabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(argb(appTheme().scheme.outline), 0.15));
}

// ---------------------------------------------------------------------------------------------------------

QFuture<void> showMobileAddSheet(QWidget* context, std::function<void(QWidget*)> onAddDashboard,
                                 std::function<void(QWidget*)> onAddWidget, std::function<void(QWidget*)> onNewChat,
                                 bool showNewChat) {
  auto* overlay = new ModalOverlay(context, QColor(0, 0, 0, 128), true);
  const bool dark = appTheme().isDark();
  auto* card = new SurfaceFrame;
  card->setObjectName(QStringLiteral("mobileAddSheet"));
  card->setSurfaceStyle({argb(dark ? 0xFF1C1C1E : 0xFFF5F5F5), Qt::transparent, 0, 16, true});
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 8, 16, 24);
  column->setSpacing(10);
  auto* handle = new SurfaceFrame;
  handle->setFixedSize(36, 5);
  handle->setSurfaceStyle({argb(dark ? 0xFF8E8E93 : 0xFF6D6D70), Qt::transparent, 0, 2.5});
  column->addWidget(handle, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  QPointer<QWidget> ctx(context);
  QPointer<ModalOverlay> guard(overlay);
  auto action = [&](char32_t icon, const QString& label, bool highlighted, std::function<void(QWidget*)> run) {
    if (!run) return;  // nothing to offer without it
    auto* row = new AddSheetAction(icon, label, highlighted);
    QObject::connect(row, &QAbstractButton::clicked, row, [guard, ctx, run] {
      if (guard) guard->finish(std::nullopt);
      if (ctx && run) run(ctx);
    });
    column->addWidget(row);
  };
  action(nav_glyph::addWidget, QStringLiteral("Add widget"), false, onAddWidget);
  action(nav_glyph::dashboard, QStringLiteral("Add dashboard"), false, onAddDashboard);
  if (showNewChat)
    action(nav_glyph::newChat,
           isFinnish(context) ? QStringLiteral("Uusi Kestrun AI -keskustelu") : QStringLiteral("New Kestrun AI chat"), true,
           onNewChat);
  overlay->setPanel(card, ModalOverlay::Placement::bottom, 600);
  return overlay->future().then([](std::optional<int>) {});
}

void pushMobileNewKestrunAiChat() {
  const ViewOpeners& openers = navigationRegistry().openers;
  if (!openers.agentChat) return;
  AgentChatOptions options;
  options.startNewConversation = true;
  MobilePageOptions page;
  page.useKestrunAiHeader = true;
  if (openers.agentChatAppBarActions)
    page.actions.actionsBuilder = [](QWidget* context) -> std::optional<QList<QWidget*>> {
      if (const auto& build = navigationRegistry().openers.agentChatAppBarActions) return build(context, true);
      return std::nullopt;
    };
  (void)MobileNavigationHelper::push(openers.agentChat(options), QStringLiteral("Kestrun AI"), page);
}

// ---------------------------------------------------------------------------------------------------------

SpeedDialFab::SpeedDialFab(std::vector<SpeedDialItem> items, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), expansion_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("speedDialFab"));
  setFixedSize(sizeHint());
  expansion_->setStartValue(0.0);
  expansion_->setEndValue(1.0);
  expansion_->setEasingCurve(QEasingCurve::OutCubic);
  connect(expansion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progress_ = std::clamp(v.toDouble(), 0.0, 1.0);
    update();
  });
}

QSize SpeedDialFab::sizeHint() const { return {200, static_cast<int>(items_.size()) * 48 + 200}; }

QRectF SpeedDialFab::mainButtonRect() const { return {width() - 56.0, height() - 56.0, 56, 56}; }

QRectF SpeedDialFab::itemRect(int index) const {
  const QRectF main = mainButtonRect();
  const double lift = (72 + 56.0 * index) * progress_;
  return {main.center().x() - 20, main.center().y() - 20 - lift, 40, 40};
}

void SpeedDialFab::toggle() {
  open_ = !open_;
  expansion_->stop();
  expansion_->setDuration(motion(this, 200));
  expansion_->setDirection(open_ ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  if (expansion_->duration() == 0) {
    progress_ = open_ ? 1 : 0;
    update();
    return;
  }
  expansion_->setCurrentTime(static_cast<int>(std::lround(progress_ * expansion_->duration())));
  expansion_->start();
}

void SpeedDialFab::tapItem(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  if (open_) toggle();
  const auto onTap = items_[static_cast<size_t>(index)].onTap;
  QPointer<SpeedDialFab> self(this);
  callAfter(std::chrono::milliseconds(50), this, [self, onTap] {
    if (self && onTap) onTap(self);
  });
}

void SpeedDialFab::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  const bool dark = t.isDark();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = static_cast<int>(items_.size()) - 1; i >= 0 && progress_ > 0; --i) {
    const QRectF r = itemRect(i);
    p.setOpacity(progress_);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(r.translated(0, 1.5));
    p.setBrush(argb(t.scheme.secondaryContainer));
    p.drawEllipse(r);
    const QColor icon = dark ? QColor(Qt::white) : argb(t.scheme.onSecondaryContainer);
    p.drawPixmap(QPointF(r.center().x() - 10, r.center().y() - 10),
                 glyphPixmap(items_[static_cast<size_t>(i)].icon, 20, icon, devicePixelRatioF()));
  }
  p.setOpacity(1);
  const QRectF main = mainButtonRect().adjusted(2, 2, -2, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(main.translated(0, 2));
  p.setBrush(dark ? Qt::white : Qt::black);
  p.drawEllipse(main);
  p.drawPixmap(QPointF(main.center().x() - 12, main.center().y() - 12),
               glyphPixmap(open_ ? nav_glyph::close : nav_glyph::plus, 24, dark ? Qt::black : Qt::white,
                           devicePixelRatioF()));
}

void SpeedDialFab::mouseReleaseEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  if (mainButtonRect().contains(at)) {
    toggle();
    return;
  }
  for (int i = 0; i < static_cast<int>(items_.size()) && progress_ > 0; ++i)
    if (itemRect(i).contains(at)) {
      tapItem(i);
      return;
    }
  e->ignore();
}

// ---------------------------------------------------------------------------------------------------------

IOSSwipeBackDetector::IOSSwipeBackDetector(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(child_);
}

}  // namespace kestrun
