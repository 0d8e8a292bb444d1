#pragma once
// The app speaks English and Finnish. Every localised text is a row of app_localizations.csv (key, form, en, fi);
// the build turns it into the TextKey enum and one table, so both languages always have the same keys.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/kernel/clock.h"
#include "core/l10n/text_key.h"

namespace kestrun {

enum class AppLanguage { en, fi };

using TextArgs = std::initializer_list<std::pair<std::string_view, std::string_view>>;

class AppLocalizations {
 public:
  // "en" or "fi"; the locale of the plural rules.
  const std::string& localeName() const { return localeName_; }
  AppLanguage language() const { return language_; }

  // A plain text, with {name} placeholders filled from `args` (a placeholder without an argument stays).
  std::string text(TextKey key, TextArgs args = {}) const;
  // A counted text: the one-form when count is 1, else the other-form with {count} filled in.
  std::string plural(TextKey key, int64_t count, TextArgs args = {}) const;
  // The key's name, for logs and tests.
  static std::string_view keyName(TextKey key);

  std::string close() const { return text(TextKey::close); }
  std::string raceResultsIndicatorDetected(std::string_view race) const;
  std::string similarSessionsAssignSummary(int64_t tags, int64_t sessions) const;

 private:
  friend const AppLocalizations& lookupAppLocalizations(std::string_view locale);
  AppLocalizations(AppLanguage language, std::string localeName) : language_(language), localeName_(std::move(localeName)) {}
  AppLanguage language_;
  std::string localeName_;
};

// "fi_FI", "fi-FI", "FI" -> "fi".
std::string languageCodeOf(std::string_view locale);
bool isSupportedLocale(std::string_view locale);

// The table of a supported locale (language code "en" or "fi", country ignored). Throws StateError for
// any other language.
const AppLocalizations& lookupAppLocalizations(std::string_view locale);
// The table services use when no screen supplies one.
const AppLocalizations& englishLocalizations();

// The app's language: the user's choice ("locale_code") when it names a supported language, else the
// system's language when supported, else English. Returns "en" or "fi".
std::string resolveAppLocale(const std::optional<std::string>& localeCodePreference, std::string_view systemLocale);
// The same with the system locale from QLocale::system().
std::string resolveAppLocale(const std::optional<std::string>& localeCodePreference);

// "just now", "5 minutes ago", "2 hours ago", "3 days ago", "More than a week ago" (or Finnish) for how long
// ago `time` was; a time in the future is "just now".
std::string formatPastRelativeTime(const AppLocalizations& localizations, const DateTime& time,
                                   const Clock& clock = kestrun::clock());

}  // namespace kestrun
