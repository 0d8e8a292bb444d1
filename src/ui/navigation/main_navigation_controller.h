#pragma once
// The main window's navigation state: the selected page, whether the desktop sidebar is expanded, whether
// the window is laid out for a phone-size screen and the last window width taken over. Also the
// destinations the sidebar and the phone tab bar offer, the rules between destinations, pages and phone
// tabs, the two navigation hot keys (Ctrl+Shift+P, Ctrl+R) and the Home dashboard refresh.
//
// The app widget creates one per main window and puts it into the service container; nothing of it is
// persisted. Everything runs on the UI thread.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/shared/hot_keys/in_app_hot_keys.h"

namespace kestrun {

// One entry of a navigation list; a group when it has children.
struct KestrunDestination {
  QString label;  // also the key that maps the destination to its page
  char32_t icon = 0;          // drawn at 16 px
  char32_t selectedIcon = 0;  // the same glyph, drawn at 20 px on the selected phone tab
  std::vector<KestrunDestination> children;
  bool isGroup() const { return !children.empty(); }
};

// Home, Explore (Sessions, Sleep, Metrics, My Routes), Planning, Integrations, Settings (General, AI,
// Custom Metrics, Tags, Custom Scripts).
const std::vector<KestrunDestination>& destinations();
// The same without Settings: the sidebar shows Settings in its footer.
const std::vector<KestrunDestination>& desktopDestinations();
// Home, "Kestrun AI" (with the AI features on), Integrations, Settings.
std::vector<KestrunDestination> getMobileDestinations(bool aiFeaturesEnabled);

// The page of a destination by its label; a sub-destination of Explore or Settings by its position in the
// group. Any other label: its position in the list. The one place where labels become pages.
int destinationPage(const QString& label, int position, std::optional<int> subIndex = {});
// Whether a destination holds the selected page (a group through one of its children).
bool destinationHoldsPage(const KestrunDestination& destination, int position, int selectedPage);
// The page of a phone tab; none for a tab that does not exist.
std::optional<int> pageOfPhoneTab(int tab, bool aiFeaturesEnabled);
// The phone tab that marks a page: the chat, Integrations and Settings tabs their pages, every other page Home.
int phoneTabOfPage(int page, bool aiFeaturesEnabled);
// The desktop top bar's title of a page: "Sessions", "Sleep", "Metrics", "My Routes", "Planning",
// "Integrations"; empty for the others.
QString desktopPageTitle(int page);

class MainNavigationController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  using TimerFactory = std::function<std::unique_ptr<RestartableTimer>()>;
  static constexpr double kExpandedSidebarMinWidth = 1200;
  static constexpr std::chrono::milliseconds kWidthDebounce{150};

  explicit MainNavigationController(std::shared_ptr<HotKeyManager> hotKeys = inAppHotKeys(),
                                    TimerFactory timers = makeUiThreadTimer);
  ~MainNavigationController() override;

  int selectedIndex() const { return selectedIndex_; }
  bool isNavigationExpanded() const { return expanded_; }
  bool isMobileLayout() const { return mobileLayout_; }
  double windowWidth() const { return windowWidth_; }
  bool isDashboardRefreshRunning() const { return refreshRunning_; }

  // Desktop: selects page i. Phone: i is a tab position (see pageOfPhoneTab); other values change nothing.
  void handleScreenChanged(int i);
  void toggleNavigationExpanded();
  void setMobileLayout(bool mobile);
  // First call only: takes the width over and expands the sidebar when it is at least 1200.
  void initializeWindowWidth(double width);
  // Takes the width over 150 ms after the last call; then collapses an expanded sidebar below 1200. A
  // widening window never expands it.
  void updateWindowWidth(double width);
  // Refreshes the Home dashboard's integrations and widget data, only on Home, with a home page controller
  // registered, none running, a navigation context and the dashboards loaded. Never throws.
  void runDashboardRefreshAction();

  // The settings' AI flag; true when the settings cannot be read.
  bool aiFeaturesEnabled() const;
  // 12 pages, 13 with the agent chat while the AI features are on.
  int pageCount() const;

  // Start hook: registers Ctrl+Shift+P and Ctrl+R; close hook: removes them and stops the width timer.
  void onInit() override;
  void onClose() override;

 signals:
  void selectedIndexChanged(int index);
  void navigationExpandedChanged(bool expanded);
  void mobileLayoutChanged(bool mobile);
  void windowWidthChanged(double width);

 private:
  void setSelectedIndex(int index);
  void setExpanded(bool expanded);

  std::shared_ptr<HotKeyManager> hotKeys_;
  TimerFactory timers_;
  std::unique_ptr<RestartableTimer> widthTimer_;
  int selectedIndex_ = 0;
  bool expanded_ = false;
  bool mobileLayout_ = false;
  double windowWidth_ = 0;
  bool windowWidthInitialized_ = false;
  bool refreshRunning_ = false;
  std::vector<HotKeyManager::Id> hotKeyIds_;
};

}  // namespace kestrun
