#pragma once
// The user's consent to sending data to the hosted service's AI: the accepted disclosure version in the
// platform preferences. Only the current version counts; every read goes to the store.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrun {
class Preferences;
}

namespace kestrun::agent {

class CloudAiConsentPreferences {
 public:
  static constexpr int kCurrentVersion = 2;
  static constexpr const char* kPreferenceKey = "ai.cloud_consent_version";

  // Over the given store, or the app's preferences when none is given.
  explicit CloudAiConsentPreferences(std::shared_ptr<Preferences> preferences = nullptr);

  // The stored version equals the current one.
  bool hasCurrentConsent() const;
  // Stores the current version and tells the listeners; nothing when it is stored already.
  void grantCurrentConsent();

  // Called after a grant. Returns an id for removeListener.
  int addListener(std::function<void()> listener);
  void removeListener(int id);

  // The stored version (none when absent or not a number) of the given store, or of the app's preferences.
  static std::optional<int> readStoredVersion(const std::shared_ptr<Preferences>& preferences = nullptr);
  // Removes the stored version, so the next cloud request asks again.
  static void invalidateStoredConsent(const std::shared_ptr<Preferences>& preferences = nullptr);

 private:
  std::shared_ptr<Preferences> preferences_;
  std::mutex mutex_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextId_ = 0;
};

}  // namespace kestrun::agent
