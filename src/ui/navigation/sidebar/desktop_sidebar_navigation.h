#pragma once
// The left column of the desktop layout: the desktop destinations with the selected page marked, and a
// footer with Settings, the account and the app version. It animates in 280 ms between a rail of icons
// (56 px) and a list with labels (250 px). Collapsed, a group opens its sub-destinations in a popup beside
// the rail while the pointer rests on it; expanded, a group unfolds in place. The selection and the collapsed
// flag belong to the main navigation controller and arrive through setSelectedIndex / setCollapsed.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/sidebar/f_sidebar.h"

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

namespace kestrun {

class FSidebar;
class FSidebarItem;
class KestrunIconButton;
class AuthNotifier;

// A label that fades and slides shut with the sidebar: opacity p, clipped to p times its natural width.
class AnimatedSidebarLabel : public QWidget {
  Q_OBJECT
 public:
  AnimatedSidebarLabel(const QString& text, double progress, QWidget* parent = nullptr);
  QString text() const { return text_; }
  double progress() const { return progress_; }
  void setProgress(double progress);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  double progress_;
};

// The floating card of a collapsed group's sub-destinations. It hides itself 800 ms after opening or after the
// pointer left it, unless the pointer is back on it or on the group's item.
class SubNavigationPopup : public QWidget {
  Q_OBJECT
 public:
  SubNavigationPopup(const KestrunDestination& group, int parentIndex, int selectedIndex,
                     std::function<void(int page)> onSelect, QPoint position, std::function<bool()> isHoveringItem,
                     std::function<void()> onDismiss, QWidget* window);

  int rowCount() const { return static_cast<int>(group_.children.size()); }
  QRect rowRect(int row) const;
  int pageOfRow(int row) const;
  bool isAutoHideTimerActive() const;
  // What the 800 ms timer does when it runs out.
  void fireAutoHideTimer();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void startAutoHideTimer();
  int rowAt(QPointF point) const;

  KestrunDestination group_;
  int parentIndex_;
  int selectedIndex_;
  std::function<void(int)> onSelect_;
  std::function<bool()> isHoveringItem_;
  std::function<void()> onDismiss_;
  QTimer* autoHide_;
  QVariantAnimation* intro_;
  double introProgress_ = 0;
  bool hovering_ = false;
  std::optional<int> hoveredRow_;
};

class DesktopSidebarNavigation : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(int page)> onDestinationSelected;
    std::function<void()> onSettingsTap;
    std::function<void()> onToggleCollapse;
  };
  static constexpr double kCollapsedWidth = 56;
  static constexpr double kExpandedWidth = 250;

  DesktopSidebarNavigation(std::vector<KestrunDestination> destinations, int selectedIndex, bool isCollapsed,
                           Callbacks callbacks, QWidget* parent = nullptr);
  ~DesktopSidebarNavigation() override;

  void setSelectedIndex(int index);
  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return collapsed_; }
  // Collapse progress: 0 collapsed, 1 expanded.
  double progress() const { return t_; }
  bool isExpandedMode() const { return t_ > 0.72; }
  // Ends a running collapse or expand animation at once.
  void finishAnimation();

  FSidebarItem* item(int position) const;
  QWidget* settingsItem() const { return settingsItem_; }
  QWidget* collapseButton() const;
  QWidget* versionLabel() const { return version_; }
  QWidget* collapsedAccount() const { return collapsedAccount_; }
  QWidget* expandedAccount() const { return expandedAccount_; }
  SubNavigationPopup* popup() const { return popup_; }
  std::optional<int> popupIndex() const { return popupIndex_; }
  bool isHoveringItem() const { return hoveringItem_; }

  void showSubNavigationPopup(int position);
  void removePopup();
  // The pointer entering or leaving an item, as the items report it.
  void itemHoverChanged(int position, bool entered);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void applyProgress(double t);
  void rebuildItems();
  void rebuildAccount();
  FSidebarStylePtr buildStyle() const;
  int pageOf(int position, std::optional<int> subIndex = {}) const;

  std::vector<KestrunDestination> destinations_;
  int selectedIndex_;
  bool collapsed_;
  Callbacks callbacks_;
  double t_;
  bool expandedMode_;
  std::map<int, bool> expandedGroups_;
  std::optional<int> popupIndex_;
  QPointer<SubNavigationPopup> popup_;
  bool hoveringItem_ = false;
  std::vector<QPointer<FSidebarItem>> items_;
  std::vector<AnimatedSidebarLabel*> labels_;

  QVariantAnimation* animation_;
  FSidebar* sidebar_;
  QWidget* header_;
  KestrunIconButton* collapseButton_;
  QGraphicsOpacityEffect* collapseOpacity_;
  QWidget* settingsItem_ = nullptr;
  AnimatedSidebarLabel* settingsLabel_ = nullptr;
  QWidget* account_;
  QWidget* collapsedAccount_ = nullptr;
  QWidget* expandedAccount_ = nullptr;
  QGraphicsOpacityEffect* collapsedAccountOpacity_ = nullptr;
  QGraphicsOpacityEffect* expandedAccountOpacity_ = nullptr;
  QWidget* version_;
  QGraphicsOpacityEffect* versionOpacity_;
  std::shared_ptr<AuthNotifier> auth_;
};

}  // namespace kestrun
