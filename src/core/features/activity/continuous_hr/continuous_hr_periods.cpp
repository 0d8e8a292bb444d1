#include "core/features/activity/continuous_hr/continuous_hr_periods.h"

#include "core/data/duckdb/integration_type_converter.h"

namespace kestrun {

std::vector<GenericPeriodEntity> continuousHrToGenericPeriodEntities(const ContinuousHrData& data) {
  const int integration = IntegrationTypeConverter::toSql(data.source);
  std::vector<GenericPeriodEntity> out;
  out.reserve(data.data.size());
  for (const auto& [time, bpm] : data.data)
    out.push_back({time, static_cast<double>(bpm), GenericPeriodType::heartRate, integration});
  return out;
}

}  // namespace kestrun
