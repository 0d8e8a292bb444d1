#include "core/ui_rules/preference_store.h"

#include <QSettings>
#include <QString>
#include <stdexcept>

namespace kestrun {

QSettingsPreferenceStore::QSettingsPreferenceStore() : settings_(std::make_unique<QSettings>()) {}
QSettingsPreferenceStore::QSettingsPreferenceStore(const std::string& iniFile)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniFile), QSettings::IniFormat)) {}
QSettingsPreferenceStore::~QSettingsPreferenceStore() = default;

std::optional<std::string> QSettingsPreferenceStore::getString(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const QVariant v = settings_->value(QString::fromStdString(key));
  if (!v.isValid()) return std::nullopt;
  return v.toString().toStdString();
}

void QSettingsPreferenceStore::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
  settings_->sync();
  if (settings_->status() != QSettings::NoError) throw std::runtime_error("preference write failed: " + key);
}

void QSettingsPreferenceStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  settings_->remove(QString::fromStdString(key));
  settings_->sync();
}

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
  if (!storeSlot()) storeSlot() = std::make_shared<MemoryPreferenceStore>();
  return storeSlot();
}

void setDefaultPreferenceStore(std::shared_ptr<PreferenceStore> store) {
  std::lock_guard lock(storeMutex());
  storeSlot() = std::move(store);
}

}  // namespace kestrun
