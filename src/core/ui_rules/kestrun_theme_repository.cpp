#include "core/ui_rules/kestrun_theme_repository.h"

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"

namespace kestrun {

KestrunThemeRepository::KestrunThemeRepository(std::shared_ptr<PreferenceStore> store) : store_(std::move(store)) {}

std::vector<KestrunTheme> KestrunThemeRepository::decodeStored(const std::string& text) const {
  const Json list = Json::parse(text);
  if (!list.is_array()) throw FormatError("stored themes are not a list");
  std::vector<KestrunTheme> themes;
  for (const Json& item : list) themes.push_back(KestrunTheme::fromMap(item));
  return themes;
}

std::vector<KestrunTheme> KestrunThemeRepository::loadThemes() {
  if (cache_) return *cache_;
  try {
    const auto text = store_->getString(kThemesPreferenceKey);
    cache_ = text ? decodeStored(*text) : std::vector<KestrunTheme>{};
  } catch (const std::exception& e) {
    themeLogError("Error loading themes", e.what());
    cache_ = std::vector<KestrunTheme>{};
  }
  return *cache_;
}

std::optional<KestrunTheme> KestrunThemeRepository::getActiveTheme() {
  try {
    const auto activeId = store_->getString(kActiveThemePreferenceKey);
    const auto themes = loadThemes();
    if (themes.empty()) return std::nullopt;
    if (activeId)
      for (const auto& t : themes)
        if (t.id() == *activeId) return t;
    for (const auto& t : themes)
      if (t.isActive()) return t;
    return themes.front();
  } catch (const std::exception& e) {
    themeLogError("Error getting active theme", e.what());
    return std::nullopt;
  }
}

void KestrunThemeRepository::writeThemes(const std::vector<KestrunTheme>& themes) {
  if (const auto existing = store_->getString(kThemesPreferenceKey)) {
    try {
      decodeStored(*existing);
    } catch (const std::exception& e) {
      throw StateError(std::string("the stored theme list cannot be read and is kept as it is: ") + e.what());
    }
  }
  Json list = Json::array();
  for (const auto& t : themes) list.push_back(t.toMap());
  store_->setString(kThemesPreferenceKey, list.dump());
  cache_ = themes;
}

void KestrunThemeRepository::saveThemes(const std::vector<KestrunTheme>& themes) {
  try {
    writeThemes(themes);
  } catch (const std::exception& e) {
    themeLogError("Error saving themes", e.what());
  }
}

void KestrunThemeRepository::setActiveTheme(const std::string& id) {
  try {
    // An unreadable stored list would make the new id point at nothing; leave both keys alone then.
    if (const auto existing = store_->getString(kThemesPreferenceKey)) decodeStored(*existing);
    store_->setString(kActiveThemePreferenceKey, id);
    auto themes = loadThemes();
    for (auto& t : themes) t = t.copyWith(t.id() == id);
    writeThemes(themes);
  } catch (const std::exception& e) {
    themeLogError("Error setting active theme", e.what());
  }
}

}  // namespace kestrun
