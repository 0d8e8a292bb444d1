#include "ui/navigation/commands/global_command_service.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/features/home/abstract_home_page_controller.h"
#include "core/integrations/sync_progress_source.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/guarded_zone.h"
#include "core/settings/settings_notifier.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {
namespace {

using std::chrono::seconds;

constexpr seconds kQuickRefreshSpan{2'332'800};  // 27 days
constexpr seconds kRangeRefreshSpan{2'419'200};  // 28 days

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

Command command(std::string name, char32_t icon, RequiredPage page, std::function<void()> action,
                std::optional<std::string> secondaryText = std::nullopt) {
  Command c;
  c.name = std::move(name);
  c.secondaryText = std::move(secondaryText);
  c.icon = icon;
  c.action = std::move(action);
  c.requiredPage = page;
  return c;
}

// The window the refresh flows report to: the app navigator's current one.
QWidget* reportContext() {
  QWidget* context = KestrunAppNavigator::current();
  if (!context) throw StateError("No navigation context is available for the sync notice");
  return context;
}

void openDashboardDialog(QWidget* context, std::shared_ptr<AbstractHomePageController> home) {
  const auto& content = navigationRegistry().home.addDashboardDialogContent;
  if (!content) return;
  KestrunDialog::showBuilder<bool>(context, [content, home](std::function<void(std::optional<bool>)> close) -> QWidget* {
    QWidget* form = content([home, close](const std::string& name, const HomeScreenPieces::WidgetSpecs& widgets,
                                          DashboardLayoutType layoutType) {
      home->addDashboard(name, widgets, layoutType);
      close(true);
    });
    return new KestrunDialogChrome(true, form);
  });
}

void addWidget(QWidget* context, std::shared_ptr<AbstractHomePageController> home) {
  const HomeScreenPieces& pieces = navigationRegistry().home;
  if (KestrunDialog::useNativePresentation(context) && pieces.openAddEditWidgetDialogMobile) {
    pieces.openAddEditWidgetDialogMobile(
        context, [] { KestrunAppNavigator::back(); },
        [home](const KestrunWidgetSpecV2& spec) {
          home->addWidget(spec);
          KestrunAppNavigator::back();
        });
    return;
  }
  if (!pieces.addEditWidgetDialog) return;
  const auto dialog = pieces.addEditWidgetDialog;
  KestrunDialog::showBuilder<bool>(context, [dialog, home](std::function<void(std::optional<bool>)> close) -> QWidget* {
    return new KestrunDialogChrome(true, dialog(
        [home, close](const KestrunWidgetSpecV2& spec) {
          home->addWidget(spec);
          close(true);
        },
        [close] { close(std::nullopt); }));
  });
}

}  // namespace

struct GlobalCommandService::SyncTexts {
  QString completeTitle;
  QString fallbackSummary;
  std::function<void(const QString& error)> showFailure;
};

std::shared_ptr<GlobalCommandService> GlobalCommandService::to() {
  return ServiceContainer::instance().find<GlobalCommandService>();
}

std::vector<Command> GlobalCommandService::getGlobalCommands(QWidget* context) {
  const NavigationRegistry& registry = navigationRegistry();
  const auto home = ServiceContainer::instance().tryFind<AbstractHomePageController>();
  const bool finnish = isFinnish(context);
  const bool phoneSize = isAppMobileSize(context);
  QPointer<QWidget> ctx(context);

  std::vector<Command> out;
  const HomeScreenPieces& pieces = registry.home;
  if (home) {
    if (pieces.addDashboardDialogContent)
      out.push_back(command("Create new dashboard", nav_glyph::dashboard, RequiredPage::home,
                            [ctx, home] { if (ctx) openDashboardDialog(ctx, home); }));
    // Saving leaves edit mode only after the save succeeded: the controller's own toggle.
    out.push_back(command(home->isEditing() ? "Save dashboard" : "Edit dashboard", nav_glyph::dashboard,
                          RequiredPage::home, [home] { (void)home->toggleDashboardEditing(); }));
    if (pieces.addEditWidgetDialog || pieces.openAddEditWidgetDialogMobile)
      out.push_back(command("Add widget", nav_glyph::addWidget, RequiredPage::home,
                            [ctx, home] { if (ctx) addWidget(ctx, home); }));
    if (pieces.showDashboardRenameDialog)
      out.push_back(command("Rename dashboard", nav_glyph::pencil, RequiredPage::home, [ctx, home] {
        const auto rename = navigationRegistry().home.showDashboardRenameDialog;
        if (!ctx || !rename) return;
        const std::string current = home->selectedDashboardName();
        (void)rename(ctx, current, [home, current](const std::string& name) { home->renameDashboard(current, name); });
      }));
    if (pieces.showDashboardDeleteDialog)
      out.push_back(command("Delete dashboard", nav_glyph::trash, RequiredPage::home, [ctx, home] {
        const auto remove = navigationRegistry().home.showDashboardDeleteDialog;
        if (ctx && remove) (void)remove(ctx, [home] { home->removeDashboard(home->selectedDashboardName()); });
      }));
    if (pieces.showImportDashboardDialog)
      out.push_back(command("Import dashboard", nav_glyph::download, RequiredPage::home, [ctx, home] {
        const auto import = navigationRegistry().home.showImportDashboardDialog;
        if (ctx && import) (void)import(ctx, [home](const DashboardImportResult& result) { home->addDashboards(result); });
      }));
    if (pieces.showExportDashboardDialog)
      out.push_back(command("Export dashboard", nav_glyph::upload, RequiredPage::home, [ctx, home] {
        const auto exportDialog = navigationRegistry().home.showExportDashboardDialog;
        if (ctx && exportDialog)
          (void)exportDialog(ctx, home->selectedDashboardName(), home->currentDashboardWidgets());
      }));
  }

  auto quick = [ctx](const char* key, const char* display) {
    return [ctx, key = std::string(key), display = QString::fromLatin1(display)] {
      if (ctx) refreshIntegration(ctx, key, display);
    };
  };
  auto ranged = [ctx](const char* key, const char* display) {
    return [ctx, key = std::string(key), display = QString::fromLatin1(display)] {
      if (ctx) refreshIntegrationWithTimeRange(ctx, key, display);
    };
  };
  out.push_back(command("Refresh Polar integration", nav_glyph::refresh, RequiredPage::any, quick("polar", "Polar")));
  out.push_back(command("Refresh Oura integration", nav_glyph::refresh, RequiredPage::any, quick("oura", "Oura")));
  out.push_back(command("Refresh Garmin integration", nav_glyph::refresh, RequiredPage::any, quick("garmin", "Garmin")));
  out.push_back(command("Refresh Polar for time range", nav_glyph::rangeRefresh, RequiredPage::any, ranged("polar", "Polar")));
  out.push_back(command("Refresh Oura for time range", nav_glyph::rangeRefresh, RequiredPage::any, ranged("oura", "Oura")));
  out.push_back(command("Refresh Intervals integration", nav_glyph::refresh, RequiredPage::any,
                        quick("intervals", "Intervals")));
  out.push_back(command("Refresh Intervals for time range", nav_glyph::rangeRefresh, RequiredPage::any,
                        ranged("intervals", "Intervals")));

  if (home)
    for (const std::string& name : home->dashboardNames())
      out.push_back(command("Open dashboard", nav_glyph::layoutPanel, RequiredPage::home,
                            [home, name] { home->switchToDashboard(name); }, name));

  const ViewOpeners& openers = registry.openers;
  if (openers.manualImportTrainingSession)
    out.push_back(command("Import training file (.tcx, .fit)", nav_glyph::fileUp, RequiredPage::any, [] {
      if (const auto& import = navigationRegistry().openers.manualImportTrainingSession) import();
    }));
  auto opener = [ctx](std::function<void(QWidget*)> ViewOpeners::*slot) {
    return [ctx, slot] {
      const auto& open = navigationRegistry().openers.*slot;
      if (ctx && open) open(ctx);
    };
  };
  if (openers.showCustomMetricsListDialog)
    out.push_back(command("Custom metrics", nav_glyph::calculator, RequiredPage::any,
                          opener(&ViewOpeners::showCustomMetricsListDialog)));
  if (openers.showTagListDialog)
    out.push_back(command("Manage tags", nav_glyph::tags, RequiredPage::any, opener(&ViewOpeners::showTagListDialog)));
  if (openers.showRaceResultsDialog)
    out.push_back(command(finnish ? "Kilpailutulokset" : "Race results", nav_glyph::trophy, RequiredPage::any,
                          opener(&ViewOpeners::showRaceResultsDialog)));
  if (openers.showSettingsNavigation)
    out.push_back(command("Open settings", nav_glyph::settings, RequiredPage::settings, [] {}));
  out.push_back(command("Refresh settings", nav_glyph::general, RequiredPage::settings, [] {
    // Every view that depends on the settings reads them again; nothing is reloaded from storage.
    if (auto settings = ServiceContainer::instance().tryFind<SettingsNotifier>()) emit settings->changed();
  }));
  if (phoneSize && home)
    out.push_back(command("Refresh dashboard", nav_glyph::refresh, RequiredPage::home, [home] { home->loadDashboards(); }));
  return out;
}

void GlobalCommandService::refreshIntegration(QWidget* context, const std::string& integration,
                                              const QString& displayName) {
  const DateTime now = clock().now();
  const DateTimeRange range{now.subtract(kQuickRefreshSpan), now};
  const bool garmin = displayName.toLower() == QLatin1String("garmin");
  showKestrunSnackbar(context,
                      fromUtf8(formatKestrunSnackbarMessage(
                          ("Syncing " + displayName).toStdString(),
                          garmin ? "Starting sync for all available data..." : "Starting sync for the past 28 days...")),
                      SnackbarType::info);
  SyncTexts texts{QStringLiteral("Sync Complete"), QStringLiteral("Successfully synced %1 data").arg(displayName),
                  [displayName](const QString& error) {
                    showKestrunErrorSnackbar(reportContext(),
                                             QStringLiteral("Sync Failed: Failed to sync %1 data: %2").arg(displayName, error));
                  }};
  runSync(integration, displayName, range, texts);
}

void GlobalCommandService::refreshIntegrationWithTimeRange(QWidget* context, const std::string& integration,
                                                           const QString& displayName) {
  const bool finnish = isFinnish(context);
  const DateTime now = clock().now();
  auto selection = std::make_shared<KestrunTimeRange>();
  selection->start = now.subtract(kRangeRefreshSpan);
  selection->end = now;

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  auto* text = new ThemedLabel(
      finnish ? QStringLiteral("Valitse aikaväli, jolta haluat synkronoida manuaalisesti lähteestä %1.").arg(displayName)
              : QStringLiteral("Select the date range to manually sync from %1.").arg(displayName),
      [] { return appTheme().text.bodyMedium; });
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(16);
  column->addWidget(new KestrunTimeRangePicker(
      *selection,
      [selection](const KestrunTimeRange& picked) {
        const DateTime current = clock().now();
        selection->start = picked.start.value_or(current.subtract(kRangeRefreshSpan));
        selection->end = picked.end.value_or(current);
      },
      [] { return DateFormatHelper::themePattern(); }));
  body->setMaximumWidth(500);

  KestrunDialogOptions options;
  options.title = (finnish ? QStringLiteral("Manuaalisen synkronoinnin aikaväli, ") : QStringLiteral("Manual sync range, ")) +
                  displayName;
  options.barrierColor = QColor(0, 0, 0, 102);
  options.maxWidth = 500;
  options.useBottomSheet = true;  // phone-size windows get a sheet
  std::vector<KestrunDialogAction<bool>> actions{
      {finnish ? QStringLiteral("Peruuta") : QStringLiteral("Cancel"), std::nullopt, KestrunDialogActionStyle::cancel},
      {finnish ? QStringLiteral("Aloita synkronointi") : QStringLiteral("Start sync"), true,
       KestrunDialogActionStyle::primary}};
  QPointer<QWidget> ctx(context);
  KestrunDialog::show<bool>(context, body, actions, options)
      .then(qApp, [ctx, integration, displayName, selection](std::optional<bool> start) {
        if (!start || !*start || !ctx) return;
        runGuarded([&] { performSync(ctx, integration, displayName, {*selection->start, *selection->end}); });
      });
}

void GlobalCommandService::performSync(QWidget* context, const std::string& integration, const QString& displayName,
                                       const DateTimeRange& range) {
  const bool finnish = isFinnish(context);
  showKestrunSnackbar(
      context,
      fromUtf8(formatKestrunSnackbarMessage(
          ((finnish ? QStringLiteral("Synkronoidaan: ") : QStringLiteral("Syncing ")) + displayName).toStdString(),
          finnish ? "Aloitetaan synkronointi valitulta aikaväliltä..." : "Starting sync for selected date range...")),
      SnackbarType::info);
  SyncTexts texts{
      finnish ? QStringLiteral("Synkronointi valmis") : QStringLiteral("Sync complete"),
      finnish ? QStringLiteral("Synkronointi onnistui: %1 data").arg(displayName)
              : QStringLiteral("Successfully synced %1 data").arg(displayName),
      [displayName, finnish](const QString& error) {
        const QString title = finnish ? QStringLiteral("Synkronointi epäonnistui") : QStringLiteral("Sync failed");
        const QString message = finnish ? QStringLiteral("Synkronointi epäonnistui (%1): %2").arg(displayName, error)
                                        : QStringLiteral("Failed to sync %1 data: %2").arg(displayName, error);
        showKestrunErrorSnackbar(reportContext(),
                                 fromUtf8(formatKestrunSnackbarMessage(title.toStdString(), message.toStdString())));
      }};
  runSync(integration, displayName, range, texts);
}

void GlobalCommandService::runSync(const std::string& integration, const QString& displayName,
                                   const DateTimeRange& range, const SyncTexts& texts) {
  (void)displayName;
  const IntegrationHooks& hooks = navigationRegistry().integrations;
  // Without the progress controller the flow ends here, unguarded: the app-wide handler logs it.
  const std::shared_ptr<SyncProgressSource> progress = hooks.syncProgress;
  if (!progress) {
    reportUncaughtError(std::make_exception_ptr(StateError("SyncLoadingController is not registered")));
    return;
  }
  auto fail = [showFailure = texts.showFailure](std::exception_ptr error) {
    runGuarded([&] { showFailure(QString::fromStdString(exceptionMessage(error))); });
  };
  try {
    if (!hooks.syncFunction) throw StateError("No sync function is registered under \"syncFunction\"");
    whenFinished(
        qApp, hooks.syncFunction(integration, range),
        [progress, integration, texts, fail](SyncRunOutcome outcome) {
          // A failed sync (one already running included) keeps the runner's own notice.
          if (!outcome.success) return;
          try {
            QStringList completed;
            const auto all = progress->getAllSyncProgress();
            if (const auto it = all.find(integration); it != all.end())
              for (const SyncDataTypeProgress& entry : it->second)
                if (entry.status == SyncDataTypeStatus::completed)
                  completed.push_back(QString::fromStdString(entry.getDisplayText()));
            const QString summary = completed.isEmpty() ? texts.fallbackSummary : completed.join(QStringLiteral(", "));
            showKestrunSnackbar(reportContext(),
                                fromUtf8(formatKestrunSnackbarMessage(texts.completeTitle.toStdString(),
                                                                      summary.toStdString())),
                                SnackbarType::success);
          } catch (...) {
            fail(std::current_exception());
          }
        },
        fail);
  } catch (...) {
    fail(std::current_exception());
  }
}

}  // namespace kestrun
