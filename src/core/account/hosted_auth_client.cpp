#include "core/account/hosted_auth_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include "core/account/pkce.h"
#include "core/config/kestrun_config.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/secret_store.h"

namespace kestrun {
namespace {

std::optional<std::string> textField(const Json& body, const std::string& key) {
  if (!body.is_object()) return std::nullopt;
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<HostedUser> userFrom(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto id = textField(json, "id");
  if (!id || id->empty()) return std::nullopt;
  return HostedUser{*id, textField(json, "email")};
}

Json sessionToJson(const HostedSession& session) {
  Json json = Json::object();
  json["access_token"] = session.accessToken;
  json["refresh_token"] = session.refreshToken;
  json["expires_at"] = session.expiresAt;
  if (session.user) {
    Json user = Json::object();
    user["id"] = session.user->id;
    user["email"] = session.user->email ? Json(*session.user->email) : Json(nullptr);
    json["user"] = std::move(user);
  }
  return json;
}

int64_t nowSeconds() { return clock().now().millisecondsSinceEpoch() / 1000; }

}  // namespace

struct HostedAuthClient::Answer {
  int status = 0;
  Json body;
};

HostedAuthSettings HostedAuthSettings::fromConfig(const KestrunConfig& config) {
  HostedAuthSettings settings;
  settings.serviceUrl = config.authServiceUrl;
  while (!settings.serviceUrl.empty() && settings.serviceUrl.back() == '/') settings.serviceUrl.pop_back();
  settings.apiKey = config.authServiceAnonKey;
  return settings;
}

HostedAuthClient::HostedAuthClient(HostedAuthSettings settings, std::shared_ptr<SecretStore> secrets)
    : settings_(std::move(settings)), secrets_(secrets ? std::move(secrets) : SecretStore::shared()) {
  const QUrl url(QString::fromStdString(settings_.serviceUrl), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || url.host().isEmpty())
    throw ArgumentError("The account service address is not an http(s) address");
}

HostedAuthClient::~HostedAuthClient() = default;

std::string HostedAuthClient::keychainKey() const {
  return settings_.keychainKey.empty() ? namespacedStorageName("hosted_auth_session") : settings_.keychainKey;
}

void HostedAuthClient::restoreSession() {
  std::optional<HostedSession> kept;
  try {
    kept = readKept();
  } catch (const std::exception& e) {
    getLogger().warning("Could not read the kept account session", e.what());
  }
  {
    std::lock_guard lock(mutex_);
    session_ = kept;
  }
  states_.add({HostedAuthEvent::initialSession, kept});
}

std::optional<HostedSession> HostedAuthClient::readKept() const {
  const SecretRead read = secrets_->read(settings_.keychainService, keychainKey());
  if (read.status == SecretReadStatus::unavailable) {
    getLogger().warning("No keychain available: a session lasts for this run only", read.error);
    return std::nullopt;
  }
  if (!read.found()) return std::nullopt;
  const Json json = Json::parse(read.value, nullptr, false);
  try {
    return sessionFrom(json);
  } catch (const std::exception&) {
    getLogger().warning("The kept account session is unreadable and was ignored");
    return std::nullopt;
  }
}

void HostedAuthClient::keep(const std::optional<HostedSession>& session, const std::string& replacedRefreshToken) {
  try {
    if (session) {
      secrets_->write(settings_.keychainService, keychainKey(), sessionToJson(*session).dump());
      return;
    }
    // A refused refresh only removes the entry while it still holds the refused token: another process
    // of the app may have kept a newer session there.
    if (!replacedRefreshToken.empty()) {
      const auto kept = readKept();
      if (kept && kept->refreshToken != replacedRefreshToken) return;
    }
    secrets_->remove(settings_.keychainService, keychainKey());
  } catch (const std::exception& e) {
    getLogger().warning("The account session could not be kept in the keychain; it lasts for this run only",
                        e.what());
  }
}

void HostedAuthClient::setSession(std::optional<HostedSession> session, HostedAuthEvent event) {
  {
    std::lock_guard change(keychainMutex_);
    {
      std::lock_guard lock(mutex_);
      session_ = session;
    }
    keep(session, {});
  }
  states_.add({event, std::move(session)});
}

std::optional<HostedSession> HostedAuthClient::currentSession() const {
  std::lock_guard lock(mutex_);
  return session_;
}

std::optional<HostedUser> HostedAuthClient::currentUser() const {
  std::lock_guard lock(mutex_);
  return session_ ? session_->user : std::nullopt;
}

bool HostedAuthClient::isExpired(const HostedSession& session) const {
  return session.expiresAt <= nowSeconds() + settings_.expiryMargin.count();
}

HostedAuthClient::Answer HostedAuthClient::post(const std::string& path, const std::string& grantType,
                                                const Json& body, const std::string* bearer) const {
  QUrl url(QString::fromStdString(settings_.serviceUrl + path));
  if (!grantType.empty()) {
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("grant_type"), QString::fromStdString(grantType));
    url.setQuery(query);
  }
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("Accept", "application/json");
  if (!settings_.apiKey.empty()) request.setRawHeader("apikey", QByteArray::fromStdString(settings_.apiKey));
  if (bearer) request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(*bearer));
  // Credentials never follow a redirect.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(settings_.requestTimeout.count()));

  QNetworkAccessManager manager;
  QEventLoop loop;
  QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(body.dump()));
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray data = reply->readAll();
  const QString transportError = reply->errorString();
  reply->deleteLater();
  if (status == 0)
    throw AuthException("Could not reach the account service: " + transportError.toStdString());

  Json parsed = Json::parse(data.toStdString(), nullptr, false);
  if (parsed.is_discarded()) parsed = nullptr;
  if (status >= 300) {
    const auto message = textField(parsed, settings_.errorMessageField);
    throw AuthException(message ? *message : "The account service answered " + std::to_string(status),
                        std::to_string(status), textField(parsed, settings_.errorCodeField));
  }
  return {status, std::move(parsed)};
}

HostedSession HostedAuthClient::sessionFrom(const Json& body) const {
  const auto access = textField(body, "access_token");
  const auto refresh = textField(body, "refresh_token");
  if (!access || access->empty() || !refresh || refresh->empty())
    throw AuthException("The account service sent no usable session", "200");
  HostedSession session;
  session.accessToken = *access;
  session.refreshToken = *refresh;
  if (const auto it = body.find("expires_at"); it != body.end() && it->is_number())
    session.expiresAt = it->get<int64_t>();
  else if (const auto in = body.find("expires_in"); in != body.end() && in->is_number())
    session.expiresAt = nowSeconds() + in->get<int64_t>();
  if (const auto user = body.find("user"); user != body.end()) session.user = userFrom(*user);
  return session;
}

HostedAuthClient::Response HostedAuthClient::signInWithPassword(const std::string& email, const std::string& password) {
  const std::string verifier = pkce::generateCodeVerifier();
  Json authorize = Json::object();
  authorize["email"] = email;
  authorize["password"] = password;
  authorize["code_challenge"] = pkce::codeChallengeS256(verifier);
  authorize["code_challenge_method"] = "S256";
  const Answer granted = post(settings_.authorizePath, {}, authorize);
  const auto code = textField(granted.body, "auth_code");
  if (!code || code->empty()) throw AuthException("The account service sent no authorization code", "200");

  Json exchange = Json::object();
  exchange["auth_code"] = *code;
  exchange["code_verifier"] = verifier;
  const Answer answer = post(settings_.tokenPath, "pkce", exchange);
  HostedSession session = sessionFrom(answer.body);
  Response response{session, session.user};
  setSession(std::move(session), HostedAuthEvent::signedIn);
  return response;
}

HostedAuthClient::Response HostedAuthClient::signUp(const std::string& email, const std::string& password) {
  Json body = Json::object();
  body["email"] = email;
  body["password"] = password;
  const Answer answer = post(settings_.signUpPath, {}, body);
  if (textField(answer.body, "access_token")) {
    HostedSession session = sessionFrom(answer.body);
    Response response{session, session.user};
    setSession(std::move(session), HostedAuthEvent::signedIn);
    return response;
  }
  // Awaiting e-mail confirmation: the user alone, nested or as the body itself.
  const auto nested = answer.body.is_object() ? answer.body.find("user") : answer.body.end();
  const bool hasNested = answer.body.is_object() && nested != answer.body.end();
  return Response{std::nullopt, hasNested ? userFrom(*nested) : userFrom(answer.body)};
}

void HostedAuthClient::refreshSession() {
  const uint64_t seen = refreshGeneration_.load();
  std::lock_guard single(refreshMutex_);
  if (refreshGeneration_.load() != seen) {
    // A refresh ended while this one waited for it: its outcome is this one's.
    if (lastRefreshError_) std::rethrow_exception(lastRefreshError_);
    return;
  }
  try {
    refreshOnce();
    lastRefreshError_ = nullptr;
  } catch (...) {
    lastRefreshError_ = std::current_exception();
    ++refreshGeneration_;
    throw;
  }
  ++refreshGeneration_;
}

void HostedAuthClient::refreshOnce() {
  const auto current = currentSession();
  if (!current) throw AuthException("Auth session missing", std::nullopt, "session_missing");
  std::string token = current->refreshToken;
  for (int attempt = 0;; ++attempt) {
    try {
      Json body = Json::object();
      body["refresh_token"] = token;
      const Answer answer = post(settings_.tokenPath, "refresh_token", body);
      setSession(sessionFrom(answer.body), HostedAuthEvent::tokenRefreshed);
      return;
    } catch (const AuthException& e) {
      const int status = e.statusCode() ? std::atoi(e.statusCode()->c_str()) : 0;
      if (status == 0 || status >= 500) throw;  // unreachable or failing: the session stays
      // Another process of the app may have refreshed first and kept the newer token.
      const auto kept = attempt == 0 ? readKept() : std::nullopt;
      if (kept && kept->refreshToken != token) {
        token = kept->refreshToken;
        continue;
      }
      bool ended = false;
      {
        std::lock_guard change(keychainMutex_);
        {
          std::lock_guard lock(mutex_);
          // A sign-in that happened meanwhile is not ended.
          ended = session_ && session_->refreshToken == current->refreshToken;
          if (ended) session_.reset();
        }
        if (ended) keep(std::nullopt, token);
      }
      if (ended) states_.add({HostedAuthEvent::signedOut, std::nullopt});
      throw;
    }
  }
}

void HostedAuthClient::signOut() {
  const auto ending = currentSession();
  setSession(std::nullopt, HostedAuthEvent::signedOut);
  if (!ending) return;
  try {
    post(settings_.signOutPath, {}, Json::object(), &ending->accessToken);
  } catch (const AuthException& e) {
    // The service no longer knows the session: it is over there as well.
    const auto status = e.statusCode().value_or("");
    if (status == "401" || status == "403" || status == "404") return;
    throw;
  }
}

}  // namespace kestrun
