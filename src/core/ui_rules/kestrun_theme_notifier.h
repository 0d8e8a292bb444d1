#pragma once
// The loaded user themes of the running app and the active one; listeners hear every change.
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "core/kernel/clock.h"
#include "core/ui_rules/kestrun_theme_repository.h"

namespace kestrun {

class KestrunThemeNotifier : public QObject {
  Q_OBJECT
 public:
  KestrunThemeNotifier(std::vector<KestrunTheme> themes, std::optional<KestrunTheme> activeTheme,
                       std::shared_ptr<PreferenceStore> store = defaultPreferenceStore(),
                       const Clock* clock = nullptr, QObject* parent = nullptr);

  const std::vector<KestrunTheme>& themes() const { return themes_; }
  std::vector<KestrunTheme>& mutableThemes() { return themes_; }  // edit, then saveThemes()
  const std::optional<KestrunTheme>& activeTheme() const { return activeTheme_; }

  std::optional<Argb> getColorForMetric(std::string_view metricKey) const;
  bool updateDateFormat(const std::string& pattern);
  void saveThemes();

 signals:
  void changed();

 private:
  bool createDefaultActiveTheme(const std::string& pattern);

  std::vector<KestrunTheme> themes_;
  std::optional<KestrunTheme> activeTheme_;
  KestrunThemeRepository repository_;
  const Clock* clock_;
};

// Loads the stored themes and the active one; on any failure a notifier with no themes.
std::unique_ptr<KestrunThemeNotifier> loadKestrunThemeNotifier(
    std::shared_ptr<PreferenceStore> store = defaultPreferenceStore(), const Clock* clock = nullptr);

}  // namespace kestrun
