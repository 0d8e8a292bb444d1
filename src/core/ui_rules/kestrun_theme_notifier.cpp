#include "core/ui_rules/kestrun_theme_notifier.h"

namespace kestrun {

KestrunThemeNotifier::KestrunThemeNotifier(std::vector<KestrunTheme> themes, std::optional<KestrunTheme> activeTheme,
                                           std::shared_ptr<PreferenceStore> store, const Clock* clock, QObject* parent)
    : QObject(parent),
      themes_(std::move(themes)),
      activeTheme_(std::move(activeTheme)),
      repository_(std::move(store)),
      clock_(clock) {}

std::optional<Argb> KestrunThemeNotifier::getColorForMetric(std::string_view metricKey) const {
  if (!activeTheme_) return std::nullopt;
  return activeTheme_->getColorForMetric(metricKey);
}

bool KestrunThemeNotifier::createDefaultActiveTheme(const std::string& pattern) {
  const Clock& c = clock_ ? *clock_ : kestrun::clock();
  const int64_t micros = c.now().microsecondsSinceEpoch();
  const int64_t millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
  KestrunTheme theme(std::to_string(millis), "Default Theme", {}, true, std::nullopt, pattern);
  themes_ = {theme};
  activeTheme_ = theme;
  repository_.setActiveTheme(theme.id());
  repository_.saveThemes(themes_);
  return true;
}

bool KestrunThemeNotifier::updateDateFormat(const std::string& pattern) {
  try {
    if (!activeTheme_) {
      createDefaultActiveTheme(pattern);
      emit changed();
      return true;
    }
    activeTheme_ = activeTheme_->copyWith(std::nullopt, pattern);
    for (auto& t : themes_)
      if (t.id() == activeTheme_->id()) {
        t = *activeTheme_;
        break;
      }
    saveThemes();
    emit changed();
    return true;
  } catch (const std::exception& e) {
    themeLogError("Error updating date format", e.what());
    return false;
  }
}

void KestrunThemeNotifier::saveThemes() {
  try {
    repository_.saveThemes(themes_);
    emit changed();
  } catch (const std::exception& e) {
    themeLogError("Error saving themes", e.what());
  }
}

std::unique_ptr<KestrunThemeNotifier> loadKestrunThemeNotifier(std::shared_ptr<PreferenceStore> store,
                                                               const Clock* clock) {
  try {
    KestrunThemeRepository repository(store);
    auto themes = repository.loadThemes();
    auto active = repository.getActiveTheme();
    return std::make_unique<KestrunThemeNotifier>(std::move(themes), std::move(active), store, clock);
  } catch (const std::exception& e) {
    themeLogError("Error loading theme notifier", e.what());
    return std::make_unique<KestrunThemeNotifier>(std::vector<KestrunTheme>{}, std::nullopt, store, clock);
  }
}

}  // namespace kestrun
