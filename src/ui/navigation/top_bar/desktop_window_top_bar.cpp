#include "ui/navigation/top_bar/desktop_window_top_bar.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>

#include "core/account/auth_notifier.h"
#include "core/features/home/abstract_home_page_controller.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/settings_notifier.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/commands/command_palette.h"
#include "ui/navigation/commands/global_command_service.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/navigation/top_bar/sync_status_indicators.h"
#include "ui/navigation/windows/window_tab_bar_widget.h"
#include "ui/shared/welcome_dialog/welcome_dialog.h"

namespace kestrun {
namespace {

constexpr int kStripHeight = 44;

// Dragging it moves the window (where a window manager lets it).
class WindowDragArea : public QWidget {
 public:
  WindowDragArea() { setFixedHeight(kStripHeight); }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    e->accept();
  }
};

// The strip's background and its bottom hairline.
class Strip : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    QPainter p(this);
    p.fillRect(rect(), argb(t.scaffoldBackground));
    p.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(argb(t.scheme.outline), 0.12));
  }
};

class Hairline : public QWidget {
 public:
  Hairline() { setFixedSize(1, 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), withOpacity(argb(appTheme().scheme.outline), 0.25));
  }
};

KestrunIconButton* iconButton(char32_t glyph, const QString& tooltip, std::function<void()> onPressed) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = 16;
  return new KestrunIconButton(glyph, std::move(onPressed), o);
}

}  // namespace

DesktopWindowTopBar::DesktopWindowTopBar(DesktopWindowTopBarOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      strip_(new Strip),
      leading_(new WindowDragArea),
      leadingAnimation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("desktopWindowTopBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_->setFixedHeight(kStripHeight);
  column->addWidget(strip_);
  column->addWidget(new WindowTabBarWidget);

  row_ = new QHBoxLayout(strip_);
  row_->setContentsMargins(0, 0, 12, 1);
  row_->setSpacing(0);
  leading_->setFixedWidth(leadingWidthTarget());
  row_->addWidget(leading_);
  toggle_ = iconButton(nav_glyph::panelExpand, QStringLiteral("Expand sidebar"), [this] {
    if (options_.onToggleSidebar) options_.onToggleSidebar();
  });
  toggle_->setObjectName(QStringLiteral("topBarSidebarToggle"));
  row_->addWidget(toggle_);
  toggleGap_ = new QWidget;
  toggleGap_->setFixedWidth(6);
  row_->addWidget(toggleGap_);
  // The title lies on the middle drag area, which takes the remaining width; a long title is cut.
  auto* middle = new WindowDragArea;
  auto* middleRow = new QHBoxLayout(middle);
  middleRow->setContentsMargins(0, 0, 0, 0);
  title_ = new ThemedLabel(QString(), [] { return appTheme().text.titleSmall.withSize(13.5).withWeight(600); });
  title_->setObjectName(QStringLiteral("topBarTitle"));
  title_->setElide(true);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  middleRow->addWidget(title_, 1);
  row_->addWidget(middle, 1);
  // "Ctrl+Shift+P" here, "⇧⌘P" on macOS: the key as this platform writes it.
  palette_ = iconButton(nav_glyph::command,
                        QStringLiteral("Command Palette (%1)")
                            .arg(QKeySequence(QStringLiteral("Ctrl+Shift+P")).toString(QKeySequence::NativeText)),
                        [this] {
                          if (options_.onCommandPalette) options_.onCommandPalette();
                        });
  palette_->setObjectName(QStringLiteral("topBarCommandPalette"));
  row_->addWidget(palette_);
  row_->addSpacing(4);
  row_->addWidget(new KestrunCloudSyncStatusIndicator);
  row_->addWidget(new DesktopWindowTopBarSyncStatus);
  row_->addSpacing(6);
  row_->addWidget(new Hairline);
  row_->addSpacing(6);
  theme_ = iconButton(nav_glyph::moon, QString(), [] {
    if (const auto& toggle = navigationRegistry().shell.toggleTheme) toggle();
  });
  theme_->setObjectName(QStringLiteral("topBarThemeToggle"));
  row_->addWidget(theme_);
  help_ = iconButton(nav_glyph::help, QStringLiteral("Help & Getting Started"), [this] { showHelpAndGettingStarted(this); });
  help_->setObjectName(QStringLiteral("topBarHelp"));
  row_->addWidget(help_);

  leadingAnimation_->setDuration(280);
  leadingAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(leadingAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { leading_->setFixedWidth(static_cast<int>(std::lround(v.toDouble()))); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &DesktopWindowTopBar::refresh);
  setTopActions(options_.topActions);
  refresh();
}

int DesktopWindowTopBar::leadingWidthTarget() const {
  if (options_.isMainShell && options_.hasSidebar) return options_.isSidebarExpanded ? 16 : 24;
  return 78;
}

int DesktopWindowTopBar::leadingWidth() const { return leading_->width(); }

void DesktopWindowTopBar::finishAnimation() {
  leadingAnimation_->stop();
  leading_->setFixedWidth(leadingWidthTarget());
}

void DesktopWindowTopBar::setSidebarState(bool expanded, bool hasSidebar) {
  if (expanded == options_.isSidebarExpanded && hasSidebar == options_.hasSidebar) return;
  options_.isSidebarExpanded = expanded;
  options_.hasSidebar = hasSidebar;
  refresh();
}

void DesktopWindowTopBar::setTitle(const QString& title) {
  options_.title = title;
  refresh();
}

void DesktopWindowTopBar::setTopActions(QWidget* actions) {
  if (actions_ == actions) return;
  if (actions_) {
    actions_->hide();
    actions_->deleteLater();
  }
  actions_ = actions;
  options_.topActions = actions;
  if (actions_) {
    row_->insertWidget(row_->indexOf(toggleGap_) + 1, actions_);
    actions_->show();
  }
  refresh();
}

void DesktopWindowTopBar::refresh() {
  const int target = leadingWidthTarget();
  if (leading_->width() != target && leadingAnimation_->endValue().toInt() != target) {
    leadingAnimation_->stop();
    leadingAnimation_->setStartValue(static_cast<double>(leading_->width()));
    leadingAnimation_->setEndValue(static_cast<double>(target));
    if (shouldReduceMotion(this) || !isVisible()) leading_->setFixedWidth(target);
    else leadingAnimation_->start();
  }
  const bool showToggle =
      options_.onToggleSidebar && !(options_.isMainShell && options_.hasSidebar && options_.isSidebarExpanded);
  toggle_->setVisible(showToggle);
  toggleGap_->setVisible(showToggle);
  toggle_->setGlyph(options_.isSidebarExpanded ? nav_glyph::panelCollapse : nav_glyph::panelExpand);
  toggle_->setToolTip(options_.isSidebarExpanded ? QStringLiteral("Collapse sidebar") : QStringLiteral("Expand sidebar"));
  const bool withActions = actions_ != nullptr;
  title_->setText(withActions ? QString() : options_.title);
  title_->setVisible(!withActions && !options_.title.isEmpty());
  const bool dark = ThemeManager::instance().isDark();
  theme_->setGlyph(dark ? nav_glyph::sun : nav_glyph::moon);
  theme_->setToolTip(dark ? QStringLiteral("Switch to light mode") : QStringLiteral("Switch to dark mode"));
}

// ---------------------------------------------------------------------------------------------------------

WindowButtonScaffold::WindowButtonScaffold(QWidget* page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QStringLiteral("windowButtonScaffold"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  DesktopWindowTopBarOptions options;
  options.onCommandPalette = [this] { openCommandPaletteWithGlobalCommands(this); };
  topBar_ = new DesktopWindowTopBar(options);
  column->addWidget(topBar_);
  column->addWidget(page_, 1);
}

// ---------------------------------------------------------------------------------------------------------

void openCommandPaletteWithGlobalCommands(QWidget* context) {
  std::vector<Command> commands;
  try {
    commands = GlobalCommandService::to()->getGlobalCommands(context);
  } catch (const std::exception& e) {
    getLogger().error("Failed to open command dialog", std::string(e.what()));
    return;
  }
  showCommandDialog(context, std::move(commands));
}

void showHelpAndGettingStarted(QWidget* context) {
  ServiceContainer& c = ServiceContainer::instance();
  const ViewOpeners& openers = navigationRegistry().openers;
  WelcomeDialogServices services;
  services.account = c.tryFind<AuthNotifier>();
  services.showLoginView = openers.showLoginView;
  services.showSettingsNavigation = openers.showSettingsNavigation;
  services.openIntegrationsPage = [](QWidget*) {
    if (auto navigation = ServiceContainer::instance().tryFind<MainNavigationController>())
      navigation->handleScreenChanged(navigation->isMobileLayout()
                                          ? phoneTabOfPage(MainPage::integrations, navigation->aiFeaturesEnabled())
                                          : MainPage::integrations);
  };
  services.openAddWidgetDialog = []() -> bool {
    auto home = ServiceContainer::instance().tryFind<AbstractHomePageController>();
    QWidget* context = KestrunAppNavigator::current();
    if (!home || !context) return false;
    home->openAddWidgetDialog(context);
    return true;
  };
  services.openOnboardingWizard = openers.openOnboardingWizard;
  if (auto settings = c.tryFind<SettingsNotifier>()) bindWelcomeDialogSettings(services, settings);
  WelcomeDialog::show(context, services);
}

}  // namespace kestrun
