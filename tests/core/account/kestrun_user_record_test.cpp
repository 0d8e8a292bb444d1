#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/account/kestrun_user.h"
#include "core/account/kestrun_user_api.h"
#include "core/kernel/errors.h"
#include "fake_account_services.h"

namespace kestrun {
namespace {

Json userMap() {
  return Json::parse(R"({"id":"k1","email":"mika@example.com","displayName":"Mika",
                         "createdAt":"2024-01-02T03:04:05.000Z","updatedAt":"2024-02-03T04:05:06.000Z"})");
}

TEST(KestrunUserRecord, ReadRules) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::optional<std::string> displayName;  // none: the read fails
    std::optional<std::string> polarUserId;
  };
  const Case cases[] = {
      {"complete", [](Json&) {}, "Mika", std::nullopt},
      {"no display name", [](Json& m) { m.erase("displayName"); }, "", std::nullopt},
      {"null display name", [](Json& m) { m["displayName"] = nullptr; }, "", std::nullopt},
      {"numeric Polar id", [](Json& m) { m["polarUserId"] = 12345; }, "Mika", "12345"},
      {"text Polar id", [](Json& m) { m["polarUserId"] = "p-9"; }, "Mika", "p-9"},
      {"null Polar id", [](Json& m) { m["polarUserId"] = nullptr; }, "Mika", std::nullopt},
      {"no createdAt", [](Json& m) { m.erase("createdAt"); }, std::nullopt, std::nullopt},
      {"numeric updatedAt", [](Json& m) { m["updatedAt"] = 1700000000; }, std::nullopt, std::nullopt},
      {"createdAt not a date", [](Json& m) { m["createdAt"] = "yesterday"; }, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json map = userMap();
    c.change(map);
    if (!c.displayName) {
      EXPECT_THROW(KestrunUser::fromMap(map), FormatError);
      continue;
    }
    const KestrunUser user = KestrunUser::fromMap(map);
    EXPECT_EQ(user.displayName, *c.displayName);
    EXPECT_EQ(user.polarUserId, c.polarUserId);
    EXPECT_EQ(user.createdAt, DateTime::utc(2024, 1, 2, 3, 4, 5));
  }
}

TEST(KestrunUserRecord, MapFormsEqualityAndApiBody) {
  KestrunUser user = KestrunUser::fromMap(userMap());
  EXPECT_EQ(user.toJson(),
            R"({"id":"k1","email":"mika@example.com","displayName":"Mika","createdAt":"2024-01-02T03:04:05.000Z",)"
            R"("updatedAt":"2024-02-03T04:05:06.000Z","polarUserId":null})");
  KestrunUser polar = user;
  polar.polarUserId = "p-1";
  EXPECT_EQ(user, polar);  // the Polar id takes no part
  EXPECT_EQ(std::hash<KestrunUser>()(user), std::hash<KestrunUser>()(polar));
  KestrunUser renamed = user;
  renamed.displayName = "Mika R";
  EXPECT_NE(user, renamed);

  const auto info = KestrunUserInfo::fromApiMap(Json::parse(test::userRecordBody()));
  EXPECT_EQ(info.user, user);
  EXPECT_EQ(info.toMap()["integrations"].dump(), R"([{"name":"garmin","method":"oauth"},{"name":"oura","method":"oauth"}])");
  KestrunUserInfo reordered = info;
  std::swap(reordered.integrations[0], reordered.integrations[1]);
  EXPECT_NE(info, reordered);

  for (const char* body : {R"({"user":{}})", R"({"integrations":[]})", R"({"user":"k1","integrations":[]})",
                           R"({"user":{"id":"k1"},"integrations":["garmin"]})", "[]"}) {
    EXPECT_THROW(KestrunUserInfo::fromApiMap(Json::parse(body)), FormatError) << body;
  }
}

TEST(KestrunUserRecord, GetMeCreatesTheRecordAtMostOncePerCall) {
  using Answer = test::FakeKestrunCloud::Answer;
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool createUser;
    bool found;
    size_t posts;
    int gets;
  };
  const Case cases[] = {
      {"found", {{200, test::userRecordBody()}}, true, true, 0, 1},
      {"created on first use", {{404, "{}"}, {200, test::userRecordBody()}}, true, true, 1, 2},
      {"404 twice", {{404, "{}"}}, true, false, 1, 2},
      {"404 without creating", {{404, "{}"}}, false, false, 0, 1},
      {"server error", {{500, "{}"}}, true, false, 0, 1},
      {"body not an object", {{200, "[1,2]"}}, true, false, 0, 1},
      {"body without integrations", {{200, R"({"user":{}})"}}, true, false, 0, 1},
      {"body not JSON", {{200, "<html>"}}, true, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::AccountRig rig;
    rig.cloud.meAnswers = c.answers;
    const auto record = getMe(c.createUser);
    EXPECT_EQ(record.has_value(), c.found);
    EXPECT_EQ(rig.cloud.meCalls, c.gets);
    ASSERT_EQ(rig.cloud.createBodies.size(), c.posts);
    if (c.posts) { EXPECT_EQ(rig.cloud.createBodies[0], R"({"signupSource":"web"})"); }
  }
  EXPECT_EQ(signupSourceForCurrentPlatform(), "web");
}

}  // namespace
}  // namespace kestrun
