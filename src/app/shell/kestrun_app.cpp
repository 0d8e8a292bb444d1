#include "app/shell/kestrun_app.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPalette>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/shell/content_gate.h"
#include "app/shell/theme_controller.h"
#include "core/features/training/analytics/capacity_estimation.h"
#include "core/kernel/guarded_zone.h"
#include "core/kernel/service_container.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/windows/kestrun_window_manager_widget.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/notifications/floating_notifications.h"

namespace kestrun {
namespace {

QWidget* loadingPlaceholder(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch();
  column->addWidget(new KestrunBikeMotion(120, page), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* text = new QLabel(QObject::tr("Syncing your data..."), page);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch();
  return page;
}

}  // namespace

KestrunApp::KestrunApp(std::optional<std::string> windowId, Json windowArguments, QWidget* parent)
    : QWidget(parent),
      windowId_(std::move(windowId)),
      windowArguments_(std::move(windowArguments)),
      stack_(new QStackedLayout(this)) {
  auto themeController = ServiceContainer::instance().put(std::make_shared<ThemeController>());  // an earlier one is kept
  // The app paints the theme's scaffold over the host window's plain black.
  setAutoFillBackground(true);
  const auto applyTheme = [this](bool dark) {
    ThemeManager::instance().setDarkMode(dark);
    ThemeManager::instance().install();
    QPalette p = palette();
    p.setColor(QPalette::Window, argb(ThemeManager::instance().appTheme().scaffoldBackground));
    setPalette(p);
  };
  applyTheme(themeController->isDarkMode());
  connect(themeController.get(), &ThemeController::themeModeChanged, this, applyTheme);
  stack_->addWidget(loadingPlaceholder(this));

  auto* watcher = new QFutureWatcher<AppInitializationData>(this);
  connect(watcher, &QFutureWatcher<AppInitializationData>::finished, this, [this, watcher] {
    runGuarded([&] { showContent(watcher->result()); });
    watcher->deleteLater();
  });
  const bool main = isMainWindow();
  watcher->setFuture(QtConcurrent::run([main] { return initializeApp(main); }));
}

void KestrunApp::showContent(AppInitializationData data) {
  data_ = std::move(data);
  // The views' texts follow the language the user saved (else the system's).
  bindAppLanguageToLocaleProvider(data_->localeProvider);
  ServiceContainer& c = ServiceContainer::instance();
  c.put(std::make_shared<analytics::ThresholdChangeNotifier>());
  // Which metrics have data: pickers find the answer ready (not awaited; a soft restart keeps it).
  QueryableMetricsProvider::instance().initialize();
  // The onboarding wizard and the navigation shell (main window) or the record of a secondary window take
  // these two places once they exist; until then the main area stays empty.
  auto* onboarding = new QWidget;
  onboarding->setObjectName(QStringLiteral("onboardingWizard"));
  auto* pages = new QWidget;
  pages->setObjectName(QStringLiteral("appPages"));
  // Detail windows float over the pages; pushed pages cover the whole content.
  gate_ = new ContentGate(*data_, onboarding, new KestrunWindowManagerWidget(pages));

  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto notifications = c.tryFind<NotificationController>();
  if (!notifications) notifications = c.put(std::make_shared<NotificationController>());
  layout->addWidget(new FloatingNotifications(new KestrunAppNavigator(gate_), notifications, content));
  content->setFocusPolicy(Qt::NoFocus);
  if (QWidget* top = window(); top && !KestrunToaster::of(top)) KestrunToaster::install(top);
  if (isMainWindow()) setKestrunRootWindow(window());
  stack_->addWidget(content);
  stack_->setCurrentWidget(content);
  emit initialized();
}

}  // namespace kestrun
