#pragma once
// Small text rules of the kit: notice lines, dismiss labels, input filters, avatar initials and the
// reading of typed dates.
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"

namespace kestrun {

enum class SnackbarType { error, success, info };

std::string formatKestrunSnackbarMessage(std::string_view title, std::string_view message);
std::string defaultSnackbarDismissLabel(SnackbarType type);  // "Close" for errors, "OK" otherwise

// The number field keeps only the start matched by ^\d*\.?\d* ("12a" -> "12", "1.2.3" -> "1.2").
std::string filterDecimalNumberText(std::string_view text);
// The date field keeps digits, '/', '-', '.' and white space, then at most 20 characters.
std::string filterDateText(std::string_view text);

// Avatar initials: first letters of the first two blank-separated words of the display name, else the
// e-mail's first letter, else "?". Empty parts (leading or doubled blanks) are skipped.
std::string userInitials(std::string_view displayName, std::string_view email);

// A typed date of the time range picker, read strictly: "yyyy-MM-dd", "dd/MM/yyyy", "MM/dd/yyyy",
// "dd.MM.yyyy", "MM.dd.yyyy" in that order; a pattern reads a text only when the whole text matches and the
// fields form a real calendar date, so "12/31/2024" falls through to the month-first pattern.
std::optional<DateTime> parseTypedDate(std::string_view text);

}  // namespace kestrun
