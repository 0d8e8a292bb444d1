#pragma once
// The address the vendor's consent page returns to; Kestrun Cloud and the vendors know it.
#include <string>

namespace kestrun {

struct OAuthRedirectUriResolver {
  // "kestrun://oauth/callback/{service}"
  static std::string buildNativeRedirectUri(const std::string& service);
};

}  // namespace kestrun
