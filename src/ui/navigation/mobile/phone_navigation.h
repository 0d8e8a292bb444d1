#pragma once
// The phone-size controls of the main navigation: the bottom tab bar, the strip of dashboard pills on the
// home page, the add sheet of the add button, the push of a new agent chat, the expanding speed dial and the
// pass-through wrapper that stands for the edge-swipe back gesture. Their animations take no time while
// reduced motion is asked for.
#include <QAbstractButton>
#include <QFuture>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/navigation/main_navigation_controller.h"

class QHBoxLayout;
class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace kestrun {

class AbstractHomePageController;

// A bottom bar 60 pixels tall with one icon per destination (labels are accessible names only).
class IOSTabBar : public QWidget {
  Q_OBJECT
 public:
  IOSTabBar(std::vector<KestrunDestination> destinations, int selectedIndex, std::function<void(int)> onSelected,
            QWidget* parent = nullptr);
  void setDestinations(std::vector<KestrunDestination> destinations);
  void setSelectedIndex(int index);
  int selectedIndex() const { return selected_; }
  int count() const { return static_cast<int>(destinations_.size()); }
  QRect tabRect(int index) const;
  // What a tap on a tab does.
  void tap(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::vector<KestrunDestination> destinations_;
  int selected_;
  std::function<void(int)> onSelected_;
};

// One dashboard's pill: the name over a 2-pixel bar, full colour when active.
class DashboardPill : public QAbstractButton {
  Q_OBJECT
 public:
  DashboardPill(const QString& name, bool active, QWidget* parent = nullptr);
  bool isActive() const { return active_; }
  void setActive(bool active);
  QSize sizeHint() const override;

 signals:
  void longPressed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool active_;
  double activeness_;
  QVariantAnimation* fade_;
  QTimer* longPress_;
  bool longPressFired_ = false;
};

// The home page's dashboards as a strip of pills, 48 pixels tall; a tap switches the dashboard, a long press
// asks for the pill's menu with its rectangle in window coordinates.
class DashboardTabStrip : public QWidget {
  Q_OBJECT
 public:
  using LongPress = std::function<void(QWidget* context, const std::string& name, const QRectF& rect)>;
  DashboardTabStrip(std::shared_ptr<AbstractHomePageController> controller, LongPress onPillLongPress,
                    QWidget* parent = nullptr);

  QList<DashboardPill*> pills() const;
  int keyCount() const { return static_cast<int>(pills_.size()); }
  std::optional<std::string> rememberedName() const { return rememberedName_; }
  int scrollOffset() const;
  QScrollArea* scrollArea() const { return scroll_; }
  // The pill's bounds in window coordinates; none when it has none.
  std::optional<QRectF> pillRect(int index) const;
  void longPress(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuild();
  void centre(int index, const std::string& name);

  std::shared_ptr<AbstractHomePageController> controller_;
  LongPress onPillLongPress_;
  QScrollArea* scroll_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  std::vector<QPointer<DashboardPill>> pills_;
  std::optional<std::string> rememberedName_;
  std::optional<int> rememberedIndex_;
  QVariantAnimation* scrollAnimation_;
};

// The add sheet: "Add widget", "Add dashboard" and, with `showNewChat`, a highlighted "New Kestrun AI chat".
// A tap closes the sheet, then calls the action with `context`; an empty action is not offered. Completes when
// the sheet has closed.
QFuture<void> showMobileAddSheet(QWidget* context, std::function<void(QWidget*)> onAddDashboard,
                                 std::function<void(QWidget*)> onAddWidget, std::function<void(QWidget*)> onNewChat,
                                 bool showNewChat);

// Pushes a page "Kestrun AI" with a new conversation of the shared chat; nothing without a registered chat.
void pushMobileNewKestrunAiChat();

struct SpeedDialItem {
  char32_t icon = 0;
  std::function<void(QWidget*)> onTap;
};

// A 56-pixel add button that fans its items out upwards.
class SpeedDialFab : public QWidget {
  Q_OBJECT
 public:
  explicit SpeedDialFab(std::vector<SpeedDialItem> items, QWidget* parent = nullptr);
  bool isOpen() const { return open_; }
  double expansion() const { return progress_; }
  QSize sizeHint() const override;
  void toggle();
  // What a tap on item i does: closes the dial, then runs the item 50 ms later.
  void tapItem(int index);
  QRectF mainButtonRect() const;
  QRectF itemRect(int index) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::vector<SpeedDialItem> items_;
  bool open_ = false;
  double progress_ = 0;
  QVariantAnimation* expansion_;
};

// Stands for the edge-swipe back gesture around the page area: here it shows its child unchanged.
class IOSSwipeBackDetector : public QWidget {
  Q_OBJECT
 public:
  explicit IOSSwipeBackDetector(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

}  // namespace kestrun
