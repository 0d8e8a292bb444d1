#pragma once
// The one formatter for the date patterns users and screens pick ("yyyy-MM-dd", "MMM d, yyyy", "EEEE",
// "h:mm a"). Pattern letters follow the LDML date-format syntax, not Qt's own; names come from QLocale.
// English unless a caller names another language.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

class DateFormat {
 public:
  // Letters: G y M L d D E c a h H K k m s S Q Z; text in single quotes is literal ('' is a quote);
  // other characters are copied. `localeName` is a language code such as "en" or "fi".
  explicit DateFormat(std::string pattern, std::string_view localeName = "en");
  ~DateFormat();
  DateFormat(const DateFormat&);
  DateFormat& operator=(const DateFormat&);
  DateFormat(DateFormat&&) noexcept;
  DateFormat& operator=(DateFormat&&) noexcept;

  // The value's own reading: local fields for a local value, UTC fields for a UTC value.
  std::string format(const DateTime& value) const;
  const std::string& pattern() const { return pattern_; }
  const std::string& localeName() const { return localeName_; }

  // Parsed pattern pieces and the locale's names; internal to the formatter.
  struct Token;
  struct Names;

 private:
  std::string pattern_;
  std::string localeName_;
  std::vector<Token> tokens_;
  std::shared_ptr<const Names> names_;
};

// Shorthand for DateFormat(pattern, localeName).format(value).
std::string formatDateTimePattern(const DateTime& value, std::string_view pattern, std::string_view localeName = "en");

}  // namespace kestrun
