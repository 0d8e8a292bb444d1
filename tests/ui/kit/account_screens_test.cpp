// The sign-in view, the registration form, the feedback dialog and the account screens in a window,
// against the loopback fakes of the hosted account service and Kestrun Cloud; and their screenshots in
// both themes under <build>/gallery/account/.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <condition_variable>
#include <QtConcurrent/QtConcurrentRun>

#include "core/account/auth_notifier.h"
#include "core/account/fake_account_services.h"
#include "core/account/feedback_api_service.h"
#include "core/account/login_view_controller.h"
#include "core/account/register_view_controller.h"
#include "core/account/simple_account_state.h"
#include "kit_test_support.h"
#include "support/gallery_shots.h"
#include "ui/account/account_screens.h"
#include "ui/account/feedback_dialog.h"
#include "ui/account/login_view.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/data_display/small_data_pieces.h"
#include "ui/shared/notifications/notification_controller.h"
#include "ui/shared/utils/url_launcher.h"

namespace kestrun {
namespace {

using test::drain;
using test::makeWindow;

void awaitAccountUi(const std::function<bool()>& done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  drain();
}

KestrunUserInfo accountUserInfo(const std::string& displayName, std::vector<std::string> integrations) {
  KestrunUserInfo info;
  info.user.id = "k1";
  info.user.email = "aino.virtanen@example.fi";
  info.user.displayName = displayName;
  for (auto& key : integrations) info.integrations.push_back({key});
  return info;
}

void shootAccount(QWidget* w, const QString& name, bool dark) {
  QDir().mkpath(test::galleryDir() + "/account");
  test::saveGrab(w, "account/" + name + (dark ? "_dark" : "_light"));
}

// A loopback Kestrun Cloud for feedback: records bodies, answers with a set status.
struct AccountFeedbackCloud {
  AccountFeedbackCloud() {
    server.server().Post("/api/feedback", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex);
      bodies.push_back(req.body);
      released.wait(lock, [this] { return !holding; });
      res.status = status;
    });
    server.start();
    client = std::make_shared<http::HttpClient>(http::HttpClientOptions{server.baseUrl()});
  }
  ~AccountFeedbackCloud() { release(); }
  size_t count() {
    std::lock_guard lock(mutex);
    return bodies.size();
  }
  test::FakeHttpServer server;
  std::shared_ptr<http::HttpClient> client;
  std::mutex mutex;
  std::vector<std::string> bodies;
  int status = 201;
  bool holding = false;  // answers wait until release()
  std::condition_variable released;
  void release() {
    {
      std::lock_guard lock(mutex);
      holding = false;
    }
    released.notify_all();
  }
};

class AccountScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notifications_ = std::make_shared<NotificationController>([](int, std::function<void()>) {});
    ServiceContainer::instance().put(notifications_);
  }
  void TearDown() override { ServiceContainer::instance().remove<NotificationController>(); }
  std::shared_ptr<NotificationController> notifications_;
};

TEST_F(AccountScreensTest, LoginViewShowsTheRefusalUnderBothFieldsUntilTyping) {
  test::AccountRig rig;
  auto auth = std::make_shared<AuthNotifier>(rig.repository,
                                             AuthNotifierServices{[](std::function<void()> task) { task(); }, nullptr});
  auth->initialize();
  auto window = makeWindow(900);
  auto* view = new LoginView(true, {}, auth, window.get());
  view->resize(560, 600);
  view->show();
  drain();
  view->form()->emailField()->setText(QString::fromStdString(test::FakeHostedAuthService::kEmail));
  view->form()->passwordField()->setText(QStringLiteral("wrong"));
  view->form()->submit();
  EXPECT_TRUE(view->findChild<KestrunIconSvgAnimated*>(QStringLiteral("busyBike"))->isVisibleTo(view));
  awaitAccountUi([&] { return !view->controller()->isLoading(); });
  EXPECT_EQ(view->form()->emailField()->errorText(), QStringLiteral("Invalid email or password"));
  EXPECT_EQ(view->form()->passwordField()->errorText(), QStringLiteral("Invalid email or password"));
  view->form()->emailField()->setText(QStringLiteral("mika@example.co"));
  EXPECT_TRUE(view->form()->emailField()->errorText().isEmpty());
  EXPECT_TRUE(view->form()->passwordField()->errorText().isEmpty());

  // Enter signs in with the sign-in form's fields, also while the registration form is shown.
  view->controller()->setShowRegister(true);
  view->form()->emailField()->setText(QString::fromStdString(test::FakeHostedAuthService::kEmail));
  view->form()->passwordField()->setText(QString::fromStdString(test::FakeHostedAuthService::kPassword));
  QTest::keyClick(view->registerView()->confirmField()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(view->controller()->isLoading());
  awaitAccountUi([&] { return view->controller()->email().isEmpty(); });
  EXPECT_TRUE(auth->isSignedIn());

  // "Forgot password?" opens the web site's sign-in page.
  struct RecordingLauncher : UrlLauncher {
    bool canLaunch(const QString&) override { return true; }
    bool launch(const QString& url) override {
      opened << url;
      return true;
    }
    QStringList opened;
  };
  auto launcher = std::make_shared<RecordingLauncher>();
  setUrlLauncher(launcher);
  view->controller()->setShowRegister(false);
  test::click(view->findChild<QWidget*>(QStringLiteral("forgot_password_button")));
  setUrlLauncher(nullptr);
  ASSERT_EQ(launcher->opened.size(), 1);
  EXPECT_TRUE(launcher->opened[0].endsWith(QStringLiteral("/sign-in")));
  auth->dispose();
}

TEST_F(AccountScreensTest, FeedbackDialogSendsOnlyWhatItShould) {
  AccountFeedbackCloud cloud;
  auto service = std::make_shared<FeedbackApiService>(cloud.client);
  auto window = makeWindow(900);
  int closed = 0;
  auto* dialog = new FeedbackDialog([&closed] { ++closed; }, service, window.get());
  dialog->show();
  drain();

  dialog->setMessage(QStringLiteral("  \n \t"));
  dialog->submit();
  ASSERT_EQ(notifications_->notifications().size(), 1u);
  EXPECT_EQ(notifications_->notifications().back().message, QStringLiteral("Write a message before sending feedback."));
  EXPECT_FALSE(dialog->isSubmitting());

  dialog->setMessage(QStringLiteral("The sleep chart skips Sunday."));
  dialog->setContactEmail(QStringLiteral("   "));
  cloud.status = 400;
  bool finished = false;
  QObject::connect(dialog, &FeedbackDialog::submitFinished, [&finished](bool) { finished = true; });
  dialog->submit();
  // The answer may already be in when submit returns (a fast worker runs the continuation at once).
  EXPECT_TRUE(dialog->isSubmitting() || finished);
  awaitAccountUi([&] { return finished; });
  EXPECT_EQ(notifications_->notifications().back().message, QStringLiteral("Could not send feedback. Please try again later."));
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(dialog->isSubmitting());
  ASSERT_EQ(cloud.count(), 1u);
  const auto body = nlohmann::json::parse(cloud.bodies[0]);
  EXPECT_FALSE(body.contains("contactEmail"));
  EXPECT_TRUE(body.contains("context"));
  EXPECT_FALSE(body.contains("diagnostics"));
  EXPECT_EQ(body["includeDiagnostics"], false);

  cloud.status = 201;
  finished = false;
  dialog->setIncludeDiagnostics(true);
  dialog->submit();
  awaitAccountUi([&] { return finished; });
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(notifications_->notifications().back().title, QStringLiteral("Feedback sent"));
  const auto second = nlohmann::json::parse(cloud.bodies[1]);
  EXPECT_TRUE(second["diagnostics"]["screenSize"]["width"].is_number_integer());
}

TEST_F(AccountScreensTest, AccountScreensShowDistinctChipsEveryRowAndCancelDeletesNothing) {
  auto card = std::make_unique<UserInfoCard>(accountUserInfo("", {"garmin", "polar", "garmin", "mystery"}));
  EXPECT_EQ(card->findChildren<IntegrationChip*>().size(), 3);
  EXPECT_EQ(UserInfoCard::avatarLetter(accountUserInfo("", {})), QStringLiteral("A"));
  EXPECT_EQ(UserInfoCard::avatarLetter(accountUserInfo("eero", {})), QStringLiteral("E"));
  KestrunUserInfo nobody;
  EXPECT_EQ(UserInfoCard::avatarLetter(nobody), QStringLiteral("?"));
  EXPECT_TRUE(UserInfoCard(accountUserInfo("Aino", {})).findChildren<IntegrationChip*>().isEmpty());

  auto state = std::make_shared<SimpleAccountState>();
  state->setUser(accountUserInfo("Aino Virtanen", {"garmin", "garmin"}));
  auto window = makeWindow(390, 800);
  int deletions = 0;
  auto* page = new AccountSettingsMobile(state, [&deletions] { ++deletions; }, {}, window.get());
  page->resize(390, 800);
  page->show();
  drain();
  auto* services = page->findChild<QWidget*>(QStringLiteral("connectedServices"));
  ASSERT_TRUE(services);
  EXPECT_EQ(services->findChildren<IosSettingsListTile*>().size(), 2);

  std::optional<bool> answered;
  QObject::connect(page, &AccountSettingsMobile::deletionAnswered, [&answered](bool d) { answered = d; });
  page->confirmDeletion();
  drain();
  test::click(test::findButton(window.get(), QStringLiteral("Cancel")));
  awaitAccountUi([&] { return answered.has_value(); });
  EXPECT_EQ(answered, std::optional<bool>(false));
  EXPECT_EQ(deletions, 0);

  answered.reset();
  page->confirmDeletion();
  drain();
  test::click(test::findButton(window.get(), QStringLiteral("Delete account")));
  awaitAccountUi([&] { return answered.has_value(); });
  EXPECT_EQ(deletions, 1);

  state->setUser(std::nullopt);  // signed out: only the sign-in header
  drain();
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("connectedServices")));
}

TEST_F(AccountScreensTest, AccountScreensGallery) {
  for (bool dark : {false, true}) {
    {
      auto window = makeWindow(900, 720, dark);
      test::AccountRig rig;
      auto auth = std::make_shared<AuthNotifier>(
          rig.repository, AuthNotifierServices{[](std::function<void()> task) { task(); }, nullptr});
      auth->initialize();
      auto* view = new LoginView(true, {}, auth);
      auto* chrome = new KestrunDialogChrome(true, view, {}, {}, {}, 600);
      chrome->setParent(window.get());
      chrome->setFixedWidth(560);
      chrome->resize(560, 560);
      chrome->show();
      drain();
      shootAccount(chrome, "sign_in_idle", dark);
      view->form()->emailField()->setText(QStringLiteral("aino.virtanen@example.fi"));
      view->form()->passwordField()->setText(QStringLiteral("not-my-password"));
      view->form()->submit();
      awaitAccountUi([&] { return !view->controller()->isLoading(); });
      shootAccount(chrome, "sign_in_invalid_credentials", dark);

      view->controller()->setShowRegister(true);
      auto* reg = view->registerView();
      for (auto* f : reg->findChildren<KestrunDenseTextField*>()) {
        if (f->objectName() == QLatin1String("register_email_field")) f->setText(QStringLiteral("aino.virtanen@example.fi"));
        else f->setText(QStringLiteral("kesäyö-2025"));
      }
      reg->submit();
      drain();
      shootAccount(chrome, "register_consent_error", dark);
      EXPECT_EQ(reg->confirmField()->errorText(), QStringLiteral("You must accept the Privacy Policy and Terms of Service"));
      auth->dispose();
    }
    {
      auto window = makeWindow(900, 720, dark);
      AccountFeedbackCloud cloud;
      auto* dialog = new FeedbackDialog({}, std::make_shared<FeedbackApiService>(cloud.client));
      auto* chrome = new KestrunDialogChrome(true, dialog, QStringLiteral("Send feedback"), {}, {}, 520);
      chrome->setParent(window.get());
      chrome->setFixedWidth(520);
      chrome->show();
      dialog->setType("data_issue");
      dialog->setMessage(QStringLiteral("Last night's sleep from Oura shows twice on the sleep page.\nIt started after the "
                                        "update on Monday."));
      dialog->setContactEmail(QStringLiteral("aino.virtanen@example.fi"));
      dialog->setIncludeDiagnostics(true);
      chrome->adjustSize();
      drain();
      shootAccount(chrome, "feedback_filled", dark);
      {
        std::lock_guard lock(cloud.mutex);
        cloud.holding = true;
      }
      bool finished = false;
      QObject::connect(dialog, &FeedbackDialog::submitFinished, [&finished](bool) { finished = true; });
      dialog->submit();
      drain();
      shootAccount(chrome, "feedback_sending", dark);
      cloud.release();
      awaitAccountUi([&] { return finished; });
    }
    {
      auto window = makeWindow(900, 400, dark);
      auto* card = new UserInfoCard(accountUserInfo("Aino Virtanen", {"garmin", "polar", "oura"}), window.get());
      card->setFixedWidth(520);
      card->adjustSize();
      card->show();
      drain();
      shootAccount(card, "user_info_card", dark);
    }
    {
      auto window = makeWindow(390, 760, dark);
      auto state = std::make_shared<SimpleAccountState>();
      state->setUser(accountUserInfo("Aino Virtanen", {"garmin", "polar"}));
      auto* page = new AccountSettingsMobile(state, [] {}, {}, window.get());
      page->resize(390, 760);
      page->show();
      drain();
      shootAccount(page, "phone_account_page", dark);
    }
  }
  ThemeManager::instance().setDarkMode(false);
}

}  // namespace
}  // namespace kestrun
