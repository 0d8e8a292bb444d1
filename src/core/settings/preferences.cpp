#include "core/settings/preferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::mutex gSharedMutex;
std::shared_ptr<Preferences> gShared;

std::string defaultPreferencesPath() {
  if (const char* env = std::getenv("KESTRUN_PREFERENCES_FILE"); env && *env) return env;
  QSettings probe(QSettings::IniFormat, QSettings::UserScope, "kestrun", "kestrun");
  return probe.fileName().toStdString();
}

}  // namespace

Preferences::Preferences(const std::string& path)
    : path_(path), settings_(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)) {}

Preferences::~Preferences() = default;

std::optional<std::string> Preferences::getString(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const QVariant v = settings_->value(QString::fromStdString(key));
  if (!v.isValid()) return std::nullopt;
  return v.toString().toStdString();
}

std::optional<bool> Preferences::getBool(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const QVariant v = settings_->value(QString::fromStdString(key));
  if (!v.isValid()) return std::nullopt;
  const QString text = v.toString().trimmed().toLower();
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;  // not a flag: read as absent
}

bool Preferences::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return settings_->contains(QString::fromStdString(key));
}

void Preferences::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
  syncOrThrow();
}

void Preferences::setBool(const std::string& key, bool value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(QString::fromStdString(key), value);
  syncOrThrow();
}

void Preferences::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  settings_->remove(QString::fromStdString(key));
  syncOrThrow();
}

void Preferences::syncOrThrow() {
  settings_->sync();
  if (settings_->status() != QSettings::NoError) throw StateError("Could not write the preferences file " + path_);
}

std::shared_ptr<Preferences> Preferences::shared() {
  std::lock_guard lock(gSharedMutex);
  if (!gShared) gShared = std::make_shared<Preferences>(defaultPreferencesPath());
  return gShared;
}

void Preferences::setShared(std::shared_ptr<Preferences> preferences) {
  std::lock_guard lock(gSharedMutex);
  gShared = std::move(preferences);
}

std::string documentsDirectory() {
  if (const char* env = std::getenv("KESTRUN_DOCUMENTS_DIR"); env && *env) return env;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) throw StateError("No documents folder on this platform");
  return documents.toStdString();
}

}  // namespace kestrun
