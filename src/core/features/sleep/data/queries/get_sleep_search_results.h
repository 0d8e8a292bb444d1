#pragma once
// Every stored sleep period of Oura, Polar, Garmin and Apple Health as a light summary (no series, no stage
// parsing) for the sleep explorer's side list, which filters and sorts it itself. Latest date first;
// periods of one date in no particular order. Durations in seconds (Apple Health minutes converted).
// Synchronous; store errors and a day text that is no date reach the caller (FormatError).
#include <vector>

#include "core/data/search/generic_search.h"

namespace kestrun {

class KestrunDatabase;

std::vector<SleepSessionSearchResult> getSleepSearchResults(KestrunDatabase& db);

}  // namespace kestrun
