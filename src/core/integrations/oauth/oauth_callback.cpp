#include "core/integrations/oauth/oauth_callback.h"

namespace kestrun {

std::string OAuthCallback::toString() const {
  return "OAuthCallback(service: " + service + ", hasCode: " + (code ? "true" : "false") +
         ", hasState: " + (state ? "true" : "false") + ")";
}

}  // namespace kestrun
