// Screenshots of the navigation frame in the light and the dark theme, over a sketch of a home page: the
// shell at 1440 × 900 and collapsed at 1000 × 800, the Explore popup, the palette with found sessions, a sync
// card, the phone layout at 599 pixels, the licences page and a secondary window. Saved as
// <build>/gallery/shell-*.png; the checks are what each picture must show.
#include <QHBoxLayout>
#include <QPainter>
#include <QPromise>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/shell/sub_window_content.h"
#include "core/data/database/kestrun_database.h"
#include "shell_test_support.h"
#include "support/gallery_shots.h"
#include "ui/features/licenses/licenses_page.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/navigation/commands/command_palette.h"
#include "ui/navigation/sidebar/desktop_sidebar_navigation.h"
#include "ui/navigation/sidebar/f_sidebar.h"
#include "ui/navigation/top_bar/desktop_window_top_bar.h"
#include "ui/navigation/top_bar/sync_status_indicators.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

// What the home page looks like at a glance: a grid of dashboard tiles with figures and small charts.
class HomeSketch : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    const KitTheme& k = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), argb(t.scaffoldBackground));
    struct Tile {
      const char* title;
      const char* value;
      int kind;  // 0 figure, 1 bars, 2 line
    };
    const Tile tiles[] = {{"Weekly distance", "42.7 km", 1}, {"Fitness (CTL)", "58", 2},  {"Resting HR", "47 bpm", 0},
                          {"Sleep score", "84", 1},          {"Training load", "312", 2}, {"VO2max", "54.1", 0}};
    const int columns = width() > 900 ? 3 : width() > 560 ? 2 : 1;
    const double gap = 16, tileW = (width() - gap * (columns + 1)) / columns, tileH = 170;
    for (int i = 0; i < 6; ++i) {
      const QRectF r(gap + (i % columns) * (tileW + gap), gap + (i / columns) * (tileH + gap), tileW, tileH);
      if (r.top() > height()) break;
      p.setPen(QPen(argb(k.border), 1));
      p.setBrush(argb(k.card));
      p.drawRoundedRect(r, 10, 10);
      p.setPen(argb(k.mutedForeground));
      p.setFont(t.text.labelMedium.font());
      p.drawText(r.adjusted(14, 10, -14, 0), Qt::AlignLeft | Qt::AlignTop, tiles[i].title);
      p.setPen(argb(k.foreground));
      p.setFont(t.text.titleLarge.withWeight(700).font());
      p.drawText(r.adjusted(14, 30, -14, 0), Qt::AlignLeft | Qt::AlignTop, tiles[i].value);
      const QRectF chart = r.adjusted(14, 72, -14, -14);
      const QColor accent = argb(i % 2 ? (t.isDark() ? 0xFF60A5FA : 0xFF2563EB) : (t.isDark() ? 0xFFF472B6 : 0xFFC2185B));
      if (tiles[i].kind == 1) {
        for (int b = 0; b < 12; ++b) {
          const double h = chart.height() * (0.3 + 0.6 * std::fabs(std::sin(b * 0.9 + i)));
          p.fillRect(QRectF(chart.left() + b * chart.width() / 12 + 2, chart.bottom() - h, chart.width() / 12 - 4, h),
                     withOpacity(accent, 0.8));
        }
      } else if (tiles[i].kind == 2) {
        QPainterPath path;
        for (int x = 0; x <= 40; ++x) {
          const double y = chart.bottom() - chart.height() * (0.4 + 0.3 * std::sin(x / 6.0 + i) + 0.01 * x);
          const QPointF pt(chart.left() + chart.width() * x / 40, y);
          if (x == 0) path.moveTo(pt);
          else path.lineTo(pt);
        }
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
      }
    }
  }
};

GenericSearchRecord session(const std::string& id, const std::string& type, const char* start, double km, int minutes,
                            const char* tag = nullptr) {
  TrainingSessionSearchResult r;
  r.id = id;
  r.type = type;
  r.integration = "garmin";
  r.distance = km * 1000;
  r.duration = minutes * 60;
  r.startTime = DateTime::parse(start);
  if (tag) r.tags.push_back(Json{{"color", "#E11D48"}, {"customName", tag}, {"tagTypeCode", "race"}});
  return r;
}

GenericSearchRecord night(const char* day, int64_t seconds, int score) {
  SleepSessionSearchResult r;
  r.id = day;
  r.integration = "oura";
  r.date = DateTime::parse(day);
  r.duration = seconds;
  r.sleepScore = score;
  return r;
}

class ShellGalleryTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    home_ = registerHome({"Training", "Recovery", "Race prep"});
    navigationRegistry().pages.registerPage(MainPage::home, [](MainNavigationController&) { return new HomeSketch; });
    navigationRegistry().home.topActions = [](AbstractHomePageController& c, QWidget*) -> QWidget* {
      auto* row = new QWidget;
      auto* l = new QHBoxLayout(row);
      l->setContentsMargins(0, 0, 0, 0);
      l->setSpacing(6);
      auto* selector = new KestrunOutlinedButton(QString::fromStdString(*c.currentDashboardName()) + "  \u25BE");
      l->addWidget(selector);
      auto* add = new KestrunTextIconButton(0xE13D, "Widget");
      l->addWidget(add);
      return row;
    };
    navigationRegistry().openers.showSettingsNavigation = [](QWidget*) {};
    navigationRegistry().openers.agentChat = [](const AgentChatOptions&) { return new QWidget; };
    navigationRegistry().openers.openTrainingSessionDetailsById = [](const std::string&) {};
  }
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
    drain();
    setCommandPaletteHooksForTesting({});
    ThemeManager::instance().setDarkMode(false);
    ShellFixture::TearDown();
  }
  void theme(bool dark) {
    ThemeManager::instance().setDarkMode(dark);
    ThemeManager::instance().install();
  }
  static QString suffix(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }

  std::shared_ptr<FakeHomePageController> home_;
};

}  // namespace

TEST_F(ShellGalleryTest, DesktopExpandedAndCollapsed) {
  for (bool dark : {false, true}) {
    theme(dark);
    showShell(1440, 900);
    ASSERT_TRUE(shell_->controller().isNavigationExpanded());
    EXPECT_NE(shell_->topBar()->topActions(), nullptr);
    saveGrab(navigator_.get(), "shell-desktop-1440-" + suffix(dark));
    navigator_.reset();
    ServiceContainer::instance().remove<MainNavigationController>();

    showShell(1000, 800);
    ASSERT_FALSE(shell_->controller().isNavigationExpanded());
    EXPECT_EQ(shell_->sidebar()->width(), 57);
    shell_->controller().handleScreenChanged(MainPage::planning);
    EXPECT_EQ(shell_->topBar()->titleLabel()->text(), "Planning");
    shell_->controller().handleScreenChanged(MainPage::home);
    drain();
    saveGrab(navigator_.get(), "shell-desktop-1000-collapsed-" + suffix(dark));

    // The Explore popup beside the rail.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(shell_->sidebar()->item(1)->row(), &enter);
    ASSERT_NE(shell_->sidebar()->popup(), nullptr);
    shell_->sidebar()->popup()->findChild<QVariantAnimation*>()->setCurrentTime(200);
    saveGrab(navigator_.get(), "shell-explore-popup-" + suffix(dark));
    navigator_.reset();
    ServiceContainer::instance().remove<MainNavigationController>();
  }
}

TEST_F(ShellGalleryTest, PaletteWithFoundSessions) {
  ManualTimers timers;
  CommandPaletteHooks hooks;
  hooks.debounceTimers = timers.factory();
  hooks.search = [](const std::string&) {
    return QtFuture::makeReadyFuture(std::vector<GenericSearchRecord>{
        session("a", "running", "2025-04-09T06:45:12.000", 12.4, 61, "Race"),
        session("b", "trail running", "2025-04-06T09:02:40.000", 21.3, 148),
        session("c", "running", "2025-04-03T17:31:05.000", 8.1, 42), night("2025-04-02", 27900, 86)});
  };
  setCommandPaletteHooksForTesting(hooks);
  navigationRegistry().openers.sleepDetailsView = [](const std::string&, const std::string&) { return new QWidget; };
  for (bool dark : {false, true}) {
    theme(dark);
    showShell(1440, 900);
    showCommandDialog(shell_);
    drain();
    auto* palette = navigator_->findChild<CommandDialog*>();
    ASSERT_NE(palette, nullptr);
    palette->searchField()->setText("run");
    timers.advance(std::chrono::milliseconds(100));
    drain();
    ASSERT_GE(palette->entries().size(), 4u);
    EXPECT_EQ(palette->entries().front().name, "Ask Kestrun AI");
    palette->setSelectedIndex(1);
    saveGrab(navigator_.get(), "shell-palette-" + suffix(dark));
    for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
    drain();
    navigator_.reset();
    ServiceContainer::instance().remove<MainNavigationController>();
  }
}

TEST_F(ShellGalleryTest, SyncCard) {
  auto progress = std::make_shared<FakeSyncProgress>();
  progress->syncing = {{"polar", "Polar"}, {"garmin", "Garmin"}};
  progress->status = {{"polar", "Fetching sleep data..."}, {"garmin", "Starting sync..."}};
  progress->progress["polar"] = {{DomainType::training, 14, std::nullopt, SyncDataTypeStatus::completed, {}},
                                 {DomainType::sleep, 5, 20, SyncDataTypeStatus::inProgress, {}},
                                 {DomainType::activity, 3, std::nullopt, SyncDataTypeStatus::failed, {}}};
  navigationRegistry().integrations.syncProgress = progress;
  for (bool dark : {false, true}) {
    theme(dark);
    showShell(1440, 900);
    auto* status = navigator_->findChild<DesktopWindowTopBarSyncStatus*>();
    ASSERT_TRUE(status && status->isVisible());
    status->chip()->openOverlay();
    drain();
    ASSERT_NE(status->chip()->overlay(), nullptr);
    saveGrab(navigator_.get(), "shell-sync-card-" + suffix(dark));
    status->chip()->closeOverlay();
    navigator_.reset();
    ServiceContainer::instance().remove<MainNavigationController>();
  }
}

TEST_F(ShellGalleryTest, PhoneLayout) {
  for (bool dark : {false, true}) {
    theme(dark);
    showShell(599, 900);
    ASSERT_TRUE(shell_->isPhoneLayout());
    ASSERT_NE(shell_->dashboardStrip(), nullptr);
    EXPECT_TRUE(shell_->addButton()->isVisible());
    saveGrab(navigator_.get(), "shell-phone-599-" + suffix(dark));
    navigator_.reset();
    ServiceContainer::instance().remove<MainNavigationController>();
  }
}

TEST_F(ShellGalleryTest, LicencesPageAndSecondaryWindow) {
  QTemporaryDir dir;
  for (bool dark : {false, true}) {
    theme(dark);
    auto* page = new LicensesPage(false);
    auto licences = std::make_unique<KestrunAppNavigator>(new WindowButtonScaffold(page));
    licences->resize(1000, 800);
    licences->show();
    const QFuture<void> loaded = page->registry()->loaded();
    while (!loaded.isFinished()) QApplication::processEvents();
    drain();
    ASSERT_GE(page->registry()->titles().size(), 10);
    page->registry()->setExpanded(3, true);
    drain();
    saveGrab(licences.get(), "shell-licenses-" + suffix(dark));
    licences.reset();

    auto database = ServiceContainer::instance().put(std::make_shared<KestrunDatabase>(dir.path().toStdString()));
    auto secondary = std::make_unique<KestrunAppNavigator>(
        buildSubWindow(Json{{"id", "a"}, {"domainType", "DomainType.sleep"}}, std::string("a")));
    secondary->resize(900, 600);
    secondary->show();
    drain();
    saveGrab(secondary.get(), "shell-secondary-window-" + suffix(dark));
    secondary.reset();
    database->close();
    ServiceContainer::instance().remove<KestrunDatabase>();
  }
}
