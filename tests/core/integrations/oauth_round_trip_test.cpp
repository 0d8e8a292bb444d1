// The whole connection on 127.0.0.1: a fake Kestrun Cloud answers the connect call with a consent page on
// itself, a fake browser follows it, is sent back to the kestrun: link and hands that to the local socket
// of the app's receiver, as the desktop's `kestrun <link>` process does.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>

#include "core/integrations/oauth/deep_link_handler.h"
#include "core/integrations/oauth/oauth_callback_intake.h"
#include "core/integrations/oauth/oauth_coordinator.h"
#include "core/platform/local_deep_link_receiver.h"
#include "oauth_test_support.h"
#include "support/log_capture.h"

using namespace kestrun;
using namespace kestrun::oauth_test;

namespace {

const std::string kCodeA = "codeA-4f2a91";
const std::string kStateB = "stateB-81c9d3";

std::string readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

TEST(OAuthRoundTrip, ConnectsOuraThroughTheBrowserAndTheLocalSocketWithoutShowingItsSecrets) {
  QTemporaryDir dir;
  kestrun::testing::LogCapture log(dir.filePath("logs").toStdString());
  std::string console;  // everything printed to the console, from any source
  std::mutex consoleMutex;
  auto toConsole = [&](const std::string& text) {
    std::lock_guard lock(consoleMutex);
    console += text + "\n";
  };
  LogManager::setConsoleSink(toConsole);
  http::setConsoleTraceSink(toConsole);

  FakeKestrunCloud cloud;
  cloud.returnFromConsent("oura", "kestrun://oauth/callback/oura?code=" + kCodeA + "&state=" + kStateB);
  auto receiver = std::make_shared<LocalDeepLinkReceiver>(std::nullopt, dir.filePath("links"));
  ASSERT_TRUE(receiver->listen());
  auto handler = std::make_shared<DeepLinkHandler>(receiver, toConsole);
  auto intake = std::make_shared<OAuthCallbackIntake>(handler);
  intake->initialize();
  handler->initialize();
  auto requests = std::make_shared<http::RequestLogProvider>();
  auto client = http::createKestrunHttpClient(requests, std::make_shared<SignedOutAccount>(), cloud.baseUrl());

  std::atomic<bool> handedOver = false;
  auto browser = std::make_shared<FakeBrowser>();
  browser->follow = [&](const std::string& address) {
    httplib::Client web(cloud.baseUrl());
    const auto page = web.Get(address.substr(cloud.baseUrl().size()));
    if (!page || page->status != 302) return;
    handedOver = forwardDeepLink(receiver->socketPath().toStdString(), page->get_header_value("Location"),
                                 std::chrono::seconds(5));
  };
  OAuthCoordinator coordinator(client, intake, browser);

  auto future = coordinator.startOAuthFlow("oura");
  ASSERT_TRUE(runUntilFinished(future));
  browser->join();
  ASSERT_EQ(failureOf(future), nullptr);
  EXPECT_EQ(future.result(), OAuthResult::connected());
  EXPECT_TRUE(handedOver);

  const auto exchange = cloud.callsTo("/api/oura/oauth2/callback");
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_EQ(exchange[0].method, "POST");
  EXPECT_EQ(exchange[0].body, (nlohmann::json{{"code", kCodeA}, {"state", kStateB}}));
  EXPECT_NE(console.find("[DeepLinkHandler] Link received while running: "
                         "kestrun://oauth/callback/oura?code=redacted&state=redacted"),
            std::string::npos)
      << console;
  EXPECT_TRUE(log.contains("[OAuthCoordinator] Successfully connected to oura"));

  const std::string logFile = readAll(QString::fromStdString(LogManager::logFilePath()));
  EXPECT_NE(logFile.find("[OAuthCoordinator] Opening provider URL: " + cloud.consentAddress("oura")),
            std::string::npos);
  std::string requestLog;
  for (const auto& entry : requests->logs()) {
    requestLog += entry.method + " " + entry.url + " " + entry.errorMessage.value_or("");
    for (const auto& [k, v] : entry.requestHeaders) requestLog += " " + k + ": " + v;
  }
  EXPECT_NE(requestLog.find("POST " + cloud.baseUrl() + "/api/oura/oauth2/callback"), std::string::npos);
  for (const auto& secret : {kCodeA, kStateB}) {
    EXPECT_EQ(logFile.find(secret), std::string::npos) << logFile;
    EXPECT_EQ(requestLog.find(secret), std::string::npos) << requestLog;
    EXPECT_EQ(console.find(secret), std::string::npos) << console;
  }
  http::setConsoleTraceSink(nullptr);
}

TEST(DeepLinkReceiver, TakesOverAStaleSocketButNotOneThatAnswers) {
  QTemporaryDir dir;
  const QString path = dir.filePath("links");
  {
    QFile stale(path);  // left behind by a process that ended
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  LocalDeepLinkReceiver first(std::nullopt, path);
  EXPECT_TRUE(first.listen());
  EXPECT_TRUE(deepLinkSocketAnswers(path.toStdString()));

  kestrun::testing::LogCapture log;
  LocalDeepLinkReceiver second(QStringLiteral("kestrun://oauth/callback/oura?code=A&state=B"), path);
  EXPECT_FALSE(second.listen());
  EXPECT_TRUE(log.contains("[DeepLinkReceiver] Another running Kestrun receives the links; this one takes none"));
  EXPECT_EQ(second.initialLink(), QStringLiteral("kestrun://oauth/callback/oura?code=A&state=B"));
  EXPECT_TRUE(first.isListening());
}

TEST(DeepLinkReceiver, DeliversAForwardedLinkAndRefusesWhatItCannotCarry) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("links").toStdString();
  EXPECT_FALSE(forwardDeepLink(path, "kestrun://oauth/callback/oura", std::chrono::seconds(1)));  // nobody listens

  LocalDeepLinkReceiver receiver(std::nullopt, QString::fromStdString(path));
  ASSERT_TRUE(receiver.listen());
  std::vector<QString> links;
  QObject::connect(&receiver, &DeepLinkReceiver::linkReceived, [&](const QString& l) { links.push_back(l); });
  const struct {
    std::string link;
    bool delivered;
  } cases[] = {
      {"kestrun://oauth/callback/oura?code=A&state=B", true},
      {"kestrun://oauth/callback/oura?code=A\nkestrun://oauth/callback/garmin", false},
      {"kestrun://" + std::string(LocalDeepLinkReceiver::kMaxLinkBytes, 'x'), false},
  };
  for (const auto& c : cases) {
    std::atomic<int> result = -1;
    std::thread sender([&] { result = forwardDeepLink(path, c.link, std::chrono::seconds(5)) ? 1 : 0; });
    runUntil([&] { return result != -1; });
    sender.join();
    EXPECT_EQ(result == 1, c.delivered) << c.link.substr(0, 60);
  }
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], QStringLiteral("kestrun://oauth/callback/oura?code=A&state=B"));
}

TEST(DeepLinkReceiver, FindsTheLinkAmongTheStartArguments) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> link;
  } cases[] = {
      {{}, std::nullopt},
      {{"--flag", "kestrun://oauth/callback/garmin?code=A"}, "kestrun://oauth/callback/garmin?code=A"},
      {{"KESTRUN://oauth/callback/polar"}, "KESTRUN://oauth/callback/polar"},
      {{"kestrun", "https://example.com"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(deepLinkInArguments(c.arguments), c.link);
}
