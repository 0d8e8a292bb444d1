#pragma once
// Text values under keys in the platform key-value preferences. A small interface until the settings
// layer's preference store lands; QSettings behind it in the app, an in-memory map in tests.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QSettings;

namespace kestrun {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual std::optional<std::string> getString(const std::string& key) const = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;  // throws on a failed write
  virtual void remove(const std::string& key) = 0;
};

class QSettingsPreferenceStore final : public PreferenceStore {
 public:
  QSettingsPreferenceStore();  // the application's default settings
  explicit QSettingsPreferenceStore(const std::string& iniFile);
  ~QSettingsPreferenceStore() override;
  std::optional<std::string> getString(const std::string& key) const override;
  void setString(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;

 private:
  std::unique_ptr<QSettings> settings_;
  mutable std::mutex mutex_;
};

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  std::optional<std::string> getString(const std::string& key) const override;
  void setString(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  int writeCount() const { return writes_; }
  void failWrites(bool fail) { failWrites_ = fail; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
  int writes_ = 0;
  bool failWrites_ = false;
};

// The store theme and other kit preferences use; the app installs the QSettings one at start-up.
std::shared_ptr<PreferenceStore> defaultPreferenceStore();
void setDefaultPreferenceStore(std::shared_ptr<PreferenceStore> store);

}  // namespace kestrun
