#pragma once
// The training domain's gate to the per-sample series in the sample store: whole-session loads, the
// columns a range query needs, and series keyed by simple variable names ("hr", "pace", "latitude").
//
// Nothing here fails because of the sample store: a store that is missing, not ready or failing gives an
// empty result and a log line.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/common/ordered_map.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/model/training_samples_data.h"
#include "core/features/training/sessions/training_samples_source.h"

namespace kestrun {

// The series of the given sessions, read in one call of the registered sample store. A session the store
// answers nothing for is absent.
std::map<std::string, TrainingSamplesData> getTrainingSamples(const std::vector<std::string>& sessionIds,
                                                              const std::set<SampleColumn>& columns = allSampleColumns());

// getTrainingSamples in the form the session reads take.
TrainingSamplesLoader trainingSamplesLoader();

// The sample columns a range query over `variables` must read ("training.hr_zone_2" needs hr), plus those the
// flags ask for. None for an empty variable list, whatever the flags.
std::optional<std::set<SampleColumn>> trainingSampleColumnsForRangeQuery(const std::vector<std::string>& variables,
                                                                         bool heartRateNeeded, bool positionNeeded,
                                                                         bool powerNeeded, bool speedNeeded);

// One variable's series: heart rate as integers, positions as pairs, everything else as reals.
using VariableSeries = std::variant<IntSeries, RealSeries, PositionSeries>;
// Variable name -> series, in the order the names were asked for.
using SamplesByVariable = InsertionOrderedMap<VariableSeries>;
// Session id -> its series by variable, in the order the ids were given.
using SessionSamplesByVariable = InsertionOrderedMap<SamplesByVariable>;

// Variables: "hr", "speed" (m/s), "pace" (s/km, 0 for no speed), "power", "cadence", "altitude", "distance",
// "latitude", "longitude", "position". Names are case-sensitive; others give nothing. A session without
// samples gets an empty entry.
SessionSamplesByVariable getMultipleSessionsSamplesByVariable(const std::vector<std::string>& sessionIds,
                                                              const std::vector<std::string>& variables);
SamplesByVariable getSessionSamplesByVariable(const std::string& sessionId, const std::vector<std::string>& variables);

}  // namespace kestrun
