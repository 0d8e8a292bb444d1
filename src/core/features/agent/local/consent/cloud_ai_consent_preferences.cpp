#include "core/features/agent/local/consent/cloud_ai_consent_preferences.h"

#include <charconv>

#include "core/settings/preferences.h"

namespace kestrun::agent {

namespace {

std::shared_ptr<Preferences> storeOr(const std::shared_ptr<Preferences>& preferences) {
  return preferences ? preferences : Preferences::shared();
}

}  // namespace

CloudAiConsentPreferences::CloudAiConsentPreferences(std::shared_ptr<Preferences> preferences)
    : preferences_(storeOr(preferences)) {}

bool CloudAiConsentPreferences::hasCurrentConsent() const { return readStoredVersion(preferences_) == kCurrentVersion; }

void CloudAiConsentPreferences::grantCurrentConsent() {
  if (hasCurrentConsent()) return;
  preferences_->setString(kPreferenceKey, std::to_string(kCurrentVersion));
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener();
}

int CloudAiConsentPreferences::addListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_.emplace_back(++nextId_, std::move(listener));
  return nextId_;
}

void CloudAiConsentPreferences::removeListener(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

std::optional<int> CloudAiConsentPreferences::readStoredVersion(const std::shared_ptr<Preferences>& preferences) {
  const std::optional<std::string> stored = storeOr(preferences)->getString(kPreferenceKey);
  if (!stored) return std::nullopt;
  int version = 0;
  const char* end = stored->data() + stored->size();
  auto [at, error] = std::from_chars(stored->data(), end, version);
  if (error != std::errc() || at != end) return std::nullopt;
  return version;
}

void CloudAiConsentPreferences::invalidateStoredConsent(const std::shared_ptr<Preferences>& preferences) {
  storeOr(preferences)->remove(kPreferenceKey);
}

}  // namespace kestrun::agent
