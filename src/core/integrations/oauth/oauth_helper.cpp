#include "core/integrations/oauth/oauth_helper.h"

#include <QString>

#include "core/config/kestrun_config.h"
#include "core/platform/url_launcher.h"

namespace kestrun {

OAuthHelper::OAuthHelper(std::shared_ptr<UrlLauncher> launcher, std::optional<std::string> websiteAddress)
    : launcher_(std::move(launcher)),
      website_(websiteAddress ? std::move(*websiteAddress) : KestrunConfig::production().frontendUrl) {}

std::string OAuthHelper::webConnectionAddress(const std::string& service) const {
  return website_ + "/oauth-start/" + service;
}

void OAuthHelper::startOAuthFlow(const std::string& service) const {
  const QString address = QString::fromStdString(webConnectionAddress(service));
  if (launcher_ && launcher_->canLaunch(address)) launcher_->launch(address);
}

}  // namespace kestrun
