#include "core/app_update/app_update_service.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "core/account/auth_repository.h"
#include "core/config/package_info.h"
#include "core/http/http_client.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/preferences.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

using namespace kestrun;

namespace {

class FakePresenter : public UpdatePresenter {
 public:
  bool finnish = false;
  std::string notificationTitle, notificationMessage;
  std::vector<Action> actions;
  int dismissals = 0;
  bool dialogOpen = false;
  Action cancel;
  std::string snackbarTitle, snackbarMessage;
  std::string messageTitle, messageText;
  std::string revealed;
  double lastProgress = -1;

  bool useFinnish() const override { return finnish; }
  void showUpdateNotification(const std::string& t, const std::string& m, std::vector<Action> a) override {
    notificationTitle = t;
    notificationMessage = m;
    actions = std::move(a);
  }
  void dismissAllNotifications() override { ++dismissals; }
  void showProgressDialog(const std::string&, Action c) override {
    dialogOpen = true;
    cancel = std::move(c);
  }
  void updateProgress(double p, const std::string&) override { lastProgress = p; }
  bool isDialogOpen() const override { return dialogOpen; }
  void closeDialog() override { dialogOpen = false; }
  void showErrorSnackbar(const std::string& t, const std::string& m) override {
    snackbarTitle = t;
    snackbarMessage = m;
  }
  void showMessageDialog(const std::string& t, const std::string& text, const std::string&) override {
    messageTitle = t;
    messageText = text;
  }
  void revealFolder(const std::string& folder) override { revealed = folder; }
};

class AppUpdateServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::setConsoleSink([](const std::string&) {});
    server.server().Get("/latest-app-versions", [this](const httplib::Request&, httplib::Response& r) {
      ++versionRequests;
      r.set_content(feed, "application/json");
    });
    server.server().Get("/downloads/kestrun.AppImage", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(300000, 'k'), "application/octet-stream");
    });
    server.server().Get("/downloads/missing.AppImage", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("not here", "text/plain");
    });
    server.server().Get("/downloads/cut-off.AppImage", [](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(300'000, "application/octet-stream",
                             [](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;  // the connection drops after 1,000 bytes
                               return sink.write(std::string(1000, 'k').data(), 1000);
                             });
    });
    server.server().Get("/downloads/slow.AppImage", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (offset > 2'000'000) {
          sink.done();
          return true;
        }
        return sink.write(std::string(10000, 's').data(), 10000);
      });
    });
    server.start();
    http::HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.validateStatus = [](int s) { return s > 0 && s < 500; };
    client = std::make_shared<http::HttpClient>(options);
    preferences = std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString());
    Preferences::setShared(preferences);
    AppUpdateService::Options o;
    o.firstCheckDelay = std::chrono::milliseconds(10);
    o.checkInterval = std::chrono::milliseconds(3'600'000);
    o.downloadFolder = dir.path().toStdString();
    service = std::make_unique<AppUpdateService>(
        client, [] { return std::string("1.2.3"); }, presenter, o);
  }
  void TearDown() override {
    LogManager::setConsoleSink(nullptr);
    Preferences::setShared(nullptr);
  }

  // Everything the tests wait for (a check or a download ending, a status, a message shown) comes with the
  // service's stateChanged signal, so the wait ends on that signal however long a loaded machine takes; a
  // deadline here once ended a download's wait before the download did.
  void waitUntil(const std::function<bool()>& condition) {
    QEventLoop loop;
    QObject::connect(service.get(), &AppUpdateService::stateChanged, &loop, [&] {
      if (condition()) loop.quit();
    });
    if (!condition()) loop.exec();
  }
  void checkAndWait() {
    service->checkForUpdates();
    waitUntil([&] { return !service->isChecking(); });
  }

  QTemporaryDir dir;
  test::FakeHttpServer server;
  std::string feed = R"({"version":"1.3.0","downloadUrlMac":"/downloads/kestrun.dmg","downloadUrlLinux":"/downloads/kestrun.AppImage"})";
  std::atomic<int> versionRequests = 0;  // counted on the server's thread
  std::shared_ptr<http::HttpClient> client;
  std::shared_ptr<Preferences> preferences;
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::unique_ptr<AppUpdateService> service;
};

}  // namespace

TEST(AppUpdateVersions, ComparesTheFirstThreeNumbers) {
  struct Case {
    const char* latest;
    bool newer;
  } cases[] = {{"1.2.4", true}, {"1.3", true}, {"2", true}, {"1.2.3", false}, {"1.2.3.9", false}, {"1.2", false},
               {"1.1.9", false}, {"0.9.9", false}};
  for (const auto& c : cases) EXPECT_EQ(AppUpdateService::isNewerVersion("1.2.3", c.latest), c.newer) << c.latest;
  EXPECT_FALSE(AppUpdateService::isNewerVersion("1.2", "1.2.0"));
  EXPECT_THROW(AppUpdateService::isNewerVersion("1.2.3", "1.3.0-beta"), ArgumentError);
  EXPECT_THROW(AppUpdateService::isNewerVersion("1..3", "1.3.0"), ArgumentError);
}

TEST(AppUpdateVersions, FileSizesInUnitsOf1024) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 B"},          {1023, "1023 B"},           {1024, "1.0 KB"}, {1536, "1.5 KB"},
               {1048576, "1.0 MB"}, {1073741824, "1.0 GB"}, {5368709120, "5.0 GB"}};
  for (const auto& c : cases) EXPECT_EQ(AppUpdateService::formatFileSize(c.bytes), c.text);
}

TEST_F(AppUpdateServiceTest, ANewerVersionIsOfferedInEnglishAndFinnish) {
  checkAndWait();
  EXPECT_EQ(presenter->notificationTitle, "Update Available");
  EXPECT_EQ(presenter->notificationMessage, "A new version (1.3.0) is available.");
  ASSERT_EQ(presenter->actions.size(), 2u);
  EXPECT_EQ(presenter->actions[0].label, "Update Now");
  EXPECT_EQ(presenter->actions[1].label, "Later");

  presenter->finnish = true;
  checkAndWait();
  EXPECT_EQ(presenter->notificationTitle, "Päivitys saatavilla");
  EXPECT_EQ(presenter->notificationMessage, "Uusi versio (1.3.0) on saatavilla.");
  EXPECT_EQ(presenter->actions[0].label, "Päivitä nyt");
}

// End to end as the app runs it: the running version from the package information, the feed through the
// hosted-service client with its interceptors.
TEST_F(AppUpdateServiceTest, TheRunningVersionIsComparedWithTheFeedThroughTheHostedServiceClient) {
  http::setConsoleTraceSink([](const std::string&) {});
  const auto requestLog = std::make_shared<http::RequestLogProvider>();
  auto hosted = http::createKestrunHttpClient(requestLog, std::make_shared<DemoAuthRepository>(), server.baseUrl());
  AppUpdateService::Options o;
  o.downloadFolder = dir.path().toStdString();
  service = std::make_unique<AppUpdateService>(hosted, [] { return packageInfo().version; }, presenter, o);

  const std::string running = packageInfo().version;
  ASSERT_EQ(running, buildVersion());
  const size_t lastDot = running.rfind('.');
  ASSERT_NE(lastDot, std::string::npos);
  const std::string newer = running.substr(0, lastDot + 1) + std::to_string(std::stoi(running.substr(lastDot + 1)) + 1);

  feed = R"({"version":")" + running + R"(","downloadUrlLinux":"/downloads/kestrun.AppImage"})";
  checkAndWait();
  EXPECT_TRUE(presenter->notificationTitle.empty());

  feed = R"({"version":")" + newer + R"(","downloadUrlLinux":"/downloads/kestrun.AppImage"})";
  checkAndWait();
  EXPECT_EQ(presenter->notificationTitle, "Update Available");
  EXPECT_EQ(presenter->notificationMessage, "A new version (" + newer + ") is available.");
  EXPECT_EQ(requestLog->logs().size(), 2u);
  http::setConsoleTraceSink(nullptr);
}

TEST_F(AppUpdateServiceTest, NothingIsOfferedWithoutAVersionALinuxAssetOrANewerOne) {
  for (const char* body : {R"({"downloadUrlLinux":"/x"})", R"({"version":"1.4.0","downloadUrlMac":"/x.dmg"})",
                           R"({"version":"1.2.3","downloadUrlLinux":"/x"})", R"(["not","an","object"])",
                           R"({"version":"1.3.0-beta","downloadUrlLinux":"/x"})"}) {
    feed = body;
    checkAndWait();
    EXPECT_TRUE(presenter->notificationTitle.empty()) << body;
  }
}

TEST_F(AppUpdateServiceTest, LaterStopsEveryCheckForTheRestOfTheRun) {
  checkAndWait();
  presenter->actions[1].onPressed();
  EXPECT_FALSE(service->checksAllowed());
  const int before = versionRequests;
  checkAndWait();
  EXPECT_EQ(versionRequests, before);
}

TEST_F(AppUpdateServiceTest, ScheduleRunsAFirstCheckAndTheCloseHookStopsTheTimer) {
  service->init();
  EXPECT_TRUE(service->hasHourlyTimer());
  waitUntil([&] { return versionRequests == 1 && !service->isChecking(); });
  EXPECT_EQ(versionRequests, 1);
  service->onClose();
  EXPECT_FALSE(service->hasHourlyTimer());

  service->setAutoCheckEnabled(false);
  EXPECT_EQ(preferences->getBool("auto_check_updates_enabled"), false);
  service->init();
  EXPECT_FALSE(service->hasHourlyTimer());
}

TEST_F(AppUpdateServiceTest, ADownloadIsSavedShownAndNeverRun) {
  checkAndWait();
  presenter->actions[0].onPressed();
  EXPECT_TRUE(service->isDownloading());
  EXPECT_TRUE(presenter->dialogOpen);
  waitUntil([&] { return !service->isDownloading(); });
  const QString target = dir.filePath("update.AppImage");
  ASSERT_TRUE(QFile::exists(target));
  EXPECT_EQ(QFile(target).size(), 300000);
  EXPECT_FALSE(presenter->dialogOpen);
  EXPECT_EQ(presenter->messageTitle, "Update Downloaded");
  EXPECT_NE(presenter->messageText.find(target.toStdString()), std::string::npos);
  EXPECT_EQ(presenter->revealed, dir.path().toStdString());
  EXPECT_EQ(service->downloadStatus(), "");
  EXPECT_EQ(service->downloadProgress(), 0);
}

TEST_F(AppUpdateServiceTest, AnErrorAnswerIsNeverSavedAsTheUpdate) {
  service->downloadAndInstall(server.baseUrl() + "/downloads/missing.AppImage");
  waitUntil([&] { return !service->isDownloading(); });
  EXPECT_FALSE(QFile::exists(dir.filePath("update.AppImage")));
  EXPECT_FALSE(QFile::exists(dir.filePath("update.AppImage.part")));
  EXPECT_EQ(presenter->snackbarTitle, "Update Error");
  EXPECT_EQ(presenter->snackbarMessage, "Failed to download update. Please try again later.");
  EXPECT_TRUE(presenter->revealed.empty());
}

TEST_F(AppUpdateServiceTest, CancelStopsTheDownloadAndSaysSo) {
  service->downloadAndInstall(server.baseUrl() + "/downloads/slow.AppImage");
  waitUntil([&] { return service->downloadStatus().rfind("Downloading: ", 0) == 0; });
  presenter->cancel.onPressed();
  EXPECT_FALSE(presenter->dialogOpen);
  EXPECT_FALSE(service->isDownloading());
  waitUntil([&] { return !presenter->snackbarMessage.empty(); });
  EXPECT_EQ(presenter->snackbarMessage, "Download cancelled.");
  EXPECT_FALSE(QFile::exists(dir.filePath("update.AppImage")));
}

TEST_F(AppUpdateServiceTest, ASecondDownloadWhileOneRunsDoesNothing) {
  service->downloadAndInstall(server.baseUrl() + "/downloads/slow.AppImage");
  presenter->dialogOpen = false;
  service->downloadAndInstall(server.baseUrl() + "/downloads/kestrun.AppImage");
  EXPECT_FALSE(presenter->dialogOpen);  // no second dialog
  presenter->cancel.onPressed();
  waitUntil([&] { return !presenter->snackbarMessage.empty(); });
}

TEST_F(AppUpdateServiceTest, AFailedDownloadIsNeitherSavedNorShownAsDone) {
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/downloads/missing.AppImage", "Failed to download update. Please try again later."},
      {"/downloads/cut-off.AppImage", "Connection error. Please check your internet connection."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    presenter->snackbarMessage.clear();
    presenter->messageTitle.clear();
    service->downloadAndInstall(server.baseUrl() + c.path);
    waitUntil([&] { return !service->isDownloading(); });
    EXPECT_FALSE(QFile::exists(dir.filePath("update.AppImage")));
    EXPECT_FALSE(QFile::exists(dir.filePath("update.AppImage.part")));
    EXPECT_EQ(presenter->snackbarTitle, "Update Error");
    EXPECT_EQ(presenter->snackbarMessage, c.message);
    EXPECT_TRUE(presenter->messageTitle.empty());
    EXPECT_TRUE(presenter->revealed.empty());
    EXPECT_TRUE(service->downloadedPath().empty());
  }
}

TEST_F(AppUpdateServiceTest, AnUnreadableVersionsAnswerIsLoggedAndOffersNothing) {
  const struct {
    const char* body;
    bool logged;
  } cases[] = {
      {R"({"downloadUrlLinux":"/x"})", false},
      {R"({"version":null,"downloadUrlLinux":"/x"})", false},
      {R"({"version":"1.2.3","downloadUrlLinux":"/x"})", false},
      {R"(["not","an","object"])", true},
      {R"({"version":"1.3.0-beta","downloadUrlLinux":"/x"})", true},
      {R"({"version":2,"downloadUrlLinux":"/x"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    kestrun::testing::LogCapture log;
    feed = c.body;
    checkAndWait();
    EXPECT_TRUE(presenter->notificationTitle.empty());
    EXPECT_EQ(log.contains("Error checking for updates"), c.logged);
  }
}

TEST_F(AppUpdateServiceTest, ADownloadThatCannotBeStoredIsNotShownAsDone) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("update.AppImage"));  // the target name is taken by a folder
  service->downloadAndInstall(server.baseUrl() + "/downloads/kestrun.AppImage");
  waitUntil([&] { return !service->isDownloading(); });
  EXPECT_EQ(presenter->snackbarTitle, "Update Error");
  EXPECT_EQ(presenter->snackbarMessage, "Failed to download update. Please try again later.");
  EXPECT_TRUE(presenter->messageTitle.empty());
  EXPECT_TRUE(presenter->revealed.empty());
  EXPECT_TRUE(service->downloadedPath().empty());
  EXPECT_FALSE(QFile::exists(dir.filePath("update.AppImage.part")));
}
