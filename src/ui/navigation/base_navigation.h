#pragma once
// The main window's content: the frame around the selected page. Desktop windows get the collapsible sidebar
// beside the top bar over the page area; windows narrower than 600 logical pixels get the phone layout (an
// app bar with the account button, the top bar, the page area and a tab bar, with a dashboard strip and an add
// button on Home). The page area builds each page on its first visit and keeps it. The app shell puts the
// in-app window layer over it.
//
// Everything it shows follows the main navigation controller, the settings (AI features), the account and
// the home page controller; it applies the controller's width rule whenever the window is resized.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/navigation/command.h"

class QHBoxLayout;
class QVBoxLayout;

namespace kestrun {

class AbstractHomePageController;
class AuthNotifier;
class CommandProvider;
class DashboardTabStrip;
class DesktopSidebarNavigation;
class DesktopWindowTopBar;
class IOSTabBar;
class KestrunIconButton;
class LazyIndexedStack;
class MainNavigationController;
class ThemedLabel;

class BaseNavigation : public QWidget {
  Q_OBJECT
 public:
  // Uses the registered main navigation controller unless one is given.
  explicit BaseNavigation(std::shared_ptr<MainNavigationController> controller = {}, QWidget* parent = nullptr);
  ~BaseNavigation() override;

  MainNavigationController& controller() const { return *controller_; }
  bool isPhoneLayout() const { return phone_; }
  DesktopSidebarNavigation* sidebar() const { return sidebar_; }
  DesktopWindowTopBar* topBar() const { return topBar_; }
  LazyIndexedStack* pages() const { return pages_; }
  IOSTabBar* tabBar() const { return tabBar_; }
  QWidget* appBar() const { return appBar_; }
  ThemedLabel* appBarTitle() const { return appBarTitle_; }
  QWidget* accountButton() const { return accountButton_; }
  QWidget* appBarActions() const { return appBarActions_; }
  QWidget* dashboardBand() const { return band_; }
  DashboardTabStrip* dashboardStrip() const { return strip_; }
  QWidget* addButton() const { return addButton_; }
  CommandProvider* commandProvider() const { return provider_; }

  // The same as the top bar's palette button.
  void openCommandPalette();
  // The phone account button's sheet for a signed-in user.
  void showUserProfileSheet();
  // The menu of a dashboard pill anchored at its rectangle (window coordinates).
  void showPillContextMenu(const std::string& name, const QRectF& rect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void applyLayout();
  void refreshPages();
  void refreshSelection();
  void refreshTopBar();
  void refreshAppBar();
  void refreshBand();
  void placeAddButton();
  void watchWindow();
  std::shared_ptr<AbstractHomePageController> home() const;

  std::shared_ptr<MainNavigationController> controller_;
  std::shared_ptr<AuthNotifier> auth_;
  CommandProvider* provider_;
  bool phone_ = false;
  bool built_ = false;
  QPointer<QWidget> watchedWindow_;

  QHBoxLayout* row_;
  QVBoxLayout* column_;
  DesktopSidebarNavigation* sidebar_;
  QWidget* appBar_;
  QWidget* accountButtonHolder_;
  QWidget* accountButton_ = nullptr;
  ThemedLabel* appBarTitle_;
  QWidget* appBarActions_;
  QWidget* band_;
  DashboardTabStrip* strip_ = nullptr;
  DesktopWindowTopBar* topBar_;
  LazyIndexedStack* pages_;
  IOSTabBar* tabBar_;
  QWidget* addButton_;
};

}  // namespace kestrun
