#include "core/settings/locale_provider.h"

#include "core/settings/preferences.h"

namespace kestrun {

LocaleProvider::LocaleProvider(std::shared_ptr<Preferences> preferences, QObject* parent)
    : QObject(parent), preferences_(std::move(preferences)) {
  const auto code = preferences_->getString("locale_code");
  if (code && !code->empty()) locale_ = code;
}

void LocaleProvider::setLocaleCode(const std::optional<std::string>& code) {
  if (code && !code->empty()) {
    locale_ = code;
    preferences_->setString("locale_code", *code);
  } else {
    locale_.reset();
    preferences_->remove("locale_code");
  }
  emit changed();
}

}  // namespace kestrun
