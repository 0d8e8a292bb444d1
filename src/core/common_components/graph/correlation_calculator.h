#pragma once
// How strongly the series of one chart move together: the loaded series aligned on their shared x values,
// and the symmetric matrix of their Pearson coefficients (NaN where a coefficient is undefined). The graph
// controller publishes the result as the chart's correlation data map.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/argb_color.h"
#include "core/common/ordered_map.h"
#include "core/graph/graph_configuration.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

// Display name → values (NaN: missing), in the order the series were given.
using CorrelationInputData = InsertionOrderedMap<std::vector<double>>;

class CorrelationMatrix {
 public:
  InsertionOrderedMap<InsertionOrderedMap<double>> values{};

  bool isNotEmpty() const { return !values.empty(); }
  // name → (name → coefficient); NaN coefficients stay NaN.
  Json toMap() const;
  // NaN when either name is missing.
  double at(const std::string& a, const std::string& b) const;
};

class CorrelationCalculator {
 public:
  // Series with their processed rows, in chart order; equal series share one entry.
  static CorrelationInputData prepareDataForCorrelation(
      const std::vector<std::pair<KestrunVariable, std::vector<Json>>>& seriesRows);
  static CorrelationMatrix calculateCorrelationMatrix(const CorrelationInputData& input);
  static double calculatePearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y);
};

// The series' name, else its metric.
std::string getVariableDisplayName(const KestrunVariable& variable);

// The correlation data map of a chart ("correlationMatrix", "selectedMetrics", "mode", "variableColors",
// "allVariableNames", "variableDataPoints"); empty with correlations off or no series. `colorOf` gives the
// colour a series is drawn in. Throws what the alignment throws; the controller turns that into an empty map.
Json calculateCorrelationData(const GraphConfiguration& config, const std::vector<KestrunVariableWithData>& data,
                              const std::function<ArgbColor(const KestrunVariable&)>& colorOf);

}  // namespace kestrun
