#include "core/ui_rules/preference_store.h"

#include "core/settings/preferences.h"
#include <stdexcept>

namespace kestrun {

SharedPreferenceStore::SharedPreferenceStore(std::shared_ptr<Preferences> preferences)
    : preferences_(std::move(preferences)) {}

std::shared_ptr<Preferences> SharedPreferenceStore::preferences() const {
  return preferences_ ? preferences_ : Preferences::shared();
}

std::optional<std::string> SharedPreferenceStore::getString(const std::string& key) const {
  return preferences()->getString(key);
}
void SharedPreferenceStore::setString(const std::string& key, const std::string& value) {
  preferences()->setString(key, value);
}
void SharedPreferenceStore::remove(const std::string& key) { preferences()->remove(key); }

std::optional<std::string> MemoryPreferenceStore::getString(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryPreferenceStore::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (failWrites_) throw std::runtime_error("preference write failed: " + key);
  values_[key] = value;
  ++writes_;
}

void MemoryPreferenceStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

namespace {
std::mutex& storeMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<PreferenceStore>& storeSlot() {
  static std::shared_ptr<PreferenceStore> s;
  return s;
}
}  // namespace

std::shared_ptr<PreferenceStore> defaultPreferenceStore() {
  std::lock_guard lock(storeMutex());
  if (!storeSlot()) storeSlot() = std::make_shared<SharedPreferenceStore>();
  return storeSlot();
}

void setDefaultPreferenceStore(std::shared_ptr<PreferenceStore> store) {
  std::lock_guard lock(storeMutex());
  storeSlot() = std::move(store);
}

}  // namespace kestrun
