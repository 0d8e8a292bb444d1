#pragma once
// Values the user typed in for manual-input custom metrics, one row each in
// "custom_metric_manual_input_values", tied to their metric by its full name.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

namespace sql {
class Database;
}

struct CustomMetricManualInputValueModel {
  std::string id;
  DateTime datetime;
  std::string metricName;  // full name, "custom." included
  std::string type;        // "number" or "text"
  std::string value;       // as typed
  std::optional<std::string> trainingSessionId;

  bool operator==(const CustomMetricManualInputValueModel&) const = default;
  Json toMap() const;
  // The flat data point under "domainType" "custom"; a "number" value that does not parse throws FormatError.
  Json toMapDomainPrefixed() const;
};

struct NewManualInputValue {
  DateTime datetime;
  std::string metricName;
  std::string type;
  std::string value;
  std::optional<std::string> trainingSessionId;
};

// Inserts one row under a new random id; answers the id.
std::string saveCustomMetricManualInputValue(sql::Database& database, const NewManualInputValue& value);
// Inserts every value in one transaction: all are stored or none. Answers the new ids in order.
std::vector<std::string> saveCustomMetricManualInputValues(sql::Database& database,
                                                           const std::vector<NewManualInputValue>& values);
// Deleting an id no row has is no error.
void deleteCustomMetricManualInputValue(sql::Database& database, const std::string& id);
std::vector<CustomMetricManualInputValueModel> getCustomMetricManualInputValues(sql::Database& database,
                                                                           const std::vector<std::string>& names);
// Values whose moment lies from `start` to `end`, both included.
std::vector<CustomMetricManualInputValueModel> getCustomMetricManualInputValuesForRange(
    sql::Database& database, const DateTime& start, const DateTime& end, const std::vector<std::string>& names);

}  // namespace kestrun
