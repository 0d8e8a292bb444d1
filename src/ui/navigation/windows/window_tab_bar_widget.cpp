#include "ui/navigation/windows/window_tab_bar_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

constexpr int kBarHeight = 28;
constexpr int kMinTabWidth = 100;
constexpr int kMaxTabWidth = 220;
constexpr int kTabPadding = 12;

QColor outlineLine() { return withOpacity(argb(appTheme().scheme.outline), 0.12); }

// The row scrolls sideways under a plain wheel too.
class TabRowScroll : public QScrollArea {
 protected:
  void wheelEvent(QWheelEvent* e) override {
    const QPoint delta = e->angleDelta();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
    e->accept();
  }
};

}  // namespace

WindowTabButton::WindowTabButton(const QString& id, const QString& title, WindowTabLook look, QWidget* parent)
    : QAbstractButton(parent), id_(id), look_(look) {
  setText(title);
  setToolTip(QString::fromLatin1(windowTabTooltip(look)));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QFont WindowTabButton::tabFont() const {
  return appTheme().text.labelSmall.withWeight(textWeight()).withSize(11.5).font();
}

QColor WindowTabButton::textColor() const {
  const KitTheme& k = kitTheme();
  switch (look_) {
    case WindowTabLook::top: return argb(k.foreground);
    case WindowTabLook::visible:
    case WindowTabLook::hiddenMarked: return withOpacity(argb(k.foreground), 0.8);
    case WindowTabLook::hidden: return argb(k.mutedForeground);
  }
  return argb(k.foreground);
}

int WindowTabButton::textWeight() const { return look_ == WindowTabLook::top ? 500 : 400; }

QSize WindowTabButton::sizeHint() const {
  // Fractional font sizes: round the text's width up, so that a title that fits is never elided.
  const int wanted =
      static_cast<int>(std::ceil(QFontMetricsF(tabFont()).horizontalAdvance(text()))) + 2 * kTabPadding + 1 + 1;
  return {std::clamp(wanted, kMinTabWidth, kMaxTabWidth), kBarHeight - 1};
}

void WindowTabButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (look_ == WindowTabLook::top) p.fillRect(rect(), argb(appTheme().scaffoldBackground));
  if (hovered_) p.fillRect(rect(), withOpacity(argb(appTheme().scheme.primary), 0.05));
  p.fillRect(QRect(width() - 1, 0, 1, height()), outlineLine());
  const QFont f = tabFont();
  p.setFont(f);
  p.setPen(textColor());
  const QRect textRect = rect().adjusted(kTabPadding, 0, -kTabPadding - 1, 0);
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void WindowTabButton::enterEvent(QEnterEvent* e) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(e);
}

void WindowTabButton::leaveEvent(QEvent* e) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}

WindowTabBarWidget::WindowTabBarWidget(QWidget* parent)
    : WindowTabBarWidget(KestrunWindowManagerController::ensureRegistered(), parent) {}

WindowTabBarWidget::WindowTabBarWidget(std::shared_ptr<KestrunWindowManagerController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller.get()), scroll_(new TabRowScroll), row_(new QWidget) {
  setObjectName(QStringLiteral("windowTabBar"));
  setFixedHeight(kBarHeight);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 1);  // the bottom border
  scroll_->setParent(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  row_->setAutoFillBackground(false);
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(0);
  rowLayout_->addStretch(1);
  scroll_->setWidget(row_);
  outer->addWidget(scroll_);
  if (controller_) connect(controller_, &KestrunWindowManagerController::changed, this, &WindowTabBarWidget::rebuild);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &WindowTabBarWidget::rebuild);
  rebuild();
}

QList<WindowTabButton*> WindowTabBarWidget::tabButtons() const {
  QList<WindowTabButton*> out;
  for (int i = 0; i < rowLayout_->count(); ++i)
    if (auto* tab = qobject_cast<WindowTabButton*>(rowLayout_->itemAt(i)->widget())) out.push_back(tab);
  return out;
}

void WindowTabBarWidget::rebuild() {
  // Old tabs go once the current event is done: one of them may be the tab being clicked.
  for (WindowTabButton* tab : tabButtons()) {
    rowLayout_->removeWidget(tab);
    tab->hide();
    tab->deleteLater();
  }
  mobile_ = isAppMobileSize(this);
  const bool show = controller_ && !mobile_ && controller_->hasTabs();
  setVisible(show);
  if (!show) return;
  const auto& activeId = controller_->activeTabId();
  int at = 0;
  for (const WindowTab& tab : controller_->tabs()) {
    auto* button = new WindowTabButton(tab.id, tab.title, windowTabLook(tab, activeId), row_);
    QPointer<KestrunWindowManagerController> controller = controller_;
    connect(button, &QAbstractButton::clicked, this, [controller, id = tab.id] {
      if (controller) controller->restoreTab(id);
    });
    rowLayout_->insertWidget(at++, button);
  }
}

void WindowTabBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), argb(appTheme().scheme.surfaceContainerLow));
  p.fillRect(QRect(0, height() - 1, width(), 1), outlineLine());
}

bool WindowTabBarWidget::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) watchWindow();
  return QWidget::event(event);
}

void WindowTabBarWidget::watchWindow() {
  // A hidden bar gets no resize events of its own: the window's tell when it crosses 850.
  QWidget* w = window();
  if (w == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = w;
  if (w && w != this) w->installEventFilter(this);
  rebuild();
}

bool WindowTabBarWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize && isAppMobileSize(this) != mobile_) rebuild();
  return false;
}

}  // namespace kestrun
