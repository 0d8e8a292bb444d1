#pragma once
// Where the screens of the other areas plug into the navigation frame: the pages of the main navigation,
// the views and dialogs that commands, menus and controls open, and the integration and account hooks.
// Each is one assignment at start-up, in src/app/shell/screen_registrations.cpp, for example
//   registry.pages.registerPage(MainPage::planning, [](MainNavigationController&) { return new PlanningPage; });
//   registry.openers.showTagListDialog = [](QWidget* context) { showTagListDialog(context); };
// What is not registered stays absent: an unregistered page is an empty page under its top-bar title, and a
// control or command whose only effect is to open an unregistered view is not offered. Tests assign fakes
// and call reset() afterwards. Everything is used on the UI thread.
#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/features/dashboard/dashboard.h"
#include "core/features/home/import/dashboard_json_import.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

class QWidget;

namespace kestrun {

class AbstractHomePageController;
class KestrunCloudSyncCoordinator;
class MainNavigationController;
class SyncProgressSource;

// The pages of the main window by index (the order of the navigation's page list).
struct MainPage {
  enum : int {
    home = 0,
    sessions = 1,
    sleep = 2,
    metrics = 3,
    myRoutes = 4,
    planning = 5,
    integrations = 6,
    settingsGeneral = 7,
    settingsAi = 8,
    settingsCustomMetrics = 9,
    settingsTags = 10,
    settingsCustomScripts = 11,
    agentChat = 12,  // only while the AI features are on
  };
};

// Builds a page on its first visit. The controller lets a page change the selection (the routes page's
// "Go to Sessions" selects MainPage::sessions).
using PageFactory = std::function<QWidget*(MainNavigationController&)>;

class PageRegistry {
 public:
  void registerPage(int page, PageFactory factory) { factories_[page] = std::move(factory); }
  bool has(int page) const { return factories_.count(page) != 0; }
  // Empty when none is registered.
  PageFactory factory(int page) const {
    const auto it = factories_.find(page);
    return it == factories_.end() ? PageFactory() : it->second;
  }

 private:
  std::map<int, PageFactory> factories_;
};

// How the agent chat is opened: the main window's page and the phone push share "agent_chat"; the palette's
// ask entry opens a new session "agent_chat_<ms>" in a window with its own app bar.
struct AgentChatOptions {
  std::string sessionKey = "agent_chat";
  std::string widgetMode = "embed";
  std::vector<std::string> mentions{"training", "sleep", "activity", "widget", "template", "planned_session"};
  bool showAppBar = false;
  bool startNewConversation = false;
  std::optional<std::string> initialMessage;  // sent automatically, once per session key and message
};

// Views and dialogs of other areas. Each opener takes the view it is opened from (its window's context).
struct ViewOpeners {
  // The settings: a dialog at most 1160 wide on desktop, a pushed "Settings" page on phone-size layouts.
  std::function<void(QWidget* context)> showSettingsNavigation;
  // The sign-in view: a dialog on desktop, a pushed page on phone-size layouts.
  std::function<void(QWidget* context)> showLoginView;
  // The sign-in view itself (the phone account button pushes it titled "Sign in").
  std::function<QWidget*()> loginView;
  std::function<void(QWidget* context)> showCustomMetricsListDialog;
  std::function<void(QWidget* context)> showTagListDialog;
  std::function<void(QWidget* context)> showRaceResultsDialog;
  // Lets the user pick .fit/.tcx files and imports them with its own notices; not awaited.
  std::function<void()> manualImportTrainingSession;
  // Opens a stored session's details page ("Training session").
  std::function<void(const std::string& id)> openTrainingSessionDetailsById;
  // The session page of a session in map form (a secondary window); may throw on a map it cannot read.
  std::function<QWidget*(const Json& sessionMap)> trainingSessionDetails;
  // Loads one sleep record by id and integration and shows its details.
  std::function<QWidget*(const std::string& id, const std::string& integration)> sleepDetailsView;
  // Loads the activity of one day for an integration (empty: every source) and shows its details.
  std::function<QWidget*(const DateTime& date, const std::string& integration)> activityDetailsView;
  // The agent chat.
  std::function<QWidget*(const AgentChatOptions& options)> agentChat;
  // The chat's app-bar actions (the phone form when `phone`).
  std::function<QList<QWidget*>(QWidget* context, bool phone)> agentChatAppBarActions;
  // The onboarding wizard, from the help dialog.
  std::function<void(QWidget* context)> openOnboardingWizard;
};

// Dialogs and controls of the home page and its dashboards (each bound to the home page controller).
struct HomeScreenPieces {
  using WidgetSpecs = std::vector<KestrunWidgetSpecV2>;
  // The home page's row of dashboard actions in the desktop top bar; its add-dashboard and add-widget actions
  // call the controller's openAddDashboardDialog / openAddWidgetDialog with `context`.
  std::function<QWidget*(AbstractHomePageController& controller, QWidget* context)> topActions;
  // The add-dashboard form; calls `onCreate` when the user creates a dashboard.
  std::function<QWidget*(std::function<void(const std::string& name, const WidgetSpecs& widgets,
                                            DashboardLayoutType layoutType)> onCreate)>
      addDashboardDialogContent;
  // The empty add/edit widget dialog (desktop).
  std::function<QWidget*(std::function<void(const KestrunWidgetSpecV2&)> onSave, std::function<void()> onCancel)>
      addEditWidgetDialog;
  // The phone add-widget flow.
  std::function<void(QWidget* context, std::function<void()> onCancel,
                     std::function<void(const KestrunWidgetSpecV2&)> onSave)>
      openAddEditWidgetDialogMobile;
  // "Rename Dashboard": calls back with a trimmed, non-empty, changed name; completes when closed.
  std::function<QFuture<void>(QWidget* context, const std::string& currentName,
                              std::function<void(const std::string& newName)> onRename)>
      showDashboardRenameDialog;
  // "Delete Dashboard": runs `onConfirm` only when confirmed; completes when closed.
  std::function<QFuture<void>(QWidget* context, std::function<void()> onConfirm)> showDashboardDeleteDialog;
  // The dashboard import and export dialogs (registered by the frame itself).
  std::function<QFuture<void>(QWidget* context, std::function<void(const DashboardImportResult&)> onImport)>
      showImportDashboardDialog;
  std::function<QFuture<void>(QWidget* context, const std::string& name, const WidgetSpecs& widgets)>
      showExportDashboardDialog;
  // The phone edit-mode buttons; either may answer null (nothing to show).
  std::function<QWidget*(QWidget* context, AbstractHomePageController& controller)> mobileAddWidgetButton;
  std::function<QWidget*(QWidget* context, AbstractHomePageController& controller)> mobileDoneButton;
};

struct SyncRunOutcome {
  bool success = false;
  std::string message;  // the runner's own text, shown by the runner
};

// The integration framework as the refresh commands and the top bar use it.
struct IntegrationHooks {
  // The guarded sync runner (the framework's "syncFunction"): one integration ("polar", ...) over a range.
  // Never fails towards its caller; one sync per integration at a time.
  std::function<QFuture<SyncRunOutcome>(const std::string& integration, const DateTimeRange& range)> syncFunction;
  // Whether an integration is connected (Intervals by its stored credentials, the others by the account).
  std::function<QFuture<bool>(const std::string& integration)> isIntegrationActive;
  // Syncs each given account integration the app knows in turn, then the locally active ones.
  std::function<QFuture<void>(const std::vector<std::string>& accountIntegrations, const DateTimeRange& range)>
      syncOAuthAndLocalIntegrations;
  // The sync progress controller; no sync chip and no refresh summaries without it.
  std::shared_ptr<SyncProgressSource> syncProgress;
  // The hosted cloud sync; no cloud chip without it.
  std::shared_ptr<KestrunCloudSyncCoordinator> cloudSync;
};

// The account state's actions (its current user and changes come from the registered AuthNotifier).
struct AccountHooks {
  std::function<void()> signOut;
  // The integrations connected on the signed-in account ("garmin", "polar", "oura").
  std::function<QFuture<std::vector<std::string>>()> getActiveIntegrations;
};

// The app shell's own controls.
struct ShellHooks {
  // Flips the app between its dark and light themes (the top bar's theme button).
  std::function<void()> toggleTheme;
};

struct NavigationRegistry {
  PageRegistry pages;
  ViewOpeners openers;
  HomeScreenPieces home;
  IntegrationHooks integrations;
  AccountHooks account;
  ShellHooks shell;

  // Back to nothing registered.
  void reset() { *this = NavigationRegistry(); }
};

// The process's registry.
NavigationRegistry& navigationRegistry();

}  // namespace kestrun
