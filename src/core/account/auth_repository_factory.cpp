#include "core/account/auth_repository_factory.h"

#include "core/account/auth_repository.h"
#include "core/account/hosted_auth_client.h"
#include "core/account/hosted_auth_repository.h"
#include "core/config/kestrun_config.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

std::shared_ptr<AuthRepository> createAuthRepository(const KestrunConfig& config, std::shared_ptr<SecretStore> secrets) {
  if (config.authServiceUrl.empty() || suppressIntegrationTestSideEffects())
    return std::make_shared<DemoAuthRepository>();
  std::shared_ptr<HostedAuthClient> client;
  try {
    client = std::make_shared<HostedAuthClient>(HostedAuthSettings::fromConfig(config), std::move(secrets));
    client->restoreSession();
  } catch (const std::exception& e) {
    getLogger().error("Failed to initialize the hosted account client", e.what());
    client.reset();
  }
  return std::make_shared<HostedAuthRepository>(std::move(client));
}

}  // namespace kestrun
