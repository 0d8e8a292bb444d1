#pragma once
// Text values under keys in the platform key-value preferences: the settings layer's preference file in
// the app, an in-memory map in tests.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrun {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual std::optional<std::string> getString(const std::string& key) const = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;  // throws on a failed write
  virtual void remove(const std::string& key) = 0;
};

class Preferences;

// The app's shared preference file (Preferences::shared()), or the given one.
class SharedPreferenceStore final : public PreferenceStore {
 public:
  explicit SharedPreferenceStore(std::shared_ptr<Preferences> preferences = nullptr);
  std::optional<std::string> getString(const std::string& key) const override;
  void setString(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;

 private:
  std::shared_ptr<Preferences> preferences() const;
  std::shared_ptr<Preferences> preferences_;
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

// The store the theme and other kit preferences use: the shared preference file unless a test sets another.
std::shared_ptr<PreferenceStore> defaultPreferenceStore();
void setDefaultPreferenceStore(std::shared_ptr<PreferenceStore> store);

}  // namespace kestrun
