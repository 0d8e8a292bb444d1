#include "core/common/variable_column_map.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kestrun {
namespace {

using T = ColumnValueType;

constexpr std::array<VariableColumn, 62> kRows{{
    {"id", "id", T::text},
    {"start_time", "start_time", T::dateTime},
    {"end_time", "end_time", T::dateTime},
    {"type", "type", T::text},
    {"integration", "integration", T::text},
    {"device_id", "device_id", T::integer},
    {"distance", "total_distance", T::real},
    {"duration", "duration_seconds", T::integer},
    {"calories", "calories_total", T::integer},
    {"pace_average", "pace_average", T::real},
    {"pace_max", "pace_max", T::real, true},
    {"speed_average", "speed_avg", T::real},
    {"speed_max", "speed_max", T::real},
    {"cadence_average", "cadence_average", T::real},
    {"cadence_max", "cadence_max", T::real},
    {"ascent_total", "ascent_total", T::real},
    {"descent_total", "descent_total", T::real},
    {"altitude_max", "altitude_max", T::real},
    {"altitude_min", "altitude_min", T::real},
    {"altitude_average", "altitude_average", T::real},
    {"power_average", "power_average", T::real},
    {"power_max", "power_max", T::real},
    {"steps_total", "steps_total", T::integer},
    {"hr_average", "hr_average", T::integer},
    {"hr_max", "hr_max", T::integer},
    {"altitude_samples", "altitude_samples", T::text},
    {"position_samples", "position_samples", T::text},
    {"distance_samples", "distance_samples", T::text},
    {"speed_samples", "speed_samples", T::text},
    {"cadence_samples", "cadence_samples", T::text},
    {"power_samples", "power_samples", T::text},
    {"hr_samples", "hr_samples", T::text},
    {"rr_samples", "rr_samples", T::text},
    {"primary_benefit", "primary_benefit", T::text},
    {"exercise_load", "exercise_load", T::real},
    {"anaerobic_training_effect", "anaerobic_training_effect", T::real},
    {"aerobic_training_effect", "aerobic_training_effect", T::real},
    {"cardio_load", "polar_cardio_load", T::real},
    {"cardio_load_interpretation", "polar_cardio_load_interpretation", T::text},
    {"muscle_load", "polar_muscle_load", T::real},
    {"muscle_load_interpretation", "polar_muscle_load_interpretation", T::text},
    {"perceived_load", "polar_perceived_load", T::real},
    {"perceived_load_interpretation", "polar_perceived_load_interpretation", T::text},
    {"rpe", "user_rpe", T::text},
    {"polar_cardio_load", "polar_cardio_load", T::real},
    {"polar_cardio_load_interpretation", "polar_cardio_load_interpretation", T::text},
    {"polar_muscle_load", "polar_muscle_load", T::real},
    {"polar_muscle_load_interpretation", "polar_muscle_load_interpretation", T::text},
    {"polar_perceived_load", "polar_perceived_load", T::real},
    {"polar_perceived_load_interpretation", "polar_perceived_load_interpretation", T::text},
    {"polar_rpe", "polar_rpe", T::integer},
    {"protein_percentage", "protein_percentage", T::real},
    {"fat_percentage", "fat_percentage", T::real},
    {"carbs_percentage", "carbs_percentage", T::real},
    {"running_index", "running_index", T::real},
    {"polar_running_index", "running_index", T::real},
    {"kestrun_hr_pace_factor", "hr_pace_factor", T::real},
    {"kestrun_hr_power_factor", "hr_power_factor", T::real},
    {"kestrun_decoupling", "decoupling", T::real},
    {"kestrun_running_economy", "running_economy", T::real},
    {"kestrun_split_type", "split_type", T::text, true, true},
    {"kestrun_split_difference_percent", "split_difference_percent", T::real, true, true},
}};

const std::vector<std::pair<std::string_view, std::string_view>>& inverse() {
  static const auto table = [] {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& row : kRows) {
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == row.column; });
      if (it == out.end())
        out.emplace_back(row.column, row.variable);
      else
        it->second = row.variable;  // the later row wins
    }
    return out;
  }();
  return table;
}

}  // namespace

std::span<const VariableColumn> variableToColumnMap() { return kRows; }

const VariableColumn* findVariableColumn(std::string_view variable) {
  for (const auto& row : kRows)
    if (row.variable == variable) return &row;
  return nullptr;
}

std::optional<std::string_view> columnToVariable(std::string_view column) {
  for (const auto& [c, v] : inverse())
    if (c == column) return v;
  return std::nullopt;
}

std::span<const std::pair<std::string_view, std::string_view>> columnToVariableMap() { return inverse(); }

ColumnValueType getColumnType(const TrainingSessionColumnSource& database, std::string_view column) {
  switch (database.trainingSessionColumnKind(column).value_or(ColumnStorageKind::other)) {
    case ColumnStorageKind::integer: return ColumnValueType::integer;
    case ColumnStorageKind::real: return ColumnValueType::real;
    case ColumnStorageKind::dateTime: return ColumnValueType::dateTime;
    case ColumnStorageKind::boolean: return ColumnValueType::boolean;
    case ColumnStorageKind::text:
    case ColumnStorageKind::other: return ColumnValueType::text;
  }
  return ColumnValueType::text;
}

}  // namespace kestrun
