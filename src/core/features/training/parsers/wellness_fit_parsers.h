#pragma once
// Wellness FIT files of an account export: a night of sleep (sleep_level messages) or a day of all-day
// monitoring. Neither ever throws: a file that is not of its kind, or is broken, gives no result.
#include <cstdint>
#include <optional>
#include <span>

#include "core/features/training/parsers/parsed_wellness.h"

namespace kestrun {

std::optional<ParsedSleep> parseSleep(std::span<const uint8_t> bytes) noexcept;

std::optional<ParsedDailyActivity> parseDailyActivity(std::span<const uint8_t> bytes) noexcept;
std::optional<ParsedDailyActivity> parseMonitoring(std::span<const uint8_t> bytes) noexcept;

}  // namespace kestrun
