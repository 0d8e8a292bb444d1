#include "core/agent_settings/local_agent_secret_store.h"

#include "core/common/text.h"

#include "core/settings/secret_store.h"

namespace kestrun {
std::string localAgentApiKeyRef(const std::optional<std::string>& configId) {
  const std::string base = "kestrun_local_agent_api_key";
  const std::string id = configId ? trimmed(*configId) : std::string();
  return id.empty() ? base : base + "_" + id;
}

DefaultLocalAgentSecretStore::DefaultLocalAgentSecretStore(std::shared_ptr<SecretStore> store)
    : store_(store ? std::move(store) : SecretStore::shared()) {}

std::string DefaultLocalAgentSecretStore::readApiKey(const std::optional<std::string>& configId) {
  const SecretRead read = store_->read(kLocalAgentKeychainAccount, localAgentApiKeyRef(configId));
  return read.found() ? read.value : std::string();
}

void DefaultLocalAgentSecretStore::saveApiKey(const std::string& key, const std::optional<std::string>& configId) {
  if (key.empty()) {
    deleteApiKey(configId);
    return;
  }
  store_->write(kLocalAgentKeychainAccount, localAgentApiKeyRef(configId), key);
}

void DefaultLocalAgentSecretStore::deleteApiKey(const std::optional<std::string>& configId) {
  store_->remove(kLocalAgentKeychainAccount, localAgentApiKeyRef(configId));
}

}  // namespace kestrun
