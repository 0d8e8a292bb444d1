#pragma once
// API keys of the agent providers, kept in the keychain under the account "kestrun_local_agent".
// The key of the active provider has no config id; a saved configuration's key sits under its id.
#include <memory>
#include <optional>
#include <string>

namespace kestrun {

class SecretStore;

inline constexpr const char* kLocalAgentKeychainAccount = "kestrun_local_agent";

// "kestrun_local_agent_api_key", plus "_" and the trimmed id when the id is not blank.
std::string localAgentApiKeyRef(const std::optional<std::string>& configId);

class LocalAgentSecretStore {
 public:
  virtual ~LocalAgentSecretStore() = default;
  // The stored key, or empty text when nothing is stored (or the keychain cannot be read).
  virtual std::string readApiKey(const std::optional<std::string>& configId = std::nullopt) = 0;
  // A non-empty key is written; an empty key deletes the entry. Keychain failures pass to the caller.
  virtual void saveApiKey(const std::string& key, const std::optional<std::string>& configId = std::nullopt) = 0;
  virtual void deleteApiKey(const std::optional<std::string>& configId) = 0;
};

// Over a SecretStore (the process keychain by default).
class DefaultLocalAgentSecretStore final : public LocalAgentSecretStore {
 public:
  explicit DefaultLocalAgentSecretStore(std::shared_ptr<SecretStore> store = nullptr);
  std::string readApiKey(const std::optional<std::string>& configId = std::nullopt) override;
  void saveApiKey(const std::string& key, const std::optional<std::string>& configId = std::nullopt) override;
  void deleteApiKey(const std::optional<std::string>& configId) override;

 private:
  std::shared_ptr<SecretStore> store_;
};

}  // namespace kestrun
