#pragma once
// A Sleep rebuilt from a metric-query row: keys "sleep.<column>", or "<integration>.sleep.<column>" when
// any key carries the detected integration's prefix. The hypnogram comes from the vendor's raw stage text
// under "sleep_phase" (Oura five-minute digits, Garmin offset JSON, Polar clock-time JSON; any other source
// or a value that is no text gives none). Used where rows come back as records (the clock graph).
#include <string>

#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun {

// The source of a row: the first key containing ".sleep.integration" that holds non-empty text; else "oura",
// "polar" or "garmin" when a key begins with that name and a point (in that order of preference); else the
// text under "integration", "unknown" without one. TypeError when "integration" holds something else.
std::string detectSleepIntegration(const Json& row);

// Numbers read as integers (reals cut toward zero), absent ones as 0 or absent as the map forms document;
// sample maps must map date-time texts to integers (numbers for breathing). A Polar stage text is dated
// by the night's end: morning times fall on the end's day and evening times on the day before.
// Throws TypeError for a value of the wrong kind and FormatError for a date text that does not parse:
// callers catch them and leave such a row out.
Sleep sleepFromMap(const Json& row);

}  // namespace kestrun
