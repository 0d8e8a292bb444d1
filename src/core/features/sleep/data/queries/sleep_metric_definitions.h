#pragma once
// Which sleep metric reads which column of each vendor table, and as what kind: the one fixed table the
// metric rows build their SELECT from. A variable without a definition here selects nothing; no text of a
// caller ever reaches the SQL.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrun {

enum class SleepMetricValueType { stringType, intType, doubleType, dateTimeType, boolType };

struct SleepMetricDefinition {
  std::string canonicalField;            // row key "sleep.<canonicalField>"
  std::optional<std::string> column;     // column of the vendor table; absent for computed fields
  SleepMetricValueType valueType = SleepMetricValueType::intType;
  std::vector<std::string> aliases;      // further variable names resolving to this definition
  bool isComputed = false;               // derived from start and end, selects no column
};

// Appended to every vendor list: "duration" (the span start to end), the six from-midnight fields,
// "weekday" and "weekday_number".
const std::vector<SleepMetricDefinition>& computedSleepMetricDefinitions();
const std::vector<SleepMetricDefinition>& appleHealthSleepMetricDefinitions();
const std::vector<SleepMetricDefinition>& polarSleepMetricDefinitions();
const std::vector<SleepMetricDefinition>& ouraSleepMetricDefinitions();

// Name (canonical field or alias) to definition; a later definition replaces an earlier one of the same
// name, so with the computed list last "duration" is computed for every vendor while the Apple Health alias
// "total_sleep_duration" still selects its column.
std::unordered_map<std::string, const SleepMetricDefinition*> buildSleepMetricDefinitionLookup(
    const std::vector<const SleepMetricDefinition*>& definitions);

using SleepColumnFields = std::map<std::string, std::vector<std::string>>;
// Column to the canonical fields that read it (computed definitions have no column).
SleepColumnFields buildSleepColumnToCanonicalFieldMap(const std::vector<SleepMetricDefinition>& definitions);
// Built once at first use.
const SleepColumnFields& appleHealthSleepColumnToVariableMap();
const SleepColumnFields& polarSleepColumnToVariableMap();
const SleepColumnFields& ouraSleepColumnToVariableMap();

}  // namespace kestrun
