#pragma once
// Fakes and builders of the chart-engine tests: a text measurer with a fixed advance per character, theme
// colours, plotted rows and series.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/models/chart_context.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun::chart_engine_test {

class FixedAdvanceMeasurer final : public TextMeasurer {
 public:
  explicit FixedAdvanceMeasurer(double advance = 7) : advance_(advance) {}
  double width(std::string_view text, const ChartTextStyle&, double textScale) const override {
    return static_cast<double>(text.size()) * advance_ * textScale;
  }

 private:
  double advance_;
};

// A theme that colours one metric, or throws for every metric.
class FakeThemeColors final : public ChartThemeColors {
 public:
  explicit FakeThemeColors(Brightness brightness = Brightness::light, std::string metric = {}, Argb color = 0,
                           bool throws = false)
      : brightness_(brightness), metric_(std::move(metric)), color_(color), throws_(throws) {}
  Brightness brightness() const override { return brightness_; }
  std::optional<Argb> colorForMetric(std::string_view metric) const override {
    if (throws_) throw std::runtime_error("no theme");
    return !metric_.empty() && metric == metric_ ? std::optional(color_) : std::nullopt;
  }
  Argb surface() const override { return 0xFFFFFFFF; }
  Argb onSurface() const override { return 0xFF111111; }

 private:
  Brightness brightness_;
  std::string metric_;
  Argb color_;
  bool throws_;
};

inline KestrunVariable variable(const std::string& metric, GraphType type = GraphType::line,
                                const std::string& key = {}, CalculationType calc = CalculationType::sum) {
  KestrunVariable v;
  v.key = key.empty() ? metric : key;
  v.metric = metric;
  v.type = type;
  v.calculationType = calc;
  v.color = 0xFF336699;
  return v;
}

inline std::string dayText(int y, int m, int d) { return DateTime::local(y, m, d).toIso8601String(); }
inline double dayMillis(int y, int m, int d) { return static_cast<double>(DateTime::local(y, m, d).millisecondsSinceEpoch()); }

// A plotted row: the x under `xKey`, the value under the series value key of `v` (nothing for null).
inline Json row(const char* xKey, Json x, const KestrunVariable& v, Json value) {
  Json r = Json::object();
  r[xKey] = std::move(x);
  if (!value.is_null()) r[kestrunVariableSeriesValueKey(v)] = std::move(value);
  return r;
}

// Builds one series' bundles the way the chart does.
struct BuiltSeries {
  std::vector<Json> rows;
  PlottedRows plotted;
  std::vector<ChartSeriesBundle> bundles;
};
inline BuiltSeries build(const KestrunVariable& v, std::vector<Json> rows, XAxisType axis,
                         const ChartThemeColors& colors, bool showDots = true, bool withValues = true) {
  BuiltSeries out{std::move(rows), {}, {}};
  out.plotted = PlottedRows::of(out.rows, graphXValueMapper(axis), axis, withValues ? seriesYValueKey(v) : "");
  out.bundles = ChartSeriesFactory::createBundles({v, out.rows, out.plotted, axis, colors}, showDots);
  return out;
}

}  // namespace kestrun::chart_engine_test
