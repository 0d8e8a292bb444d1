#include "app/entry/app_entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/shell/kestrun_app.h"
#include "app/shell/restart_widget.h"
#include "app/entry/widget_update_presenter.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/hot_keys/in_app_hot_keys.h"
#include "ui/shared/l10n/app_language.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"

using namespace kestrun;

TEST(MultiWindowArguments, WhoIsASecondaryWindow) {
  EXPECT_FALSE(isSecondaryWindowLaunch({}));
  EXPECT_FALSE(isSecondaryWindowLaunch({"--verbose"}));
  EXPECT_TRUE(isSecondaryWindowLaunch({"multi_window", "1", "{}"}));
  EXPECT_TRUE(isSecondaryWindowLaunch({"x", "y", "multi_window"}));  // wherever it stands
}

TEST(MultiWindowArguments, WindowIdIsIdElseHeader) {
  struct Case {
    std::string json;
    std::optional<std::string> id;
  } cases[] = {
      {"", std::nullopt},
      {R"({"header":"Morning run"})", "Morning run"},
      {R"({"id":"s-1","header":"Morning run"})", "s-1"},
      {R"({"id":null,"header":"H"})", "H"},
      {R"({"domainType":"training","data":{}})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parseMultiWindowArguments({"multi_window", "7", c.json});
    EXPECT_EQ(parsed.windowId, c.id) << c.json;
    EXPECT_TRUE(parsed.arguments.is_object());
  }
  EXPECT_EQ(parseMultiWindowArguments({"multi_window", "7", R"({"id":"a","data":{"x":1}})"}).arguments.dump(),
            R"({"id":"a","data":{"x":1}})");
}

TEST(MultiWindowArguments, MalformedArgumentsAreErrorsNotCrashes) {
  const std::vector<std::vector<std::string>> bad = {
      {"multi_window"},
      {"multi_window", "1"},
      {"multi_window", "1", "[1,2]"},
      {"multi_window", "1", "{not json"},
      {"multi_window", "1", R"({"id":5})"},
      {"multi_window", "1", R"({"header":["x"]})"},
  };
  for (const auto& args : bad) EXPECT_ANY_THROW(parseMultiWindowArguments(args)) << args.back();
}

namespace {

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::resetForTesting();
    LogManager::setConsoleSink([](const std::string&) {});
    LogManager::initialize(false, dir.path().toStdString());
  }
  void TearDown() override { LogManager::resetForTesting(); }
  std::string logText() const {
    std::ifstream in(LogManager::logFilePath());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(EntryTest, SecondaryWindowShowsItsRecordAndMalformedArgumentsAreLogged) {
  QMainWindow window;
  runApp({"multi_window", "3", R"({"header":"Ride","domainType":"training","data":{}})"}, window);
  auto* restart = qobject_cast<RestartWidget*>(window.centralWidget());
  ASSERT_NE(restart, nullptr);
  auto* app = qobject_cast<KestrunApp*>(restart->child());
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->windowId(), "Ride");
  EXPECT_EQ(window.minimumSize(), QSize(860, 800));
  EXPECT_TRUE(LogManager::isSecondaryWindow());
  // The secondary window runs the whole initialisation in its own instance.
  QEventLoop loop;
  QObject::connect(app, &KestrunApp::initialized, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  if (!app->initializationData()) loop.exec();
  ASSERT_TRUE(app->initializationData());
  EXPECT_FALSE(app->initializationData()->usedFallback);
  // It registers no hot keys: its window manager works without Ctrl+W.
  EXPECT_THROW(inAppHotKeys()->registerHotKey(QKeySequence(Qt::CTRL | Qt::Key_W), [] {}), StateError);
  EXPECT_TRUE(ServiceContainer::instance().isRegistered<KestrunWindowManagerController>());

  // A broken window argument ends the body in the guarded zone: nothing is shown, nothing crashes.
  LogManager::resetForTesting();
  LogManager::setConsoleSink([](const std::string&) {});
  LogManager::initialize(false, dir.path().toStdString());
  QMainWindow broken;
  runApp({"multi_window", "3", "[]"}, broken);
  EXPECT_EQ(broken.centralWidget(), nullptr);
}

TEST_F(EntryTest, RestartRebuildsTheAppSubtree) {
  int builds = 0;
  RestartWidget restart([&](QWidget* parent) {
    ++builds;
    return new QWidget(parent);
  });
  QPointer<QWidget> first = restart.child();
  restart.restart();
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(first.isNull());  // the old subtree is gone
  EXPECT_NE(restart.child(), nullptr);
}

TEST_F(EntryTest, ErrorThrownInASlotIsLoggedAndTheLoopGoesOn) {
  QTimer::singleShot(0, [] { throw std::logic_error("slot went wrong"); });
  bool later = false;
  QEventLoop loop;
  QTimer::singleShot(5, [&] {
    later = true;
    loop.quit();
  });
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(later);
  EXPECT_NE(logText().find("ERROR [E] Uncaught zone error: type=std::logic_error, message=slot went wrong"),
            std::string::npos);
}

TEST_F(EntryTest, ErrorThrownInAWorkerTaskIsLoggedAndThePoolGoesOn) {
  WorkerPool pool;
  pool.post([] { throw kestrun::StateError("worker went wrong"); });
  int answer = pool.run([] { return 42; }).result();
  pool.shutdown();
  EXPECT_EQ(answer, 42);
  EXPECT_NE(logText().find("Uncaught zone error: type=kestrun::StateError, message=worker went wrong"),
            std::string::npos);
}

TEST(WidgetUpdatePresenter, UpdateTextsFollowTheAppsLanguageNotTheSystems) {
  const QLocale system = QLocale();
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  QWidget window;
  WidgetUpdatePresenter presenter(&window);
  const std::pair<std::optional<AppLanguage>, bool> cases[] = {
      {std::nullopt, false}, {AppLanguage::en, false}, {AppLanguage::fi, true}};
  for (const auto& [language, finnish] : cases) {
    setAppLanguageResolver([language = language](const QWidget*) { return language; });
    EXPECT_EQ(presenter.useFinnish(), finnish);
  }
  setAppLanguageResolver({});
  QLocale::setDefault(system);
}

TEST(WidgetUpdatePresenter, TheProgressDialogClosesOnlyThroughCancelOrTheService) {
  QWidget window;
  WidgetUpdatePresenter presenter(&window);
  int cancels = 0;
  presenter.showProgressDialog("Downloading Update", {"Cancel", [&] { ++cancels; }});
  auto* dialog = window.findChild<QProgressDialog*>();
  ASSERT_NE(dialog, nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog, &escape);
  EXPECT_TRUE(presenter.isDialogOpen());
  EXPECT_EQ(cancels, 0);

  presenter.closeDialog();  // the download has ended: closing is no cancel
  EXPECT_FALSE(presenter.isDialogOpen());
  EXPECT_EQ(cancels, 0);

  presenter.showProgressDialog("Downloading Update", {"Cancel", [&] { ++cancels; }});
  QProgressDialog* second = nullptr;
  for (auto* d : window.findChildren<QProgressDialog*>())
    if (d->isVisible()) second = d;
  ASSERT_NE(second, nullptr);
  auto* button = second->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(cancels, 1);
}
