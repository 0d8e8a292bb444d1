#include "core/integrations/oauth/oauth_exceptions.h"

namespace kestrun {

OAuthStateException::OAuthStateException(std::string code, std::string message)
    : std::runtime_error("OAuthStateException: " + message + " (code: " + code + ")"),
      code_(std::move(code)),
      message_(std::move(message)) {}

OAuthStateException OAuthStateException::invalidResponse() {
  return {kInvalidResponse, "Kestrun Cloud did not return a provider URL"};
}

OAuthStateException OAuthStateException::launchFailed() {
  return {kLaunchFailed, "Could not open the browser for the connection flow"};
}

OAuthStateException OAuthStateException::missingParameters() {
  return {kMissingParameters, "Missing code or state in callback"};
}

}  // namespace kestrun
