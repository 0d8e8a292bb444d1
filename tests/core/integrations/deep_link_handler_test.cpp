#include "core/integrations/oauth/deep_link_handler.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "core/integrations/oauth/deep_link_query.h"
#include "oauth_test_support.h"
#include "support/log_capture.h"

using namespace kestrun;
using kestrun::oauth_test::FakeLinkReceiver;

namespace {

struct HandlerRig {
  std::shared_ptr<FakeLinkReceiver> receiver = std::make_shared<FakeLinkReceiver>();
  std::vector<std::string> console;
  std::vector<OAuthCallback> published;
  DeepLinkHandler handler{receiver, [this](const std::string& line) { console.push_back(line); }};

  HandlerRig() {
    handler.subscribe([this](const OAuthCallback& c) { published.push_back(c); });
  }
  bool printed(const std::string& line) const {
    return std::find(console.begin(), console.end(), line) != console.end();
  }
  std::string allConsole() const {
    std::string all;
    for (const auto& l : console) all += l + "\n";
    return all;
  }
};

}  // namespace

TEST(DeepLinkHandler, PublishesAnOAuthCallbackWithBothValuesAndPrintsOnlyRedactedLinks) {
  kestrun::testing::LogCapture log;
  HandlerRig rig;
  rig.handler.initialize();
  rig.receiver->deliver("kestrun://oauth/callback/garmin?code=A&state=B");
  ASSERT_EQ(rig.published.size(), 1u);
  EXPECT_EQ(rig.published[0], (OAuthCallback{"garmin", "A", "B"}));
  EXPECT_TRUE(rig.printed(
      "[DeepLinkHandler] Link received while running: kestrun://oauth/callback/garmin?code=redacted&state=redacted"));
  EXPECT_TRUE(
      rig.printed("[DeepLinkHandler] Parsed OAuth callback service=garmin host=oauth path=/callback/garmin "
                  "queryKeys=[code,state]"));
  EXPECT_TRUE(rig.printed("[DeepLinkHandler] Emitting OAuth callback: service=garmin hasCode=true hasState=true"));
  EXPECT_EQ(rig.allConsole().find("=A"), std::string::npos);
  EXPECT_EQ(rig.allConsole().find("=B"), std::string::npos);
  // Console only: nothing of the handler reaches the log file.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("DeepLinkHandler"), std::string::npos) << line;
}

TEST(DeepLinkHandler, DropsEveryLinkThatIsNotAnOAuthCallback) {
  const struct {
    const char* link;
    const char* message;
  } cases[] = {
      {"kestrun://oauth/callback/garmin/extra?code=A&state=B",
       "[DeepLinkHandler] URI path does not match OAuth callback pattern: /callback/garmin/extra"},
      {"kestrun://oauth/callback/?code=A&state=B",
       "[DeepLinkHandler] URI path does not match OAuth callback pattern: /callback/"},
      {"kestrun://oauth/callback/gär?code=A",
       "[DeepLinkHandler] URI path does not match OAuth callback pattern: "
       "/callback/g%C3%A4r"},
      {"kestrun://oauth/Callback/garmin",
       "[DeepLinkHandler] URI path does not match OAuth callback pattern: "
       "/Callback/garmin"},
      {"kestrun://other/callback/garmin?code=A", "[DeepLinkHandler] Ignoring non-oauth host: other"},
      {"https://oauth/callback/garmin?code=A&state=B",
       "[DeepLinkHandler] Ignoring non-kestrun URI: https://oauth/callback/garmin?code=redacted&state=redacted"},
      {"kestrunx://oauth/callback/garmin",
       "[DeepLinkHandler] Ignoring non-kestrun URI: kestrunx://oauth/callback/garmin"},
  };
  for (const auto& c : cases) {
    HandlerRig rig;
    rig.handler.initialize();
    rig.receiver->deliver(c.link);
    EXPECT_TRUE(rig.published.empty()) << c.link;
    EXPECT_TRUE(rig.printed(c.message)) << c.link << "\n" << rig.allConsole();
  }
}

TEST(DeepLinkHandler, ReadsOnlyTheExactKeysAndPublishesIncompleteCallbacksAllTheSame) {
  HandlerRig rig;
  rig.handler.initialize();
  rig.receiver->deliver("kestrun://oauth/callback/polar?Code=X&state=S");
  ASSERT_EQ(rig.published.size(), 1u);
  EXPECT_EQ(rig.published[0], (OAuthCallback{"polar", std::nullopt, "S"}));
  EXPECT_TRUE(rig.printed(
      "[DeepLinkHandler] Link received while running: kestrun://oauth/callback/polar?Code=redacted&state=redacted"));
  EXPECT_TRUE(rig.printed("[DeepLinkHandler] Missing required query parameters. hasCode=false hasState=true"));
  EXPECT_EQ(rig.allConsole().find("X"), std::string::npos);
}

TEST(DeepLinkHandler, HandlesTheLaunchLinkOnceAndReportsReceiverFailures) {
  HandlerRig rig;
  rig.receiver->launchLink = QStringLiteral("kestrun://oauth/callback/oura?code=C1&state=S1");
  rig.handler.initialize();
  rig.handler.initialize();
  ASSERT_EQ(rig.published.size(), 1u);
  EXPECT_EQ(rig.published[0].service, "oura");
  EXPECT_TRUE(rig.printed(
      "[DeepLinkHandler] Initial link received: kestrun://oauth/callback/oura?code=redacted&state=redacted"));
  EXPECT_TRUE(rig.printed("[DeepLinkHandler] Already initialized, skipping"));
  EXPECT_TRUE(rig.handler.isInitialized());

  HandlerRig failing;
  failing.receiver->failInitialLink = true;
  failing.handler.initialize();
  EXPECT_TRUE(failing.printed("[DeepLinkHandler] Error getting initial link: receiver unavailable"));
  emit failing.receiver->linkError(QStringLiteral("stream broke"));
  failing.receiver->deliver("kestrun://oauth/callback/garmin?code=A&state=B");
  EXPECT_TRUE(failing.printed("[DeepLinkHandler] Error in uriLinkStream: stream broke"));
  EXPECT_EQ(failing.published.size(), 1u);  // the stream goes on after an error
  EXPECT_TRUE(failing.printed("[DeepLinkHandler] Initialized successfully"));
}

TEST(DeepLinkHandler, ListenersAddedLaterMissEarlierCallbacks) {
  HandlerRig rig;
  rig.handler.initialize();
  rig.receiver->deliver("kestrun://oauth/callback/garmin?code=A&state=B");
  std::vector<OAuthCallback> late;
  rig.handler.subscribe([&](const OAuthCallback& c) { late.push_back(c); });
  EXPECT_TRUE(late.empty());
  rig.receiver->deliver("kestrun://oauth/callback/polar?code=A&state=B");
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].service, "polar");
}

TEST(DeepLinkQuery, DecodesPercentAndPlusAndKeepsTheLastValueOfARepeatedKey) {
  const auto parameters =
      decodeLinkQuery(QUrl(QStringLiteral("kestrun://oauth/callback/x?code=a+b%2Bc%20d&&=skip&flag&state=1&state=2")));
  const LinkQueryParameters expected = {{"code", "a b+c d"}, {"flag", ""}, {"state", "2"}};
  EXPECT_EQ(parameters, expected);
}

TEST(DeepLinkQuery, LoggableLinksRedactCodeAndStateInAnyCase) {
  const struct {
    const char* link;
    const char* loggable;
  } cases[] = {
      {"kestrun://oauth/callback/garmin", "kestrun://oauth/callback/garmin"},
      {"kestrun://oauth/callback/garmin?STATE=s&x=a+b&Code=c",
       "kestrun://oauth/callback/garmin?STATE=redacted&x=a+b&Code=redacted"},
      {"kestrun://oauth/callback/garmin?code=a%26b#frag", "kestrun://oauth/callback/garmin?code=redacted#frag"},
  };
  for (const auto& c : cases) EXPECT_EQ(loggableLink(QUrl(QString::fromUtf8(c.link))), c.loggable) << c.link;
  EXPECT_EQ((OAuthCallback{"garmin", "A", std::nullopt}).toString(),
            "OAuthCallback(service: garmin, hasCode: true, hasState: false)");
}
