// Wellness FIT files (a night of sleep, a day of monitoring; checksum made right): a whole result or
// none, never an exception.
#include "core/features/training/parsers/wellness_fit_parsers.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entry_point.h"

KESTRUN_FUZZ_ENTRY_POINT(wellness_fit, "fit") {
  using namespace kestrun;
  const std::vector<uint8_t> bytes = fuzz::withFitChecksum(input);
  if (const auto sleep = parseSleep(bytes))
    if (auto problem = fuzz::sleepInconsistency(*sleep)) throw fuzz::Finding("parseSleep: " + *problem);
  if (const auto day = parseDailyActivity(bytes))
    if (auto problem = fuzz::dailyActivityInconsistency(*day)) throw fuzz::Finding("parseDailyActivity: " + *problem);
}
