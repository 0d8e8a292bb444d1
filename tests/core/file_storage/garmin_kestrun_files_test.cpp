#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/data/garmin/garmin_kestrun_files.h"
#include "core/http/http_client.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

TEST(GarminFileType, FirstMatchingSubstringDecidesCaseSensitively) {
  const std::vector<std::pair<std::string, GarminFileType>> cases = {
      {"user-activity-details-sleep.json", GarminFileType::activityDetails},
      {"123-file.fit", GarminFileType::activityFit},
      {"x-activity-summary.json", GarminFileType::activitySummary},
      {"sleep-2024.json", GarminFileType::sleep},
      {"stress.json", GarminFileType::stress},
      {"epochs.json", GarminFileType::epochs},
      {"dailies.json", GarminFileType::dailies},
      {"hrv.json", GarminFileType::hrv},
      {"activity.fit", GarminFileType::unknown},
      {"HRV.json", GarminFileType::unknown},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(getGarminFileType(name), type) << name;
  EXPECT_EQ(toString(GarminFileType::activityDetails), "GarminFileType.activityDetails");
  EXPECT_EQ(toString(GarminFileType::unknown), "GarminFileType.unknown");
}

// Kestrun Cloud's inbox on 127.0.0.1: the answer of GET is set per case; DELETE records the raw target.
class GarminInboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/api/garmin/data", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m);
      res.status = status;
      res.set_content(body, "application/json");
    });
    server.server().Delete(R"(/api/garmin/data/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m);
      deletedTargets.push_back(req.target);
      res.status = status;
      res.set_content(body, "text/plain");
    });
    server.start();
    http::HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.validateStatus = [](int s) { return s < 500; };  // as the hosted-service client
    client = std::make_shared<http::HttpClient>(options);
  }
  void answer(int s, std::string b) {
    std::lock_guard lock(m);
    status = s;
    body = std::move(b);
  }
  std::vector<GarminKestrunFileInfo> list() {
    return listGarminFiles(*client, [this](const UserMessage& message) { messages.push_back(message); });
  }

  test::FakeHttpServer server;
  std::shared_ptr<http::HttpClient> client;
  std::mutex m;
  int status = 200;
  std::string body;
  std::vector<std::string> deletedTargets;
  std::vector<UserMessage> messages;
  testing::LogCapture log;
};

TEST_F(GarminInboxTest, ListingKeepsTheServiceOrderWithKinds) {
  answer(200, R"({"data":[{"filename":"u1-activity-details-1.json","lastModified":"2024-05-01T10:00:00Z"},
                          {"filename":"u1-sleep-2.json","lastModified":"2024-05-02T06:30:00.000Z"}]})");
  const auto files = list();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename, "u1-activity-details-1.json");
  EXPECT_EQ(files[0].fileType, GarminFileType::activityDetails);
  EXPECT_EQ(files[0].lastModified, DateTime::utc(2024, 5, 1, 10));
  EXPECT_EQ(files[1].fileType, GarminFileType::sleep);
  EXPECT_TRUE(messages.empty());
}

TEST_F(GarminInboxTest, FailuresAnswerAnEmptyListWithAMessage) {
  const std::string retry = "Failed to list Garmin data files, please try again later";
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string message;
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"401 answered", 401, R"({"errorCode":"integrationUnauthorized"})", retry, nullptr},
      {"503 error", 503, "", "The Garmin service is temporarily unavailable. Please try again.",
       "Failed to list Garmin files: {\"errorCode\":\"providerApiError\""},
      {"invalid lastModified", 200,
       R"({"data":[{"filename":"a-sleep.json","lastModified":"2024-05-01T10:00:00Z"},{"filename":"b","lastModified":"yesterday"}]})",
       retry, "Failed to list Garmin files"},
      {"missing filename", 200, R"({"data":[{"lastModified":"2024-05-01T10:00:00Z"}]})", retry, nullptr},
      {"no data list", 200, R"({"data":{}})", retry, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    log.clear();
    answer(c.status, c.body);
    EXPECT_TRUE(list().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (UserMessage{UserMessageType::error, c.message}));
    if (c.logLine) {
      EXPECT_TRUE(log.contains(c.logLine));
    }
  }
}

TEST_F(GarminInboxTest, DeleteSendsTheNameAsOneEncodedSegment) {
  answer(200, "");
  deleteGarminFile(*client, "a b/c.fit");
  ASSERT_EQ(deletedTargets.size(), 1u);
  EXPECT_EQ(deletedTargets[0], "/api/garmin/data/a%20b%2Fc.fit");

  answer(404, "Not Found");
  try {
    deleteGarminFile(*client, "gone.fit");
    FAIL() << "a refused delete must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to delete file, status code: 404, message: Not Found");
  }
  answer(500, "");
  EXPECT_ANY_THROW(deleteGarminFile(*client, "x.fit"));
}

TEST(SaveKestrunFile, WritesBelowFilesAndRefusesNamesThatLeaveTheFolder) {
  QTemporaryDir data;
  const std::string root = data.path().toStdString();
  const std::string written = saveKestrunFile("a-file.fit", "FIT1", "2024-05-01", root);
  EXPECT_EQ(written, root + "/files/2024-05-01/a-file.fit");
  saveKestrunFile("a-file.fit", "FIT2", "2024-05-01", root);  // replaces
  std::ifstream in(written, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "FIT2");

  for (const auto& [name, sub] : std::vector<std::pair<std::string, std::string>>{
           {"..", "2024-05-02"}, {"a/b", "2024-05-02"}, {".", "2024-05-02"}, {"", "2024-05-02"},
           {"x.fit", "../escape"}, {"x.fit", "/tmp"}}) {
    EXPECT_THROW(saveKestrunFile(name, "data", sub, root), std::invalid_argument) << name << " in " << sub;
  }
  EXPECT_FALSE(fs::exists(root + "/files/2024-05-02"));
  EXPECT_FALSE(fs::exists(root + "/escape"));
}

}  // namespace
}  // namespace kestrun
