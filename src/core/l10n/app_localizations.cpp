#include "core/l10n/app_localizations.h"

#include <QLocale>

#include "core/common/text.h"
#include "core/kernel/errors.h"
#include "core/l10n/text_table.h"

namespace kestrun {
namespace {

using l10n_detail::kTextTable;

const l10n_detail::TextEntry& entry(TextKey key) { return kTextTable[static_cast<size_t>(key)]; }

std::string fill(std::string_view templ, TextArgs args) {
  std::string out;
  out.reserve(templ.size());
  size_t i = 0;
  while (i < templ.size()) {
    if (templ[i] == '{') {
      const auto close = templ.find('}', i);
      if (close != std::string_view::npos) {
        const auto name = templ.substr(i + 1, close - i - 1);
        bool replaced = false;
        for (const auto& [argName, value] : args) {
          if (argName == name) {
            out += value;
            replaced = true;
            break;
          }
        }
        if (replaced) {
          i = close + 1;
          continue;
        }
      }
    }
    out += templ[i++];
  }
  return out;
}

}  // namespace

std::string AppLocalizations::text(TextKey key, TextArgs args) const {
  const auto& e = entry(key);
  return fill(e.forms[static_cast<int>(language_)].oneOrPlain, args);
}

std::string AppLocalizations::plural(TextKey key, int64_t count, TextArgs args) const {
  const auto& e = entry(key);
  const auto& forms = e.forms[static_cast<int>(language_)];
  if (!e.counted) return fill(forms.oneOrPlain, args);
  // English and Finnish use the one-form exactly for 1; 0 takes the other-form.
  if (count == 1) return fill(forms.oneOrPlain, args);
  const std::string countText = std::to_string(count);
  std::string withCount = fill(forms.other, {{"count", countText}});
  return fill(withCount, args);
}

std::string_view AppLocalizations::keyName(TextKey key) { return entry(key).key; }

std::string AppLocalizations::raceResultsIndicatorDetected(std::string_view race) const {
  return text(TextKey::raceResultsIndicatorDetected, {{"race", race}});
}

std::string AppLocalizations::similarSessionsAssignSummary(int64_t tags, int64_t sessions) const {
  const std::string tagText = plural(TextKey::similarSessionsTagCount, tags);
  const std::string sessionText = plural(TextKey::similarSessionsSessionCount, sessions);
  return text(TextKey::similarSessionsAssignSummary, {{"tags", tagText}, {"sessions", sessionText}});
}

std::string languageCodeOf(std::string_view locale) {
  const auto cut = locale.find_first_of("_-.@");
  return asciiLower(locale.substr(0, cut));
}

bool isSupportedLocale(std::string_view locale) {
  const auto code = languageCodeOf(locale);
  return code == "en" || code == "fi";
}

const AppLocalizations& lookupAppLocalizations(std::string_view locale) {
  static const AppLocalizations en(AppLanguage::en, "en");
  static const AppLocalizations fi(AppLanguage::fi, "fi");
  const auto code = languageCodeOf(locale);
  if (code == "en") return en;
  if (code == "fi") return fi;
  throw StateError("AppLocalizations.delegate failed to load unsupported locale \"" + std::string(locale) +
                   "\". Please report this problem together with the language setting that led to it.");
}

const AppLocalizations& englishLocalizations() { return lookupAppLocalizations("en"); }

std::string resolveAppLocale(const std::optional<std::string>& preference, std::string_view systemLocale) {
  if (preference && !preference->empty() && isSupportedLocale(*preference)) return languageCodeOf(*preference);
  if (isSupportedLocale(systemLocale)) return languageCodeOf(systemLocale);
  return "en";
}

std::string resolveAppLocale(const std::optional<std::string>& preference) {
  return resolveAppLocale(preference, QLocale::system().name().toStdString());
}

std::string formatPastRelativeTime(const AppLocalizations& l, const DateTime& time, const Clock& clock) {
  const int64_t micros = clock.now().microsecondsSinceEpoch() - time.microsecondsSinceEpoch();
  const int64_t minutes = micros / 60'000'000;
  const int64_t hours = micros / 3'600'000'000LL;
  const int64_t days = micros / 86'400'000'000LL;
  if (minutes < 1) return l.text(TextKey::relativeTimeJustNow);
  if (minutes < 60) return l.plural(TextKey::relativeTimeMinutesAgo, minutes);
  if (hours < 24) return l.plural(TextKey::relativeTimeHoursAgo, hours);
  if (days > 6) return l.text(TextKey::relativeTimeMoreThanAWeekAgo);
  return l.plural(TextKey::relativeTimeDaysAgo, days);
}

}  // namespace kestrun
