#pragma once
// Loopback fakes of the hosted account service and of Kestrun Cloud's user endpoints, with the app's
// account pieces wired to them: the hosted client over an in-memory keychain, its repository, and the
// Kestrun Cloud client registered in the service container.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/account/hosted_auth_client.h"
#include "core/account/hosted_auth_repository.h"
#include "core/account/pkce.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/json.h"
#include "core/kernel/service_container.h"
#include "core/settings/secret_store.h"
#include "support/fake_http_server.h"

namespace kestrun::test {

struct FakeRefusal {
  int status = 400;
  std::string body;  // JSON text
};

class FakeHostedAuthService {
 public:
  static constexpr const char* kEmail = "mika@example.com";
  static constexpr const char* kPassword = "correct horse 42";
  static constexpr const char* kUserId = "user-1";

  FakeHostedAuthService() {
    auto& s = server_.server();
    s.Post("/auth/v1/authorize", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++authorizeCalls;
      if (refuseSignIn) return refuse(res, *refuseSignIn);
      const auto body = nlohmann::json::parse(req.body, nullptr, false);
      if (body.value("password", "") != kPassword || body.value("email", "") != kEmail)
        return refuse(res, {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})"});
      if (body.value("code_challenge_method", "") != "S256") return refuse(res, {400, R"({"message":"bad method"})"});
      const std::string code = "code-" + std::to_string(++counter_);
      challenges_[code] = body.value("code_challenge", "");
      res.set_content(nlohmann::json{{"auth_code", code}}.dump(), "application/json");
    });
    s.Post("/auth/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const auto body = nlohmann::json::parse(req.body, nullptr, false);
      const std::string grant = req.get_param_value("grant_type");
      if (grant == "pkce") {
        const auto it = challenges_.find(body.value("auth_code", ""));
        if (it == challenges_.end() || pkce::codeChallengeS256(body.value("code_verifier", "")) != it->second)
          return refuse(res, {400, R"({"code":"bad_code_verifier","message":"code challenge does not match"})"});
        challenges_.erase(it);
        return issue(res);
      }
      if (grant == "refresh_token") {
        ++refreshCalls;
        if (refuseRefresh) return refuse(res, *refuseRefresh);
        const std::string token = body.value("refresh_token", "");
        if (!activeRefreshTokens.count(token))
          return refuse(res, {400, R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token"})"});
        activeRefreshTokens.erase(token);  // rotated
        return issue(res);
      }
      refuse(res, {400, R"({"message":"unsupported grant"})"});
    });
    s.Post("/auth/v1/signup", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      if (refuseSignUp) return refuse(res, *refuseSignUp);
      if (signUpAwaitsConfirmation) {
        res.set_content(nlohmann::json{{"id", "user-2"}, {"email", "new@example.com"}}.dump(), "application/json");
        return;
      }
      issue(res);
    });
    s.Post("/auth/v1/logout", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      logoutAuthorizations.push_back(req.get_header_value("Authorization"));
      res.status = logoutStatus;
    });
    server_.start();
  }

  std::string baseUrl() const { return server_.baseUrl(); }
  void stop() { server_.stop(); }

  // Sessions this fake handed out, newest last.
  std::string lastAccessToken() {
    std::lock_guard lock(mutex_);
    return "access-" + std::to_string(counter_);
  }

  std::mutex mutex_;
  std::optional<FakeRefusal> refuseSignIn, refuseRefresh, refuseSignUp;
  bool signUpAwaitsConfirmation = false;
  int logoutStatus = 204;
  int authorizeCalls = 0;
  int refreshCalls = 0;
  std::set<std::string> activeRefreshTokens;
  std::vector<std::string> logoutAuthorizations;

 private:
  void refuse(httplib::Response& res, const FakeRefusal& refusal) {
    res.status = refusal.status;
    res.set_content(refusal.body, "application/json");
  }
  void issue(httplib::Response& res) {
    const std::string n = std::to_string(++counter_);
    activeRefreshTokens.insert("refresh-" + n);
    res.set_content(nlohmann::json{{"access_token", "access-" + n},
                                   {"refresh_token", "refresh-" + n},
                                   {"token_type", "bearer"},
                                   {"expires_in", 3600},
                                   {"user", {{"id", kUserId}, {"email", kEmail}}}}
                        .dump(),
                    "application/json");
  }

  FakeHttpServer server_;
  std::map<std::string, std::string> challenges_;
  int counter_ = 0;
};

inline std::string userRecordBody(const std::string& displayName = "Mika") {
  return nlohmann::json{{"user",
                         {{"id", "k1"},
                          {"email", FakeHostedAuthService::kEmail},
                          {"displayName", displayName},
                          {"createdAt", "2024-01-02T03:04:05.000Z"},
                          {"updatedAt", "2024-02-03T04:05:06.000Z"},
                          {"polarUserId", nullptr}}},
                        {"integrations", {"garmin", "oura"}}}
      .dump();
}

class FakeKestrunCloud {
 public:
  struct Answer {
    int status;
    std::string body;
  };

  FakeKestrunCloud() {
    auto& s = server_.server();
    s.Get("/api/users/me", [this](const httplib::Request& req, httplib::Response& res) {
      std::function<void()> hook;
      Answer answer{200, userRecordBody()};
      {
        std::lock_guard lock(mutex_);
        ++meCalls;
        authorizations.push_back(req.get_header_value("Authorization"));
        if (acceptOnly && req.get_header_value("Authorization") != *acceptOnly) {
          answer = {401, R"({"error":"expired"})"};
        } else if (!meAnswers.empty()) {
          answer = meAnswers.front();
          if (meAnswers.size() > 1) meAnswers.erase(meAnswers.begin());
        }
        hook = beforeMeAnswer;
      }
      if (hook) hook();
      res.status = answer.status;
      res.set_content(answer.body, "application/json");
    });
    s.Post("/api/user", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      createBodies.push_back(req.body);
      res.status = createStatus;
    });
    s.Delete("/api/users/me", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++deleteCalls;
      res.status = deleteStatus;
    });
    server_.start();
  }

  std::string baseUrl() const { return server_.baseUrl(); }

  std::mutex mutex_;
  std::vector<Answer> meAnswers;  // the last one repeats; empty: a record
  std::function<void()> beforeMeAnswer;  // runs on the server's thread before GET /api/users/me answers
  std::optional<std::string> acceptOnly;  // other Authorization headers get 401
  int meCalls = 0;
  int deleteCalls = 0;
  int deleteStatus = 204;
  int createStatus = 201;
  std::vector<std::string> createBodies;
  std::vector<std::string> authorizations;

 private:
  FakeHttpServer server_;
};

// The app's account pieces over both fakes.
struct AccountRig {
  FakeHostedAuthService auth;
  FakeKestrunCloud cloud;
  std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
  std::shared_ptr<HostedAuthClient> client;
  std::shared_ptr<HostedAuthRepository> repository;
  std::shared_ptr<http::RequestLogProvider> requestLog = std::make_shared<http::RequestLogProvider>();
  std::shared_ptr<http::KestrunHttpClient> http;

  AccountRig() {
    client = std::make_shared<HostedAuthClient>(settings(), secrets);
    repository = std::make_shared<HostedAuthRepository>(client);
    http = http::createKestrunHttpClient(requestLog, repository, cloud.baseUrl());
    http::setConsoleTraceSink([](const std::string&) {});
    ServiceContainer::instance().remove<http::KestrunHttpClient>();
    ServiceContainer::instance().put(http);
  }
  ~AccountRig() {
    ServiceContainer::instance().remove<http::KestrunHttpClient>();
    http::setConsoleTraceSink(nullptr);
  }

  HostedAuthSettings settings() const {
    HostedAuthSettings s;
    s.serviceUrl = auth.baseUrl();
    s.apiKey = "public-test-key";
    s.keychainKey = "test_hosted_auth_session";
    return s;
  }
  std::optional<std::string> keptSession() {
    const auto read = secrets->read("kestrun_account", "test_hosted_auth_session");
    return read.found() ? std::optional<std::string>(read.value) : std::nullopt;
  }
  void keepSession(const std::string& access, const std::string& refresh, int64_t expiresAt) {
    secrets->write("kestrun_account", "test_hosted_auth_session",
                   nlohmann::json{{"access_token", access},
                                  {"refresh_token", refresh},
                                  {"expires_at", expiresAt},
                                  {"user", {{"id", FakeHostedAuthService::kUserId}, {"email", FakeHostedAuthService::kEmail}}}}
                       .dump());
  }
};

}  // namespace kestrun::test
