#include "core/integrations/oauth/oauth_registrations.h"

#include "core/http/kestrun_http_client.h"
#include "core/integrations/oauth/deep_link_handler.h"
#include "core/integrations/oauth/oauth_callback_intake.h"
#include "core/integrations/oauth/oauth_coordinator.h"
#include "core/integrations/oauth/oauth_deep_link_bridge.h"
#include "core/integrations/oauth/url_protocol_registry.h"
#include "core/kernel/service_container.h"
#include "core/platform/deep_link_receiver.h"

namespace kestrun {

void registerDeepLinkAndOAuthServices(ServiceContainer& c, OAuthServiceInputs inputs) {
  auto handler = std::make_shared<DeepLinkHandler>(inputs.linkReceiver);
  auto intake = std::make_shared<OAuthCallbackIntake>(handler);
  intake->initialize();
  auto bridge = std::make_shared<OAuthDeepLinkBridge>(handler);
  bridge->initialize();
  handler->initialize();
  c.put(handler);
  c.put(intake);
  c.put(bridge);
  c.put(std::make_shared<OAuthCoordinator>(c.find<http::KestrunHttpClient>(), intake, inputs.urlLauncher));
  UrlProtocolRegistry::registerProtocol();
}

}  // namespace kestrun
