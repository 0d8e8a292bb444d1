#pragma once
// An Intervals wellness stress map {"id", "stress", "fatigue", "soreness", "mood"} into intervals_stresses:
// one upsert on the day id that sets every value column (a missing value as NULL) and leaves synced_at
// alone. "id" is a day text (local midnight); the three ratings are whole numbers; the mood is stored as
// text (a whole number as its decimal text). Throws FormatError for an id that is no date and TypeError for
// a value of another kind; store errors pass on.
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;

void saveIntervalsStressJson(KestrunDatabase& db, const Json& record);

}  // namespace kestrun
