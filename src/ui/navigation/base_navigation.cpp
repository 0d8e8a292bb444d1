#include "ui/navigation/base_navigation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/account/auth_notifier.h"
#include "core/features/home/abstract_home_page_controller.h"
#include "core/kernel/guarded_zone.h"
#include "core/settings/settings_notifier.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/commands/command_provider.h"
#include "ui/navigation/commands/global_command_service.h"
#include "ui/navigation/lazy_indexed_stack.h"
#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/mobile/phone_navigation.h"
#include "ui/navigation/mobile_navigation_helper.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/navigation/sidebar/desktop_sidebar_navigation.h"
#include "ui/navigation/top_bar/desktop_window_top_bar.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

// The phone layout's round add button.
class AddButton : public QAbstractButton {
 public:
  AddButton() {
    setObjectName(QStringLiteral("phoneAddButton"));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Add"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = appTheme().isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(2, 4, 52, 52));
    p.setBrush(dark ? Qt::white : Qt::black);
    p.drawEllipse(QRectF(2, 2, 52, 52));
    p.drawPixmap(QPointF(16, 16), glyphPixmap(nav_glyph::plus, 24, dark ? Qt::black : Qt::white, devicePixelRatioF()));
  }
};

// Stacked texts with the scaffold's background.
class ScaffoldBox : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), argb(appTheme().scaffoldBackground)); }
};

QWidget* emptyPage() {
  auto* page = new ScaffoldBox;
  page->setObjectName(QStringLiteral("emptyPage"));
  return page;
}

KestrunIconButton* appBarIcon(char32_t glyph, const QString& tooltip, QColor color, std::function<void()> onPressed) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = 20;
  o.color = color;
  return new KestrunIconButton(glyph, std::move(onPressed), o);
}

}  // namespace

BaseNavigation::BaseNavigation(std::shared_ptr<MainNavigationController> controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller ? std::move(controller) : ServiceContainer::instance().find<MainNavigationController>()),
      auth_(ServiceContainer::instance().tryFind<AuthNotifier>()),
      provider_(new CommandProvider(this)) {
  setObjectName(QStringLiteral("baseNavigation"));
  MainNavigationController& nav = *controller_;

  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  DesktopSidebarNavigation::Callbacks callbacks;
  callbacks.onDestinationSelected = [this](int page) { controller_->handleScreenChanged(page); };
  callbacks.onSettingsTap = [this] {
    if (const auto& open = navigationRegistry().openers.showSettingsNavigation) open(this);
  };
  callbacks.onToggleCollapse = [this] { controller_->toggleNavigationExpanded(); };
  sidebar_ = new DesktopSidebarNavigation(desktopDestinations(), nav.selectedIndex(), !nav.isNavigationExpanded(),
                                          callbacks);
  row_->addWidget(sidebar_);

  auto* column = new QWidget;
  column_ = new QVBoxLayout(column);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  row_->addWidget(column, 1);

  appBar_ = new ScaffoldBox;
  appBar_->setObjectName(QStringLiteral("phoneAppBar"));
  appBar_->setFixedHeight(56);
  auto* bar = new QHBoxLayout(appBar_);
  bar->setContentsMargins(8, 0, 8, 0);
  accountButtonHolder_ = new QWidget;
  accountButtonHolder_->setFixedWidth(96);
  auto* accountRow = new QHBoxLayout(accountButtonHolder_);
  accountRow->setContentsMargins(0, 0, 0, 0);
  accountRow->addStretch(1);
  bar->addWidget(accountButtonHolder_);
  appBarTitle_ = new ThemedLabel(QString(), [] { return appTheme().text.titleMedium.withSize(17).withWeight(600); });
  appBarTitle_->setObjectName(QStringLiteral("phoneAppBarTitle"));
  appBarTitle_->setAlignment(Qt::AlignCenter);
  appBarTitle_->setElide(true);
  bar->addWidget(appBarTitle_, 1);
  appBarActions_ = new QWidget;
  appBarActions_->setFixedWidth(96);
  auto* actionsRow = new QHBoxLayout(appBarActions_);
  actionsRow->setContentsMargins(0, 0, 0, 0);
  actionsRow->setSpacing(4);
  bar->addWidget(appBarActions_);
  column_->addWidget(appBar_);

  band_ = new ScaffoldBox;
  band_->setObjectName(QStringLiteral("dashboardBand"));
  band_->setFixedHeight(52);
  auto* bandLayout = new QVBoxLayout(band_);
  bandLayout->setContentsMargins(0, 4, 0, 0);
  column_->addWidget(band_);

  DesktopWindowTopBarOptions top;
  top.onCommandPalette = [this] { openCommandPalette(); };
  top.onToggleSidebar = [this] { controller_->toggleNavigationExpanded(); };
  top.isMainShell = true;
  top.hasSidebar = true;
  top.isSidebarExpanded = nav.isNavigationExpanded();
  topBar_ = new DesktopWindowTopBar(top);
  column_->addWidget(topBar_);

  pages_ = new LazyIndexedStack({}, 0);
  column_->addWidget(new IOSSwipeBackDetector(pages_), 1);

  tabBar_ = new IOSTabBar(getMobileDestinations(nav.aiFeaturesEnabled()),
                          phoneTabOfPage(nav.selectedIndex(), nav.aiFeaturesEnabled()),
                          [this](int tab) { controller_->handleScreenChanged(tab); });
  column_->addWidget(tabBar_);

  auto* add = new AddButton;
  add->setParent(this);
  addButton_ = add;
  connect(add, &QAbstractButton::clicked, this, [this] {
    const bool ai = controller_->aiFeaturesEnabled();
    const bool chat = static_cast<bool>(navigationRegistry().openers.agentChat);
    auto homeAction = [](void (AbstractHomePageController::*open)(QWidget*)) -> std::function<void(QWidget*)> {
      if (!ServiceContainer::instance().isRegistered<AbstractHomePageController>()) return {};
      return [open](QWidget* context) {
        if (auto home = ServiceContainer::instance().tryFind<AbstractHomePageController>()) (home.get()->*open)(context);
      };
    };
    (void)showMobileAddSheet(this, homeAction(&AbstractHomePageController::openAddDashboardDialog),
                             homeAction(&AbstractHomePageController::openAddWidgetDialog),
                             ai && chat ? std::function<void(QWidget*)>([](QWidget*) { pushMobileNewKestrunAiChat(); })
                                        : std::function<void(QWidget*)>(),
                             ai && chat);
  });

  connect(controller_.get(), &MainNavigationController::selectedIndexChanged, this, &BaseNavigation::refreshSelection);
  connect(controller_.get(), &MainNavigationController::navigationExpandedChanged, this, [this](bool expanded) {
    sidebar_->setCollapsed(!expanded);
    refreshTopBar();
  });
  connect(controller_.get(), &MainNavigationController::mobileLayoutChanged, this, [this] { applyLayout(); });
  if (auto settings = ServiceContainer::instance().tryFind<SettingsNotifier>())
    connect(settings.get(), &SettingsNotifier::changed, this, [this] {
      refreshPages();
      refreshSelection();
    }, Qt::QueuedConnection);
  if (auto controllerOfHome = home())
    connect(controllerOfHome.get(), &AbstractHomePageController::changed, this, [this] {
      refreshAppBar();
      refreshBand();
      build();
    });
  if (auth_) connect(auth_.get(), &AuthNotifier::changed, this, &BaseNavigation::refreshAppBar, Qt::QueuedConnection);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    refreshAppBar();
    update();
  });

  refreshPages();
  refreshSelection();
  applyLayout();
}

BaseNavigation::~BaseNavigation() = default;

std::shared_ptr<AbstractHomePageController> BaseNavigation::home() const {
  return ServiceContainer::instance().tryFind<AbstractHomePageController>();
}

void BaseNavigation::watchWindow() {
  QWidget* w = window();
  if (w == watchedWindow_ || w == this) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = w;
  w->installEventFilter(this);
}

void BaseNavigation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindow();
  build();
}

void BaseNavigation::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAddButton();
  if (isVisible()) build();
}

bool BaseNavigation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize && isVisible()) build();
  return QWidget::eventFilter(watched, event);
}

void BaseNavigation::build() {
  const double width = windowWidthOf(this);
  if (std::isnan(width)) return;
  MainNavigationController& nav = *controller_;
  nav.setMobileLayout(isMobileSize(this));
  if (!nav.isMobileLayout()) {
    const bool first = !built_;
    nav.initializeWindowWidth(width);
    if (std::abs(nav.windowWidth() - width) > 1) nav.updateWindowWidth(width);
    if (first) {
      // The first width sets the sidebar without animating it.
      sidebar_->finishAnimation();
      topBar_->finishAnimation();
    }
  }
  built_ = true;
  KestrunWindowManagerController::ensureRegistered();
  // The global commands of this moment, for the views below and the palette.
  try {
    if (auto service = ServiceContainer::instance().tryFind<GlobalCommandService>())
      provider_->setCommands(std::make_shared<const std::vector<Command>>(service->getGlobalCommands(this)));
  } catch (const std::exception&) {
    provider_->setCommands({});
  }
}

void BaseNavigation::applyLayout() {
  phone_ = controller_->isMobileLayout();
  sidebar_->setVisible(!phone_);
  appBar_->setVisible(phone_);
  tabBar_->setVisible(phone_);
  if (phone_) sidebar_->removePopup();
  refreshTopBar();
  refreshAppBar();
  refreshBand();
  placeAddButton();
}

void BaseNavigation::refreshPages() {
  const int count = controller_->pageCount();
  std::vector<LazyIndexedStack::PageBuilder> builders;
  for (int i = 0; i < count; ++i)
    builders.push_back([this, i]() -> QWidget* {
      QWidget* page = nullptr;
      if (const PageFactory factory = navigationRegistry().pages.factory(i)) {
        page = factory(*controller_);
      } else if (i == MainPage::agentChat && navigationRegistry().openers.agentChat) {
        page = navigationRegistry().openers.agentChat(AgentChatOptions{});
      }
      return page ? page : emptyPage();
    });
  const int selected = controller_->selectedIndex();
  pages_->setChildren(std::move(builders), selected < count ? selected : MainPage::home);
  tabBar_->setDestinations(getMobileDestinations(controller_->aiFeaturesEnabled()));
}

void BaseNavigation::refreshSelection() {
  const int selected = controller_->selectedIndex();
  // A selection beyond the list (the chat page after the AI features were switched off) shows Home.
  pages_->setIndex(selected < pages_->count() ? selected : MainPage::home);
  sidebar_->setSelectedIndex(selected);
  tabBar_->setSelectedIndex(phoneTabOfPage(selected, controller_->aiFeaturesEnabled()));
  refreshTopBar();
  refreshAppBar();
  refreshBand();
  placeAddButton();
}

void BaseNavigation::refreshTopBar() {
  const MainNavigationController& nav = *controller_;
  topBar_->setSidebarState(nav.isNavigationExpanded(), !phone_);
  const int selected = nav.selectedIndex();
  topBar_->setTitle(desktopPageTitle(selected));
  const auto controllerOfHome = home();
  const auto& actions = navigationRegistry().home.topActions;
  if (selected == MainPage::home && controllerOfHome && actions) {
    if (!topBar_->topActions()) topBar_->setTopActions(actions(*controllerOfHome, this));
  } else {
    topBar_->setTopActions(nullptr);
  }
}

void BaseNavigation::refreshAppBar() {
  if (!phone_) return;
  const MainNavigationController& nav = *controller_;
  const bool ai = nav.aiFeaturesEnabled();
  const bool finnish = isFinnish(this);
  const int tab = phoneTabOfPage(nav.selectedIndex(), ai);
  const QString integrations = finnish ? QStringLiteral("Integraatiot") : QStringLiteral("Integrations");
  const QString settings = finnish ? QStringLiteral("Asetukset") : QStringLiteral("Settings");
  QString title = QStringLiteral("Kestrun");
  if (tab == 1) title = ai ? QStringLiteral("Kestrun AI") : integrations;
  if (tab == 2) title = ai ? integrations : settings;
  if (tab == 3) title = settings;
  appBarTitle_->setText(title);
  if (ai && tab == 1) {
    const Argb color = appTheme().isDark() ? 0xFFFECACA : 0xFFC2185B;
    appBarTitle_->label()->setStyleSheet(QStringLiteral("color: %1").arg(QColor::fromRgba(color).name()));
  } else {
    appBarTitle_->label()->setStyleSheet(QString());
  }

  // The account button.
  if (accountButton_) {
    accountButton_->hide();
    accountButton_->deleteLater();
  }
  accountButton_ = nullptr;
  const auto user = auth_ ? auth_->currentUser() : std::nullopt;
  if (user) {
    accountButton_ = appBarIcon(nav_glyph::user,
                                (finnish ? QStringLiteral("Kirjautuneena käyttäjänä") : QStringLiteral("Signed in as")) +
                                    QStringLiteral(" ") + QString::fromStdString(user->email.value_or("")),
                                getGreen(this), [this] { showUserProfileSheet(); });
  } else if (navigationRegistry().openers.loginView) {
    const QString signIn = finnish ? QStringLiteral("Kirjaudu sisään") : QStringLiteral("Sign in");
    accountButton_ = appBarIcon(nav_glyph::logIn, signIn, getRed(this), [this, signIn] {
      if (const auto& view = navigationRegistry().openers.loginView) {
        MobilePageOptions options;
        options.context = this;
        (void)MobileNavigationHelper::push(view(), signIn, options);
      }
    });
  }
  if (accountButton_) {
    accountButton_->setObjectName(QStringLiteral("phoneAccountButton"));
    static_cast<QHBoxLayout*>(accountButtonHolder_->layout())->insertWidget(0, accountButton_);
  }

  // The actions.
  QLayout* actions = appBarActions_->layout();
  while (QLayoutItem* item = actions->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  static_cast<QHBoxLayout*>(actions)->addStretch(1);
  const auto controllerOfHome = home();
  if (tab == 0 && controllerOfHome) {
    const HomeScreenPieces& pieces = navigationRegistry().home;
    if (pieces.mobileAddWidgetButton)
      if (QWidget* addWidget = pieces.mobileAddWidgetButton(this, *controllerOfHome)) actions->addWidget(addWidget);
    QWidget* edit = nullptr;
    if (controllerOfHome->isEditing() && pieces.mobileDoneButton) edit = pieces.mobileDoneButton(this, *controllerOfHome);
    if (!edit) {
      const bool editing = controllerOfHome->isEditing();
      std::weak_ptr<AbstractHomePageController> weak = controllerOfHome;
      edit = appBarIcon(editing ? glyph::check : nav_glyph::pencil,
                        finnish ? QStringLiteral("Muokkaa koontinäyttöä") : QStringLiteral("Edit dashboard"),
                        argb(appTheme().iconColor), [weak] {
                          if (auto c = weak.lock()) (void)c->toggleDashboardEditing();
                        });
      edit->setObjectName(editing ? QStringLiteral("phoneDoneButton") : QStringLiteral("phoneEditButton"));
    }
    actions->addWidget(edit);
  } else if (ai && tab == 1) {
    if (const auto& chatActions = navigationRegistry().openers.agentChatAppBarActions)
      for (QWidget* w : chatActions(this, true)) actions->addWidget(w);
  }
}

void BaseNavigation::refreshBand() {
  const int tab = phoneTabOfPage(controller_->selectedIndex(), controller_->aiFeaturesEnabled());
  band_->setVisible(phone_ && tab == 0);
  const auto controllerOfHome = home();
  const bool wanted = phone_ && tab == 0 && controllerOfHome && controllerOfHome->dashboardNames().size() >= 2;
  if (wanted && !strip_) {
    strip_ = new DashboardTabStrip(controllerOfHome, [this](QWidget*, const std::string& name, const QRectF& rect) {
      showPillContextMenu(name, rect);
    });
    band_->layout()->addWidget(strip_);
  } else if (!wanted && strip_) {
    strip_->hide();
    strip_->deleteLater();
    strip_ = nullptr;
  }
}

void BaseNavigation::placeAddButton() {
  const bool ai = controller_->aiFeaturesEnabled();
  const bool offer = ServiceContainer::instance().isRegistered<AbstractHomePageController>() ||
                     (ai && navigationRegistry().openers.agentChat);
  const bool show = phone_ && controller_->selectedIndex() == MainPage::home && offer;
  addButton_->setVisible(show);
  if (!show) return;
  addButton_->move(width() - 16 - 56, height() - tabBar_->height() - 16 - 56);
  addButton_->raise();
}

void BaseNavigation::openCommandPalette() { openCommandPaletteWithGlobalCommands(this); }

void BaseNavigation::showUserProfileSheet() {
  const auto user = auth_ ? auth_->currentUser() : std::nullopt;
  const bool finnish = isFinnish(this);
  auto* overlay = new ModalOverlay(this, QColor(0, 0, 0, 128), true);
  QPointer<ModalOverlay> guard(overlay);
  QPointer<BaseNavigation> self(this);
  auto* sheet = new SurfaceFrame;
  sheet->setObjectName(QStringLiteral("userProfileSheet"));
  sheet->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dialogBackground), Qt::transparent, 0, 16, true}; });
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(20, 8, 20, 24);
  column->setSpacing(12);
  auto* handle = new SurfaceFrame;
  handle->setFixedSize(36, 5);
  handle->setSurfaceStyle({withOpacity(argb(appTheme().scheme.onSurface), 0.3), Qt::transparent, 0, 2.5});
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* account = new QHBoxLayout;
  account->setSpacing(12);
  account->addWidget(new GlyphLabel(nav_glyph::user, 24, getGreen(this)));
  auto* texts = new QVBoxLayout;
  texts->addWidget(new ThemedLabel(finnish ? QStringLiteral("Kirjautuneena käyttäjänä") : QStringLiteral("Signed in as"), [] {
    return appTheme().text.bodySmall.withColor(0xFF8E8E93);
  }));
  texts->addWidget(new ThemedLabel(
      user && user->email && !user->email->empty() ? QString::fromStdString(*user->email) : QStringLiteral("Unknown user"),
      [] { return appTheme().text.bodyLarge.withWeight(600); }));
  account->addLayout(texts, 1);
  column->addLayout(account);
  auto button = [&](const QString& label, std::function<void(QWidget*)> run, bool outlined = false) {
    KestrunLabelButton* b = outlined ? static_cast<KestrunLabelButton*>(new KestrunOutlinedButton(label))
                                     : static_cast<KestrunLabelButton*>(new KestrunButton(label));
    b->setShrinkWrap(false);
    b->setOnPressed([guard, self, run] {
      if (guard) guard->finish(std::nullopt);
      if (self && run) run(self);
    });
    column->addWidget(b);
  };
  button(finnish ? QStringLiteral("Ohjeet ja aloitusopas") : QStringLiteral("Help & getting started"),
         [](QWidget* context) { showHelpAndGettingStarted(context); }, true);
  button(finnish ? QStringLiteral("Avaa komentopaletti") : QStringLiteral("Open command palette"),
         [](QWidget* context) { openCommandPaletteWithGlobalCommands(context); }, true);
  button(finnish ? QStringLiteral("Kirjaudu ulos") : QStringLiteral("Sign out"), [](QWidget*) {
    if (const auto& signOut = navigationRegistry().account.signOut) signOut();
  });
  overlay->setPanel(sheet, ModalOverlay::Placement::bottom, 600);
}

void BaseNavigation::showPillContextMenu(const std::string& name, const QRectF& rect) {
  const auto controllerOfHome = home();
  if (!controllerOfHome) return;
  const HomeScreenPieces& pieces = navigationRegistry().home;
  QPointer<BaseNavigation> self(this);
  std::vector<KestrunMenuItem> items;
  if (pieces.showDashboardRenameDialog) {
    KestrunMenuItem rename;
    rename.icon = nav_glyph::pencil;
    rename.label = QStringLiteral("Rename");
    rename.onTap = [self, controllerOfHome, name] {
      const auto& dialog = navigationRegistry().home.showDashboardRenameDialog;
      if (self && dialog)
        (void)dialog(self, name, [controllerOfHome, name](const std::string& newName) {
          controllerOfHome->renameDashboard(name, newName);
        });
    };
    items.push_back(rename);
  }
  if (pieces.showDashboardDeleteDialog && controllerOfHome->dashboardNames().size() > 1) {
    KestrunMenuItem remove;
    remove.icon = nav_glyph::trash;
    remove.label = QStringLiteral("Delete");
    remove.iconColor = remove.textColor = getRed(this);
    remove.onTap = [self, controllerOfHome, name] {
      const auto& dialog = navigationRegistry().home.showDashboardDeleteDialog;
      if (self && dialog) (void)dialog(self, [controllerOfHome, name] { controllerOfHome->removeDashboard(name); });
    };
    items.push_back(remove);
  }
  if (items.empty()) return;
  const QWidget* w = window();
  KestrunMenuPosition position{rect.left(), rect.bottom(), (w ? w->width() : rect.right()) - rect.right(),
                               (w ? w->height() : rect.bottom()) - rect.bottom()};
  try {
    (void)showKestrunContextMenu(this, items, true, std::nullopt, position);
  } catch (const std::exception&) {
  }
}

}  // namespace kestrun
