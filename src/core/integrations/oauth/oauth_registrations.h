#pragma once
// The deep-link and OAuth block of the start-up registrations. The main window's process only: secondary
// windows are separate processes that never receive links.
#include <memory>

namespace kestrun {

class DeepLinkReceiver;
class ServiceContainer;
class UrlLauncher;

struct OAuthServiceInputs {
  std::shared_ptr<DeepLinkReceiver> linkReceiver;  // the platform's shared receiver; null: none here
  std::shared_ptr<UrlLauncher> urlLauncher;
};

// In order: the handler and the intake (the intake subscribed first, so it hears the launch link), the
// bridge, the handler's initialisation; then DeepLinkHandler, OAuthCallbackIntake and OAuthDeepLinkBridge
// registered; then OAuthCoordinator on the registered Kestrun Cloud client; then the URL scheme's
// registration with the desktop. Throws when the Kestrun Cloud client is not registered.
void registerDeepLinkAndOAuthServices(ServiceContainer& container, OAuthServiceInputs inputs);

}  // namespace kestrun
