#pragma once
// The platform key-value preferences (an INI file through QSettings). Keys are used as given: callers
// pass names through namespacedStorageName where theirs are namespaced. Thread-safe.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QSettings;

namespace kestrun {

class Preferences {
 public:
  // The file at `path` (created on the first write).
  explicit Preferences(const std::string& path);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  std::optional<std::string> getString(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  bool contains(const std::string& key) const;
  // Write and flush; throw StateError when the file cannot be written.
  void setString(const std::string& key, const std::string& value);
  void setBool(const std::string& key, bool value);
  void remove(const std::string& key);

  const std::string& path() const { return path_; }

  // The app's preferences: the file named by KESTRUN_PREFERENCES_FILE, else the per-user INI file.
  static std::shared_ptr<Preferences> shared();
  static void setShared(std::shared_ptr<Preferences> preferences);  // nullptr restores the default

 private:
  void syncOrThrow();
  std::string path_;
  mutable std::mutex mutex_;
  std::unique_ptr<QSettings> settings_;
};

// The platform documents folder (KESTRUN_DOCUMENTS_DIR overrides it). Throws StateError when none exists.
std::string documentsDirectory();

}  // namespace kestrun
