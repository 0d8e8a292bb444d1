#pragma once
// The recent-training card's record made from a stored session, and the load behind the card: the newest
// session of the past week.
#include <optional>

#include "core/features/training/sessions/training_session_queries.h"
#include "core/kestrun_widgets/recent_card_data.h"
#include "core/kernel/clock.h"

namespace kestrun {

struct TrainingSession;

// Distance in metres (stored sessions hold metres, or thousandths of a mile when labelled "mi"), absent
// when not above 0 or not finite; heart rates and calories absent below 1; ascent absent unless above 0; an
// empty integration key absent.
TrainingCardData trainingCardDataFromSession(const TrainingSession& session);

// The sessions starting from a week before now up to a day after now (the range query adds one more day)
// and, of those, the one with the latest start time; absent for an empty week. The range query applies no
// order, so "the first one" would be any of them. Failures of the query reach the caller.
std::optional<TrainingCardData> loadRecentTrainingCardData(const TrainingSessionsForRange& rangeQuery,
                                                           const Clock& clock = kestrun::clock());

}  // namespace kestrun
