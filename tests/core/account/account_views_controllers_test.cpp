// The sign-in and registration controllers and the feedback service against the loopback fakes of the
// hosted account service and Kestrun Cloud.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <mutex>

#include "core/account/auth_notifier.h"
#include "core/account/feedback_api_service.h"
#include "core/account/login_view_controller.h"
#include "core/account/register_view_controller.h"
#include "core/account/fake_account_services.h"
#include "core/kernel/service_container.h"
#include "support/fake_http_server.h"

namespace kestrun {
namespace {

bool awaitAccountFuture(QFuture<bool> future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
  return future.result();
}

class AccountViewsRig : public ::testing::Test {
 protected:
  void SetUp() override {
    auth_ = std::make_shared<AuthNotifier>(rig_.repository,
                                           AuthNotifierServices{[](std::function<void()> task) { task(); }, nullptr});
    auth_->initialize();
    ServiceContainer::instance().put(auth_);
  }
  void TearDown() override {
    ServiceContainer::instance().remove<AuthNotifier>();
    auth_->dispose();
  }
  test::AccountRig rig_;
  std::shared_ptr<AuthNotifier> auth_;
};

TEST_F(AccountViewsRig, LoginViewShowsTheRefusalUntilTheNextEditAndSignsIn) {
  LoginViewController login;
  login.setAuthNotifier(auth_);
  login.setEmail(QString::fromStdString(test::FakeHostedAuthService::kEmail));
  login.setPassword(QStringLiteral("wrong"));
  EXPECT_FALSE(awaitAccountFuture(login.attemptEmailLogin()));
  EXPECT_EQ(login.errorMessage(), QStringLiteral("Invalid email or password"));
  EXPECT_FALSE(login.isLoading());
  login.setPassword(QStringLiteral("wrong2"));
  EXPECT_FALSE(login.errorMessage());

  login.setPassword(QString::fromStdString(test::FakeHostedAuthService::kPassword));
  EXPECT_TRUE(awaitAccountFuture(login.attemptEmailLogin()));
  EXPECT_TRUE(auth_->isSignedIn());
  EXPECT_TRUE(login.isLoading());  // the view closes or resets it

  LoginViewController withoutAuth;
  EXPECT_FALSE(awaitAccountFuture(withoutAuth.attemptEmailLogin()));
  EXPECT_EQ(withoutAuth.errorMessage(), QStringLiteral("Something went wrong. Please try again."));
}

TEST_F(AccountViewsRig, RegisterViewLocalChecksSendNothing) {
  struct Case {
    const char* email;
    const char* password;
    const char* confirm;
    bool terms;
    const char* message;
  };
  const Case cases[] = {
      {"", "secret1", "secret2", true, "Passwords don't match"},
      {"", "secret1", "secret1", true, "Email is required"},
      {"a@b.fi", "12345", "12345", true, "Password must be at least 6 characters"},
      {"a@b.fi", "123456", "123456", false, "You must accept the Privacy Policy and Terms of Service"},
  };
  for (const Case& c : cases) {
    RegisterViewController reg;
    reg.setEmail(QString::fromUtf8(c.email));
    reg.setPassword(QString::fromUtf8(c.password));
    reg.setConfirmPassword(QString::fromUtf8(c.confirm));
    reg.setTermsAccepted(c.terms);
    EXPECT_FALSE(awaitAccountFuture(reg.attemptRegister())) << c.message;
    EXPECT_EQ(reg.errorMessage(), QString::fromUtf8(c.message));
    if (!c.terms) {
      reg.setTermsAccepted(true);
      EXPECT_FALSE(reg.errorMessage());
    }
  }
  std::lock_guard lock(rig_.cloud.mutex_);
  EXPECT_TRUE(rig_.cloud.createBodies.empty());
}

TEST_F(AccountViewsRig, RegisterViewSignUpOutcomes) {
  auto fill = [](RegisterViewController& reg) {
    reg.setEmail(QStringLiteral("new@example.com"));
    reg.setPassword(QStringLiteral("secret42"));
    reg.setConfirmPassword(QStringLiteral("secret42"));
    reg.setTermsAccepted(true);
  };
  {
    rig_.auth.signUpAwaitsConfirmation = true;
    RegisterViewController reg;
    fill(reg);
    EXPECT_TRUE(awaitAccountFuture(reg.attemptRegister()));
    EXPECT_FALSE(reg.errorMessage());
    EXPECT_FALSE(auth_->isSignedIn());
  }
  {
    rig_.auth.signUpAwaitsConfirmation = false;
    rig_.cloud.createStatus = 409;
    RegisterViewController reg;
    fill(reg);
    EXPECT_FALSE(awaitAccountFuture(reg.attemptRegister()));
    EXPECT_EQ(reg.errorMessage(), QStringLiteral("Failed to finish account setup. Please try signing in again."));
    EXPECT_TRUE(auth_->isSignedIn());
    std::lock_guard lock(rig_.cloud.mutex_);
    ASSERT_FALSE(rig_.cloud.createBodies.empty());
    const auto body = nlohmann::json::parse(rig_.cloud.createBodies.back());
    EXPECT_EQ(body.value("email", ""), "new@example.com");
    EXPECT_EQ(body.value("signupSource", ""), "web");
  }
}

// A loopback Kestrun Cloud that records feedback bodies and answers with a set status.
struct FeedbackServer {
  FeedbackServer() {
    server.server().Post("/api/feedback", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      bodies.push_back(req.body);
      res.status = status;
    });
    server.start();
    client = std::make_shared<http::HttpClient>(http::HttpClientOptions{server.baseUrl()});
  }
  test::FakeHttpServer server;
  std::shared_ptr<http::HttpClient> client;
  std::mutex mutex;
  std::vector<std::string> bodies;
  int status = 201;
};

TEST(FeedbackDialogServiceTest, BodyKeysAndOnlyTwoHundredsCountAsSent) {
  FeedbackSubmission s;
  s.type = "data_issue";
  s.message = "  Sleep is\nmissing  \n";
  s.contactEmail = "   ";
  s.context = Json{{"route", nullptr}, {"locale", "fi"}, {"brightness", "dark"}};
  s.diagnostics = Json{{"screenSize", {{"width", 1280}, {"height", 800}}}, {"textScale", 1.0}};
  const Json body = buildFeedbackBody(s, "1.2.3");
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "message", "appVersion", "platform", "source", "includeDiagnostics",
                                            "context"}));
  EXPECT_EQ(body["message"], "Sleep is\nmissing");
  EXPECT_EQ(body["platform"], "linux");

  s.contactEmail = " me@example.com ";
  s.includeDiagnostics = true;
  const Json withAll = buildFeedbackBody(s, "1.2.3");
  EXPECT_EQ(withAll["contactEmail"], "me@example.com");
  EXPECT_EQ(withAll["diagnostics"]["screenSize"]["width"], 1280);

  FeedbackServer cloud;
  FeedbackApiService service(cloud.client);
  EXPECT_NO_THROW(service.submitFeedback(s));
  cloud.status = 400;
  EXPECT_THROW(service.submitFeedback(s), FeedbackSendError);
  std::lock_guard lock(cloud.mutex);
  ASSERT_EQ(cloud.bodies.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(cloud.bodies[0]).value("type", ""), "data_issue");
}

}  // namespace
}  // namespace kestrun
