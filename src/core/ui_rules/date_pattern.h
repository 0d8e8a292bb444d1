#pragma once
// Dates printed with a date pattern ("yyyy-MM-dd", "MMM d, yyyy", "EEEE", "HH:mm"), English names.
// The core vocabulary's full date-pattern formatter replaces the default implementation when it lands:
// the app installs it with setDatePatternFormatter, and every caller here goes through formatDatePattern.
#include <functional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"

namespace kestrun {

using DatePatternFormatter = std::function<std::string(const DateTime&, std::string_view pattern)>;

std::string formatDatePattern(const DateTime& date, std::string_view pattern);
void setDatePatternFormatter(DatePatternFormatter formatter);  // empty restores the built-in one

// The built-in formatter: the numeric letters y M d H h m s S, MMM/MMMM, E/EEEE, a and quoted literals.
std::string formatDatePatternBasic(const DateTime& date, std::string_view pattern);

}  // namespace kestrun
