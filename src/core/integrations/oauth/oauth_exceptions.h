#pragma once
// The failures of an OAuth connection flow. what() is each kind's text form.
#include <stdexcept>
#include <string>

namespace kestrun {

class OAuthStateException : public std::runtime_error {
 public:
  OAuthStateException(std::string code, std::string message);
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }

  static constexpr const char* kInvalidResponse = "INVALID_RESPONSE";
  static constexpr const char* kLaunchFailed = "LAUNCH_FAILED";
  static constexpr const char* kMissingParameters = "MISSING_PARAMETERS";
  static constexpr const char* kNetworkError = "NETWORK_ERROR";

  static OAuthStateException invalidResponse();
  static OAuthStateException launchFailed();
  static OAuthStateException missingParameters();

 private:
  std::string code_;
  std::string message_;
};

struct OAuthTimeoutException : std::runtime_error {
  OAuthTimeoutException() : std::runtime_error("OAuthTimeoutException: OAuth flow timed out") {}
};

struct OAuthFlowCancelledException : std::runtime_error {
  OAuthFlowCancelledException() : std::runtime_error("OAuthFlowCancelledException: User cancelled OAuth flow") {}
};

}  // namespace kestrun
