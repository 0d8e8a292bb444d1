#pragma once
// The one translation between training metric variables ("distance", "hr_average") and the columns of
// training_sessions ("total_distance", "hr_average"). Queries select columns only through this table, so a
// metric name from outside never reaches SQL text.
#include <optional>
#include <span>
#include <string_view>

#include "core/common/enum_names.h"

namespace kestrun {

enum class ColumnValueType { text, integer, real, dateTime, boolean };
KESTRUN_ENUM_NAMES(ColumnValueType, "text", "integer", "real", "dateTime", "boolean");

struct VariableColumn {
  std::string_view variable;
  std::string_view column;  // for calculated rows only a name: no such column exists
  ColumnValueType type;
  bool calculated = false;  // computed, never read from a column
  bool duckdbCte = false;   // comes from an analysis over the sample store
};

// The 62 rows in table order.
std::span<const VariableColumn> variableToColumnMap();
// The row of a variable key (the metric name without its domain prefix); absent for non-session values.
const VariableColumn* findVariableColumn(std::string_view variable);

// Column to variable key; where several keys share a column the later row wins (running_index ->
// polar_running_index). Absent for unmapped columns, which keep their own name.
std::optional<std::string_view> columnToVariable(std::string_view column);
// The 55 (column, variable) pairs in first-seen column order.
std::span<const std::pair<std::string_view, std::string_view>> columnToVariableMap();

// The declared kind of a training_sessions column, as the relational store knows it.
enum class ColumnStorageKind { text, integer, real, dateTime, boolean, other };

class TrainingSessionColumnSource {
 public:
  virtual ~TrainingSessionColumnSource() = default;
  // Absent when the table has no such column.
  virtual std::optional<ColumnStorageKind> trainingSessionColumnKind(std::string_view column) const = 0;
};

// The value type of a training_sessions column from the open database's schema: text for a missing column or
// one of another kind. Reads only the schema and never fails.
ColumnValueType getColumnType(const TrainingSessionColumnSource& database, std::string_view column);

}  // namespace kestrun
