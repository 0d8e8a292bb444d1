#include "core/features/sleep/domain/utils/get_average_for_field.h"

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/common/data_points.h"
#include "core/features/sleep/data/queries/sleep_record_queries.h"
#include "core/features/sleep/domain/utils/sleep_average_cache.h"
#include "core/kernel/clock.h"

namespace kestrun {

namespace {

constexpr std::array<std::string_view, 4> kAveragedFields = {"hr_average", "hrv_average", "breathing_average",
                                                             "sleep_score"};
constexpr auto kCacheLifetime = std::chrono::seconds(300);
constexpr auto kWindow = std::chrono::seconds(2'419'200);  // 28 days

Json answer(const Json& averages, const std::vector<std::string>& fields) {
  Json out = Json::object();
  for (const auto& field : fields)
    if (const auto it = averages.find(field); it != averages.end()) out[field] = *it;
  return out;
}

}  // namespace

Json getAverageForSleepFields(KestrunDatabase& db, const std::vector<std::string>& fields) {
  const DateTime now = clock().now();
  if (const auto cached = cachedSleepAverages(); cached && now.difference(cached->storedAt) < kCacheLifetime)
    return answer(cached->averages, fields);

  std::vector<Json> maps;
  for (const auto& sleep : getSleepForRange(db, now.subtract(kWindow), now)) maps.push_back(sleep.toMap());
  Json averages = Json::object();
  for (const auto field : kAveragedFields) averages[std::string(field)] = getAverageForVariable(field, maps).toJson();
  storeSleepAverages({averages, now});
  return answer(averages, fields);
}

}  // namespace kestrun
