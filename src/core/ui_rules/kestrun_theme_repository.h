#pragma once
// User themes in the preferences: "kestrun_themes" holds the JSON array, "active_kestrun_theme" the id.
#include <memory>
#include <optional>
#include <vector>

#include "core/ui_rules/kestrun_theme.h"
#include "core/ui_rules/preference_store.h"

namespace kestrun {

inline constexpr const char* kThemesPreferenceKey = "kestrun_themes";
inline constexpr const char* kActiveThemePreferenceKey = "active_kestrun_theme";

class KestrunThemeRepository {
 public:
  explicit KestrunThemeRepository(std::shared_ptr<PreferenceStore> store = defaultPreferenceStore());

  std::vector<KestrunTheme> loadThemes();
  std::optional<KestrunTheme> getActiveTheme();
  // Never overwrites a stored list it cannot read: that text stays as it is (one mistyped value must not
  // cost the user every theme), and the save fails with "Error saving themes".
  void saveThemes(const std::vector<KestrunTheme>& themes);
  void setActiveTheme(const std::string& id);

 private:
  std::vector<KestrunTheme> decodeStored(const std::string& text) const;
  void writeThemes(const std::vector<KestrunTheme>& themes);

  std::shared_ptr<PreferenceStore> store_;
  std::optional<std::vector<KestrunTheme>> cache_;
};

}  // namespace kestrun
