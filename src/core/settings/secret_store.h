#pragma once
// Secrets (passwords, API keys) go to the platform keychain, never to preferences or plain files.
// Without a keychain backend (no secret service running) a read answers "unavailable", a delete succeeds
// (nothing can be stored there) and a write throws, so callers can report what was not kept.
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace kestrun {

struct SecretStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class SecretReadStatus { found, notFound, unavailable };

struct SecretRead {
  SecretReadStatus status = SecretReadStatus::notFound;
  std::string value;  // set when found
  std::string error;  // set when unavailable; never holds the secret

  bool found() const { return status == SecretReadStatus::found; }
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual SecretRead read(const std::string& service, const std::string& key) = 0;
  // Throws SecretStoreError when the value could not be kept.
  virtual void write(const std::string& service, const std::string& key, const std::string& value) = 0;
  // An absent entry is not an error; throws SecretStoreError on a backend failure.
  virtual void remove(const std::string& service, const std::string& key) = 0;

  // The process-wide store: the keychain unless a test installed another.
  static std::shared_ptr<SecretStore> shared();
  static void setShared(std::shared_ptr<SecretStore> store);  // nullptr restores the keychain
};

// The platform keychain through qtkeychain, with the insecure plain-text fallback switched off.
class KeychainSecretStore final : public SecretStore {
 public:
  SecretRead read(const std::string& service, const std::string& key) override;
  void write(const std::string& service, const std::string& key, const std::string& value) override;
  void remove(const std::string& service, const std::string& key) override;
};

// For tests and for builds without a keychain. `setUnavailable` imitates a missing backend.
class InMemorySecretStore final : public SecretStore {
 public:
  SecretRead read(const std::string& service, const std::string& key) override;
  void write(const std::string& service, const std::string& key, const std::string& value) override;
  void remove(const std::string& service, const std::string& key) override;

  void setUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
  bool unavailable_ = false;
};

}  // namespace kestrun
