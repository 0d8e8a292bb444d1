#pragma once
// Connects Garmin, Polar and Oura to the user's Kestrun Cloud account: asks the service for the vendor's
// consent address, opens it in the browser, waits for the browser's return through the deep link and
// hands its code and state to Kestrun Cloud, which completes the exchange and keeps the vendor's tokens.
// Its observable state (connecting, current service, last error) is what the integration page and the
// onboarding wizard show; a flow overtaken by a newer one still answers its caller but no longer touches it.
//
// Lives on the UI thread; call it there.
#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/integrations/oauth/oauth_helper.h"
#include "core/kernel/service_container.h"

namespace kestrun {

namespace http {
class HttpClient;
}
class OAuthCallbackIntake;
class OAuthCancelSignal;
class UrlLauncher;

struct OAuthResult {
  bool success = false;
  std::optional<std::string> message;

  static OAuthResult connected() { return {true, std::nullopt}; }
  static OAuthResult webFlowOpened() { return {false, std::string("Waiting for web flow completion")}; }
  bool operator==(const OAuthResult&) const = default;
};

class OAuthCoordinator : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  static constexpr const char* kTimeoutCode = "TIMEOUT";
  static constexpr const char* kTimeoutMessage = "Connection timed out. Please try again or use web fallback.";
  static constexpr const char* kUnexpectedErrorCode = "UNEXPECTED_ERROR";

  OAuthCoordinator(std::shared_ptr<http::HttpClient> client, std::shared_ptr<OAuthCallbackIntake> intake,
                   std::shared_ptr<UrlLauncher> launcher, std::optional<OAuthHelper> webFlow = {},
                   QObject* parent = nullptr);
  ~OAuthCoordinator() override;

  // Runs one flow for "garmin", "polar" or "oura". The future fails with OAuthStateException,
  // OAuthTimeoutException, OAuthFlowCancelledException or any other error, always after the failure is in
  // the observable state (unless a newer flow started).
  QFuture<OAuthResult> startOAuthFlow(const std::string& service, bool useWebFallback = false);
  // Ends the wait of the flow that most recently began waiting; nothing when none waits.
  void cancelPendingOAuthFlow();

  bool isConnecting() const { return isConnecting_; }
  const std::optional<std::string>& currentService() const { return currentService_; }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  const std::optional<std::string>& errorCode() const { return errorCode_; }
  int flowGeneration() const { return flowGeneration_; }
  bool hasPendingCancel() const { return pendingCancel_ != nullptr; }

 signals:
  void isConnectingChanged(bool connecting);
  void currentServiceChanged(const QString& service);  // empty: none
  void errorMessageChanged(const QString& message);    // empty: none
  void errorCodeChanged(const QString& code);          // empty: none
  // After any of the four changed.
  void stateChanged();

 private:
  struct Flow;
  friend struct Flow;

  void resetState();
  void setState(bool connecting, std::optional<std::string> service, std::optional<std::string> message,
                std::optional<std::string> code);
  void recordFailure(const Flow& flow, const std::exception_ptr& error);

  std::shared_ptr<http::HttpClient> client_;
  std::shared_ptr<OAuthCallbackIntake> intake_;
  std::shared_ptr<UrlLauncher> launcher_;
  OAuthHelper webFlow_;
  bool isConnecting_ = false;
  std::optional<std::string> currentService_;
  std::optional<std::string> errorMessage_;
  std::optional<std::string> errorCode_;
  std::shared_ptr<OAuthCancelSignal> pendingCancel_;
  int flowGeneration_ = 0;
};

}  // namespace kestrun
