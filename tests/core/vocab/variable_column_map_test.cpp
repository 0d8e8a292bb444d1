#include "core/common/variable_column_map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kestrun {
namespace {

TEST(VariableColumnMapTest, RowsAndSharedColumns) {
  EXPECT_EQ(variableToColumnMap().size(), 62u);
  const std::pair<const char*, const char*> lookups[] = {
      {"distance", "total_distance"},         {"duration", "duration_seconds"}, {"calories", "calories_total"},
      {"speed_average", "speed_avg"},         {"cardio_load", "polar_cardio_load"},
      {"polar_running_index", "running_index"}, {"running_index", "running_index"}, {"rpe", "user_rpe"},
      {"kestrun_decoupling", "decoupling"},
  };
  for (const auto& [variable, column] : lookups) {
    const auto* row = findVariableColumn(variable);
    ASSERT_NE(row, nullptr) << variable;
    EXPECT_EQ(row->column, column);
  }
  EXPECT_EQ(findVariableColumn("training.distance"), nullptr);  // keys come without their domain
  EXPECT_EQ(findVariableColumn("notes"), nullptr);
  EXPECT_EQ(findVariableColumn("rpe")->type, ColumnValueType::text);

  std::set<std::string_view> calculated, fromSamples;
  for (const auto& row : variableToColumnMap()) {
    if (row.calculated) calculated.insert(row.variable);
    if (row.duckdbCte) fromSamples.insert(row.variable);
  }
  EXPECT_EQ(calculated, (std::set<std::string_view>{"pace_max", "kestrun_split_type", "kestrun_split_difference_percent"}));
  EXPECT_EQ(fromSamples, (std::set<std::string_view>{"kestrun_split_type", "kestrun_split_difference_percent"}));
}

TEST(VariableColumnMapTest, InverseLetsTheLaterRowWin) {
  EXPECT_EQ(columnToVariableMap().size(), 55u);
  EXPECT_EQ(columnToVariable("running_index"), "polar_running_index");
  EXPECT_EQ(columnToVariable("polar_cardio_load"), "polar_cardio_load");
  EXPECT_EQ(columnToVariable("total_distance"), "distance");
  EXPECT_EQ(columnToVariable("split_type"), "kestrun_split_type");
  EXPECT_EQ(columnToVariable("start_time"), "start_time");
  EXPECT_EQ(columnToVariable("zone_revision_id"), std::nullopt);  // callers keep the column's own name
}

class FakeSchema : public TrainingSessionColumnSource {
 public:
  std::optional<ColumnStorageKind> trainingSessionColumnKind(std::string_view column) const override {
    static const std::map<std::string, ColumnStorageKind, std::less<>> kColumns{
        {"running_index", ColumnStorageKind::integer}, {"start_time", ColumnStorageKind::dateTime},
        {"total_distance", ColumnStorageKind::real},    {"notes", ColumnStorageKind::text},
        {"flag", ColumnStorageKind::boolean},           {"blob", ColumnStorageKind::other}};
    auto it = kColumns.find(column);
    if (it == kColumns.end()) return std::nullopt;
    return it->second;
  }
};

TEST(VariableColumnMapTest, ColumnTypesComeFromTheSchema) {
  const FakeSchema schema;
  const std::pair<const char*, ColumnValueType> cases[] = {
      {"running_index", ColumnValueType::integer}, {"start_time", ColumnValueType::dateTime},
      {"total_distance", ColumnValueType::real},   {"flag", ColumnValueType::boolean},
      {"blob", ColumnValueType::text},             {"pace_max", ColumnValueType::text},
      {"split_type", ColumnValueType::text},       {"hr_samples", ColumnValueType::text},
  };
  for (const auto& [column, type] : cases) EXPECT_EQ(getColumnType(schema, column), type) << column;
}

}  // namespace
}  // namespace kestrun
