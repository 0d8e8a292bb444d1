#pragma once
// The user's chosen language under the preference "locale_code" (not namespaced); absent follows the system.
#include <QObject>
#include <memory>
#include <optional>
#include <string>

namespace kestrun {

class Preferences;

class LocaleProvider : public QObject {
  Q_OBJECT
 public:
  explicit LocaleProvider(std::shared_ptr<Preferences> preferences, QObject* parent = nullptr);

  const std::optional<std::string>& locale() const { return locale_; }
  // A non-empty code is stored; an empty or absent one removes the preference. Then listeners hear of it.
  void setLocaleCode(const std::optional<std::string>& code);

 signals:
  void changed();

 private:
  std::shared_ptr<Preferences> preferences_;
  std::optional<std::string> locale_;
};

}  // namespace kestrun
