#include "core/graph/plot/chart_data_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/graph/chart_time_texts.h"

namespace kestrun {
namespace {

const Json* presentValue(const Json& row, const char* key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? nullptr : &*it;
}

ChartXValue xValueOfJson(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number()) return value.get<double>();
  return valueToText(value);
}

bool isFinite(double v) { return std::isfinite(v); }


}  // namespace

GraphXValueMapper graphXValueMapper(XAxisType xAxisType, const Clock& clock) {
  const char* key = nullptr;
  switch (xAxisType) {
    case XAxisType::intraDay:
    case XAxisType::minute:
    case XAxisType::hour: key = "time"; break;
    case XAxisType::date: key = "date"; break;
    case XAxisType::month: key = "month"; break;
    case XAxisType::week: key = "week"; break;
    case XAxisType::category:
      return [](const Json& row, size_t index) -> ChartXValue {
        const Json* v = presentValue(row, "category");
        if (!v) v = presentValue(row, "name");
        return v ? xValueOfJson(*v) : ChartXValue(static_cast<int64_t>(index));
      };
    case XAxisType::record:
      return [](const Json& row, size_t index) -> ChartXValue {
        const Json* v = presentValue(row, "index");
        if (v && v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
        if (v && v->is_number()) {
          const double d = std::trunc(v->get<double>());
          if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        }
        return static_cast<int64_t>(index);
      };
  }
  return [key, &clock, reader = std::make_shared<ChartTimeTexts>()](const Json& row, size_t) -> ChartXValue {
    if (const Json* v = presentValue(row, key); v && v->is_string())
      if (auto t = reader->read(v->get_ref<const std::string&>())) return t->instant;
    return clock.now();
  };
}

double coerceChartX(const ChartXValue& value, std::optional<XAxisType> axisType) {
  if (const auto* t = std::get_if<DateTime>(&value); t && axisType != XAxisType::category && axisType != XAxisType::record)
    return static_cast<double>(t->millisecondsSinceEpoch());
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return 0;
}

std::string chartXValueText(const ChartXValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "";
        else if constexpr (std::is_same_v<T, DateTime>) return v.toString();
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else return valueToText(Json(v));
      },
      value);
}

PlottedRows PlottedRows::of(const std::vector<Json>& rows, const GraphXValueMapper& mapper, XAxisType xAxisType,
                            std::string_view valueKey) {
  PlottedRows out;
  out.xs.reserve(rows.size());
  out.valueKey = valueKey;
  if (!valueKey.empty()) out.ys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const double x = xAxisType == XAxisType::category ? static_cast<double>(i) : coerceChartX(mapper(rows[i], i), xAxisType);
    if (std::isnan(x) || (!out.xs.empty() && x < out.xs.back())) out.ascending = false;
    out.xs.push_back(x);
    if (valueKey.empty()) continue;
    std::optional<double> y;
    if (rows[i].is_object())
      if (auto it = rows[i].find(out.valueKey); it != rows[i].end()) y = extractChartNumericValue(*it);
    out.ys.push_back(y.value_or(std::numeric_limits<double>::quiet_NaN()));
  }
  return out;
}

std::vector<double> collectChartXValues(const std::vector<PlottedRows>& series) {
  std::vector<double> out;
  for (const auto& s : series) {
    const auto middle = static_cast<std::ptrdiff_t>(out.size());
    out.insert(out.end(), s.xs.begin(), s.xs.end());
    if (!s.ascending) std::sort(out.begin() + middle, out.end());
    std::inplace_merge(out.begin(), out.begin() + middle, out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return out;
}

std::optional<double> extractChartNumericValue(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  return isFinite(v) ? std::optional(v) : std::nullopt;
}

std::optional<double> extractChartYValue(const Json& row, const KestrunVariable& variable, bool preferKey) {
  if (!row.is_object()) return std::nullopt;
  auto it = row.find(kestrunVariableSeriesValueKey(variable, preferKey));
  return it == row.end() ? std::nullopt : extractChartNumericValue(*it);
}

std::vector<PlotPoint> buildPlotPoints(const std::vector<Json>& rows, const GraphXValueMapper& mapper,
                                       std::string_view valueKey, std::optional<XAxisType> xAxisType) {
  std::vector<PlotPoint> points;
  const std::string key(valueKey);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].is_object()) continue;
    auto it = rows[i].find(key);
    if (it == rows[i].end()) continue;
    const auto y = extractChartNumericValue(*it);
    if (!y) continue;
    const double x = xAxisType == XAxisType::category ? static_cast<double>(i) : coerceChartX(mapper(rows[i], i), xAxisType);
    points.push_back({x, *y});
  }
  return points;
}

std::vector<PlotPoint> buildPlotPoints(const std::vector<Json>& rows, const PlottedRows& plotted,
                                       std::string_view valueKey) {
  std::vector<PlotPoint> points;
  points.reserve(rows.size());
  if (!plotted.valueKey.empty() && plotted.valueKey == valueKey) {
    for (size_t i = 0; i < plotted.ys.size(); ++i)
      if (!std::isnan(plotted.ys[i])) points.push_back({plotted.xs[i], plotted.ys[i]});
    return points;
  }
  const std::string key(valueKey);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].is_object()) continue;
    auto it = rows[i].find(key);
    if (it == rows[i].end()) continue;
    if (const auto y = extractChartNumericValue(*it)) points.push_back({plotted.xs[i], *y});
  }
  return points;
}

std::map<double, std::vector<double>> normalizeStackedValuesTo100(
    const std::vector<std::vector<std::optional<double>>>& values, const std::vector<double>& xs) {
  std::map<double, std::vector<double>> out;
  for (size_t i = 0; i < xs.size(); ++i) {
    std::vector<double> column;
    column.reserve(values.size());
    double total = 0;
    for (const auto& series : values) {
      const double v = i < series.size() && series[i] ? *series[i] : 0.0;
      column.push_back(v);
      total += v;
    }
    for (double& v : column) v = total > 0 ? v / total * 100 : 0;
    out[xs[i]] = std::move(column);
  }
  return out;
}

Argb resolveChartPointColor(const Json& row, const KestrunVariable& variable, Argb defaultColor) {
  if (variable.limits.empty()) return defaultColor;
  const auto y = extractChartYValue(row, variable);
  if (!y) return defaultColor;
  std::vector<const GraphLimit*> limits;
  for (const auto& l : variable.limits) limits.push_back(&l);
  std::stable_sort(limits.begin(), limits.end(), [](const auto* a, const auto* b) { return a->value < b->value; });
  Argb color = defaultColor;
  for (const auto* limit : limits)
    if ((limit->type == LimitType::moreThan && *y > limit->value) || (limit->type == LimitType::lessThan && limit->value > *y))
      color = limit->color;
  return color;
}

std::vector<std::vector<PlotPoint>> splitPlotPointsByNulls(const std::vector<PlotPoint>& points) {
  std::vector<std::vector<PlotPoint>> runs(1);
  for (const auto& p : points) {
    if (p.isGap()) {
      if (!runs.back().empty()) runs.emplace_back();
    } else {
      runs.back().push_back(p);
    }
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

bool canDrawBetweenBars(const std::vector<PlotPoint>& a, const std::vector<PlotPoint>& b) {
  return !a.empty() && !b.empty() && splitPlotPointsByNulls(a).size() == splitPlotPointsByNulls(b).size();
}

std::vector<ChartBetweenFill> filterDrawableBetweenBars(const std::vector<ChartBetweenFill>& fills,
                                                        const std::vector<ChartLineSeries>& lines) {
  std::vector<ChartBetweenFill> out;
  const auto n = static_cast<int>(lines.size());
  for (const auto& f : fills)
    if (f.from >= 0 && f.to >= 0 && f.from < n && f.to < n &&
        canDrawBetweenBars(lines[static_cast<size_t>(f.from)].points, lines[static_cast<size_t>(f.to)].points))
      out.push_back(f);
  return out;
}

double yAt(const std::vector<PlotPoint>& points, double x) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const PlotPoint& p = points[i];
    const PlotPoint& q = points[i + 1];
    if (p.isGap() || q.isGap()) continue;
    const double lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
    if (x < lo || x > hi || hi - lo <= 1e-9) continue;
    return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::optional<HorizontalGradient> directionalBetweenBarsGradient(Argb colorA, Argb colorB,
                                                                 const std::vector<PlotPoint>& pointsA,
                                                                 const std::vector<PlotPoint>& pointsB) {
  struct Extent {
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    bool any = false;
  };
  auto extentOf = [](const std::vector<PlotPoint>& points) {
    Extent e;
    for (const auto& p : points)
      if (!p.isGap()) {
        e.lo = std::min(e.lo, p.x);
        e.hi = std::max(e.hi, p.x);
        e.any = true;
      }
    return e;
  };
  const Extent a = extentOf(pointsA), b = extentOf(pointsB);
  if (!a.any || !b.any) return std::nullopt;
  const double lo = std::min(a.lo, b.lo), hi = std::max(a.hi, b.hi), span = hi - lo;
  if (!(span > 0)) return std::nullopt;
  const double o0 = std::max(a.lo, b.lo), o1 = std::min(a.hi, b.hi);
  if (!(o0 < o1)) return std::nullopt;

  std::vector<double> breaks{o0, o1};
  for (const auto* points : {&pointsA, &pointsB})
    for (const auto& p : *points)
      if (!p.isGap() && p.x > o0 && p.x < o1) breaks.push_back(p.x);
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

  auto diff = [&](double x) { return yAt(pointsA, x) - yAt(pointsB, x); };
  const double d0 = diff(o0);
  if (std::isnan(d0)) return std::nullopt;

  const Argb positive = withAlpha(colorA, 0.3), negative = withAlpha(colorB, 0.3), clear = withAlpha(colorA, 0);
  auto fraction = [&](double x) { return (x - lo) / span; };
  HorizontalGradient g;
  auto stop = [&](Argb c, double at) {
    g.colors.push_back(c);
    g.stops.push_back(at);
  };
  if (o0 > lo) {
    stop(clear, 0);
    stop(clear, fraction(o0));
  }
  bool above = d0 > 0;
  stop(above ? positive : negative, fraction(o0));
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double x1 = breaks[i], x2 = breaks[i + 1];
    const double u1 = diff(x1), u2 = diff(x2);
    if (std::isnan(u1) || std::isnan(u2) || (u1 > 0) == (u2 > 0) || std::fabs(u2 - u1) <= 1e-9) continue;
    const double t = std::clamp(-u1 / (u2 - u1), 0.0, 1.0);
    const double at = std::clamp(fraction(x1 + (x2 - x1) * t), fraction(o0), fraction(o1));
    stop(above ? positive : negative, at);
    above = u2 > 0;
    stop(above ? positive : negative, at);
  }
  stop(above ? positive : negative, fraction(o1));
  if (o1 < hi) {
    stop(clear, fraction(o1));
    stop(clear, 1);
  }
  return g;
}

}  // namespace kestrun
