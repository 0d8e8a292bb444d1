#include "core/integrations/oauth/oauth_redirect_uri_resolver.h"

namespace kestrun {

std::string OAuthRedirectUriResolver::buildNativeRedirectUri(const std::string& service) {
  return std::string("kestrun") + "://" + "oauth" + "/callback/" + service;
}

}  // namespace kestrun
