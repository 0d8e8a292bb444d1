#pragma once
// Value forms shared by the map forms of laps, sport segments and sessions, and their strict readers.
// Readers throw FormatError naming the key; an integer where a real is required is refused.
#include <optional>
#include <string>

#include "core/features/training/model/sample_series.h"
#include "core/features/training/model/zone_map.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun::model_codec {

// Milliseconds since the epoch, truncated toward zero; the UTC flag is not written.
inline int64_t toMillis(const DateTime& t) { return t.millisecondsSinceEpoch(); }
// Whole seconds, truncated toward zero.
inline int64_t toWholeSeconds(Duration d) { return d.count() / 1000000; }

// Series as {"<ms>": value}; entries in one millisecond become one member at the first one's place
// holding the last one's value.
Json seriesToJson(const IntSeries& s);
Json seriesToJson(const RealSeries& s);
Json seriesToJson(const PositionSeries& s);
Json zoneDurationsToJson(const ZoneDurations& z);
Json zoneSharesToJson(const ZoneShares& z);

// Compact JSON text; a NaN or infinite number anywhere fails with FormatError.
std::string toJsonText(const Json& j);

// Null counts as missing.
const Json* present(const Json& map, const char* key);
void requireObject(const Json& value, const char* what);

std::string textOr(const Json& map, const char* key, const std::string& fallback = {});
std::string requiredText(const Json& map, const char* key);
std::optional<std::string> optionalText(const Json& map, const char* key);
int64_t requiredInt(const Json& map, const char* key);
std::optional<int64_t> optionalInt(const Json& map, const char* key);
double requiredReal(const Json& map, const char* key);
std::optional<double> optionalReal(const Json& map, const char* key);
// Any number, converted to a real.
double numberOr(const Json& map, const char* key, double fallback = 0);
std::optional<double> optionalNumber(const Json& map, const char* key);
// Any number, a real truncated toward zero.
int64_t truncatedIntOr(const Json& map, const char* key, int64_t fallback = 0);
DateTime requiredUtcMillis(const Json& map, const char* key);

IntSeries readIntSeries(const Json& map, const char* key);
RealSeries readRealSeries(const Json& map, const char* key);
PositionSeries readPositionSeries(const Json& map, const char* key);
ZoneDurations readZoneDurations(const Json& map, const char* key);
ZoneShares readZoneShares(const Json& map, const char* key);

// Text forms used by toString.
std::string realText(double v);
std::string durationText(Duration d);
template <class S>
std::string seriesText(const S& s);
std::string zoneDurationsText(const ZoneDurations& z);
std::string zoneSharesText(const ZoneShares& z);

}  // namespace kestrun::model_codec
