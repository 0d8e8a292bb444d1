#pragma once
// The web flow: opens Kestrun Cloud's own connection page for a service in the browser; the connection
// then finishes on the server. Pages use it directly when no coordinator is registered.
#include <memory>
#include <optional>
#include <string>

namespace kestrun {

class UrlLauncher;

class OAuthHelper {
 public:
  // `websiteAddress` defaults to the build configuration's web site.
  explicit OAuthHelper(std::shared_ptr<UrlLauncher> launcher, std::optional<std::string> websiteAddress = {});

  // The web site + "/oauth-start/" + service.
  std::string webConnectionAddress(const std::string& service) const;
  // Opens that address when the platform can; otherwise nothing happens and nothing fails.
  void startOAuthFlow(const std::string& service) const;

 private:
  std::shared_ptr<UrlLauncher> launcher_;
  std::string website_;
};

}  // namespace kestrun
