#include "ui/navigation/main_navigation_controller.h"

#include <QPointer>
#include <cmath>

#include "core/features/home/abstract_home_page_controller.h"
#include "core/kernel/future_callbacks.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/settings_notifier.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/commands/global_menu_action_coordinator.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/navigation_glyphs.h"

namespace kestrun {
namespace {

KestrunDestination leaf(const char* label, char32_t icon) { return {QString::fromUtf8(label), icon, icon, {}}; }

const KestrunDestination& homeDestination() {
  static const KestrunDestination d = leaf("Home", nav_glyph::home);
  return d;
}
const KestrunDestination& integrationsDestination() {
  static const KestrunDestination d = leaf("Integrations", nav_glyph::integrations);
  return d;
}

}  // namespace

const std::vector<KestrunDestination>& destinations() {
  static const std::vector<KestrunDestination> list = [] {
    KestrunDestination explore{QStringLiteral("Explore"), nav_glyph::compass, nav_glyph::compass,
                               {leaf("Sessions", nav_glyph::sessions), leaf("Sleep", nav_glyph::sleep),
                                leaf("Metrics", nav_glyph::metrics), leaf("My Routes", nav_glyph::routes)}};
    KestrunDestination settings{QStringLiteral("Settings"), nav_glyph::settings, nav_glyph::settings,
                                {leaf("General", nav_glyph::general), leaf("AI", nav_glyph::ai),
                                 leaf("Custom Metrics", nav_glyph::calculator), leaf("Tags", nav_glyph::tags),
                                 leaf("Custom Scripts", nav_glyph::code)}};
    return std::vector<KestrunDestination>{homeDestination(), explore, leaf("Planning", nav_glyph::planning),
                                           integrationsDestination(), settings};
  }();
  return list;
}

const std::vector<KestrunDestination>& desktopDestinations() {
  static const std::vector<KestrunDestination> list(destinations().begin(), destinations().end() - 1);
  return list;
}

std::vector<KestrunDestination> getMobileDestinations(bool aiFeaturesEnabled) {
  std::vector<KestrunDestination> list{homeDestination()};
  if (aiFeaturesEnabled) list.push_back(leaf("Kestrun AI", nav_glyph::bot));
  list.push_back(integrationsDestination());
  list.push_back(leaf("Settings", nav_glyph::settings));
  return list;
}

int destinationPage(const QString& label, int position, std::optional<int> subIndex) {
  if (subIndex) {
    if (label == QLatin1String("Explore")) return *subIndex + MainPage::sessions;
    if (label == QLatin1String("Settings")) return *subIndex + MainPage::settingsGeneral;
  }
  if (label == QLatin1String("Home")) return MainPage::home;
  if (label == QLatin1String("Explore")) return MainPage::sessions;
  if (label == QLatin1String("Planning")) return MainPage::planning;
  if (label == QLatin1String("Integrations")) return MainPage::integrations;
  if (label == QLatin1String("Settings")) return MainPage::settingsGeneral;
  return position;
}

bool destinationHoldsPage(const KestrunDestination& destination, int position, int selectedPage) {
  if (destination.label == QLatin1String("Explore"))
    return selectedPage >= MainPage::sessions && selectedPage <= MainPage::myRoutes;
  if (destination.label == QLatin1String("Settings")) {
    if (!destination.isGroup()) return false;
    const int first = destinationPage(destination.label, position, 0);
    const int last = destinationPage(destination.label, position, static_cast<int>(destination.children.size()) - 1);
    return selectedPage >= first && selectedPage <= last;
  }
  return destinationPage(destination.label, position) == selectedPage;
}

std::optional<int> pageOfPhoneTab(int tab, bool aiFeaturesEnabled) {
  static const int withAi[] = {MainPage::home, MainPage::agentChat, MainPage::integrations, MainPage::settingsGeneral};
  static const int withoutAi[] = {MainPage::home, MainPage::integrations, MainPage::settingsGeneral};
  if (aiFeaturesEnabled) {
    if (tab >= 0 && tab < 4) return withAi[tab];
  } else if (tab >= 0 && tab < 3) {
    return withoutAi[tab];
  }
  return std::nullopt;
}

int phoneTabOfPage(int page, bool aiFeaturesEnabled) {
  switch (page) {
    case MainPage::agentChat: return aiFeaturesEnabled ? 1 : 0;
    case MainPage::integrations: return aiFeaturesEnabled ? 2 : 1;
    case MainPage::settingsGeneral: return aiFeaturesEnabled ? 3 : 2;
    default: return 0;
  }
}

QString desktopPageTitle(int page) {
  switch (page) {
    case MainPage::sessions: return QStringLiteral("Sessions");
    case MainPage::sleep: return QStringLiteral("Sleep");
    case MainPage::metrics: return QStringLiteral("Metrics");
    case MainPage::myRoutes: return QStringLiteral("My Routes");
    case MainPage::planning: return QStringLiteral("Planning");
    case MainPage::integrations: return QStringLiteral("Integrations");
    default: return {};
  }
}

MainNavigationController::MainNavigationController(std::shared_ptr<HotKeyManager> hotKeys, TimerFactory timers)
    : hotKeys_(std::move(hotKeys)), timers_(std::move(timers)) {}

MainNavigationController::~MainNavigationController() = default;

void MainNavigationController::setSelectedIndex(int index) {
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  emit selectedIndexChanged(index);
}

void MainNavigationController::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  emit navigationExpandedChanged(expanded);
}

void MainNavigationController::handleScreenChanged(int i) {
  if (!mobileLayout_) {
    setSelectedIndex(i);
    return;
  }
  if (const auto page = pageOfPhoneTab(i, aiFeaturesEnabled())) setSelectedIndex(*page);
}

void MainNavigationController::toggleNavigationExpanded() { setExpanded(!expanded_); }

void MainNavigationController::setMobileLayout(bool mobile) {
  if (mobile == mobileLayout_) return;
  mobileLayout_ = mobile;
  emit mobileLayoutChanged(mobile);
}

void MainNavigationController::initializeWindowWidth(double width) {
  if (windowWidthInitialized_) return;
  windowWidthInitialized_ = true;
  windowWidth_ = width;
  emit windowWidthChanged(width);
  setExpanded(width >= kExpandedSidebarMinWidth);
}

void MainNavigationController::updateWindowWidth(double width) {
  if (!widthTimer_) widthTimer_ = timers_();
  widthTimer_->cancel();
  QPointer<MainNavigationController> self(this);
  widthTimer_->start(kWidthDebounce, [self, width] {
    if (!self) return;
    self->windowWidth_ = width;
    emit self->windowWidthChanged(width);
    if (width < kExpandedSidebarMinWidth && self->expanded_) self->setExpanded(false);
  });
}

void MainNavigationController::runDashboardRefreshAction() {
  if (selectedIndex_ != MainPage::home) return;
  auto home = ServiceContainer::instance().tryFind<AbstractHomePageController>();
  if (!home || refreshRunning_) return;
  QPointer<QWidget> context = KestrunAppNavigator::current();
  if (!context || home->isLoading()) return;
  refreshRunning_ = true;
  QPointer<MainNavigationController> self(this);
  auto fail = [self, context](std::exception_ptr error) {
    getLogger().error("Dashboard refresh shortcut failed", exceptionMessage(error));
    if (context) showKestrunErrorSnackbar(context, QStringLiteral("Dashboard: Could not refresh dashboard data."));
    if (self) self->refreshRunning_ = false;
  };
  try {
    whenFinished(
        this, home->refreshIntegrations(),
        [self, home, fail] {
          if (!self) return;
          try {
            whenFinished(self.data(), home->reloadWidgetQueries(true), [self] { self->refreshRunning_ = false; }, fail);
          } catch (...) {
            fail(std::current_exception());
          }
        },
        fail);
  } catch (...) {
    fail(std::current_exception());
  }
}

bool MainNavigationController::aiFeaturesEnabled() const {
  try {
    if (auto settings = ServiceContainer::instance().tryFind<SettingsNotifier>())
      return settings->settings().aiFeaturesEnabled;
  } catch (const std::exception&) {
  }
  return true;
}

int MainNavigationController::pageCount() const { return aiFeaturesEnabled() ? 13 : 12; }

void MainNavigationController::onInit() {
  if (!hotKeys_) return;
  // One guarded block: a failing registration leaves the rest unregistered.
  try {
    hotKeyIds_.push_back(hotKeys_->registerHotKey(QKeySequence(QStringLiteral("Ctrl+Shift+P")), [] {
      if (auto menu = ServiceContainer::instance().tryFind<GlobalMenuActionCoordinator>()) menu->openCommandPalette();
    }));
    hotKeyIds_.push_back(hotKeys_->registerHotKey(QKeySequence(QStringLiteral("Ctrl+R")), [] {
      if (auto menu = ServiceContainer::instance().tryFind<GlobalMenuActionCoordinator>()) menu->refreshDashboard();
    }));
  } catch (const std::exception&) {
  }
}

void MainNavigationController::onClose() {
  for (HotKeyManager::Id id : hotKeyIds_) {
    try {
      hotKeys_->unregisterHotKey(id);
    } catch (const std::exception&) {
    }
  }
  hotKeyIds_.clear();
  if (widthTimer_) widthTimer_->cancel();
}

}  // namespace kestrun
