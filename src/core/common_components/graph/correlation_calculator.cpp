#include "core/common_components/graph/correlation_calculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kCorrelationXKeys[] = {"date", "week", "month", "time", "category"};

bool isCorrelationXKey(const std::string& key) {
  return std::any_of(std::begin(kCorrelationXKeys), std::end(kCorrelationXKeys), [&](const char* k) { return key == k; });
}

// Texts by text order, any other pair by their text forms; values of different kinds with the same text
// form stay apart (ordered by kind).
struct XValueLess {
  bool operator()(const Json& a, const Json& b) const {
    if (a.is_string() && b.is_string()) return a.get_ref<const std::string&>() < b.get_ref<const std::string&>();
    const std::string ta = plainText(a), tb = plainText(b);
    if (ta != tb) return ta < tb;
    return a.type() < b.type();
  }
};

double numberOrNaN(const Json* value) {
  if (!value || !value->is_number()) return kNaN;
  return value->get<double>();
}

const Json* member(const Json& row, const std::string& key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(key);
  return it == row.end() ? nullptr : &*it;
}

}  // namespace

Json CorrelationMatrix::toMap() const {
  Json map = Json::object();
  for (const auto& [name, row] : values) {
    Json inner = Json::object();
    for (const auto& [other, r] : row) inner[other] = r;
    map[name] = std::move(inner);
  }
  return map;
}

double CorrelationMatrix::at(const std::string& a, const std::string& b) const {
  const auto* row = values.find(a);
  if (!row) return kNaN;
  const double* r = row->find(b);
  return r ? *r : kNaN;
}

std::string getVariableDisplayName(const KestrunVariable& variable) {
  return variable.name.empty() ? variable.metric : variable.name;
}

CorrelationInputData CorrelationCalculator::prepareDataForCorrelation(
    const std::vector<std::pair<KestrunVariable, std::vector<Json>>>& seriesRows) {
  struct Keys {
    std::optional<std::string> x;
    std::optional<std::string> value;
  };
  std::vector<Keys> keys(seriesRows.size());
  std::set<Json, XValueLess> sharedX;
  for (size_t i = 0; i < seriesRows.size(); ++i) {
    const auto& [variable, rows] = seriesRows[i];
    if (rows.empty() || !rows.front().is_object()) continue;
    const Json& first = rows.front();
    for (const char* k : kCorrelationXKeys)
      if (first.contains(k)) {
        keys[i].x = k;
        break;
      }
    const std::string valueKey = kestrunVariableSeriesValueKey(variable);
    if (first.contains(valueKey)) {
      keys[i].value = valueKey;
    } else {
      for (auto it = first.begin(); it != first.end(); ++it)
        if (it.value().is_number() && !isCorrelationXKey(it.key())) {
          keys[i].value = it.key();
          break;
        }
    }
    if (!keys[i].x) continue;
    for (const auto& row : rows)
      if (const Json* x = member(row, *keys[i].x); x && !x->is_null()) sharedX.insert(*x);
  }

  CorrelationInputData out;
  for (size_t i = 0; i < seriesRows.size(); ++i) {
    const auto& [variable, rows] = seriesRows[i];
    if (rows.empty() || !keys[i].value) continue;
    std::vector<double> values;
    if (!keys[i].x) {
      values.reserve(rows.size());
      for (const auto& row : rows) values.push_back(numberOrNaN(member(row, *keys[i].value)));
    } else {
      std::map<Json, std::pair<double, int>, XValueLess> groups;  // x → (sum, count)
      for (const auto& row : rows) {
        const Json* x = member(row, *keys[i].x);
        const Json* v = member(row, *keys[i].value);
        if (!x || x->is_null() || !v || !v->is_number()) continue;
        auto& g = groups[*x];
        g.first += v->get<double>();
        g.second += 1;
      }
      values.reserve(sharedX.size());
      for (const auto& x : sharedX) {
        auto it = groups.find(x);
        values.push_back(it == groups.end() ? kNaN : it->second.first / it->second.second);
      }
    }
    if (!values.empty()) out.set(getVariableDisplayName(variable), std::move(values));
  }
  return out;
}

CorrelationMatrix CorrelationCalculator::calculateCorrelationMatrix(const CorrelationInputData& input) {
  std::vector<const std::pair<std::string, std::vector<double>>*> entries;
  for (const auto& e : input) entries.push_back(&e);
  // Rows are filled out of order: keep them in a plain map and copy them in name order at the end.
  std::map<std::string, InsertionOrderedMap<double>> rows;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& a = entries[i]->first;
    rows[a].set(a, 1.0);
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const std::string& b = entries[j]->first;
      const double r = calculatePearsonCorrelation(entries[i]->second, entries[j]->second);
      rows[a].set(b, r);
      rows[b].set(a, r);
    }
  }
  CorrelationMatrix matrix;
  for (const auto* e : entries) matrix.values.set(e->first, rows[e->first]);
  return matrix;
}

double CorrelationCalculator::calculatePearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.empty() || y.empty() || x.size() != y.size()) return kNaN;
  std::vector<std::pair<double, double>> pairs;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::isfinite(x[i]) && std::isfinite(y[i])) pairs.emplace_back(x[i], y[i]);
  if (pairs.size() < 3) return kNaN;
  double mx = 0, my = 0;
  for (const auto& [a, b] : pairs) {
    mx += a;
    my += b;
  }
  mx /= static_cast<double>(pairs.size());
  my /= static_cast<double>(pairs.size());
  double sxx = 0, syy = 0, sxy = 0;
  for (const auto& [a, b] : pairs) {
    sxx += (a - mx) * (a - mx);
    syy += (b - my) * (b - my);
    sxy += (a - mx) * (b - my);
  }
  const double denominator = std::sqrt(sxx * syy);
  if (denominator == 0) return kNaN;
  return std::clamp(sxy / denominator, -1.0, 1.0);
}

Json calculateCorrelationData(const GraphConfiguration& config, const std::vector<KestrunVariableWithData>& data,
                              const std::function<ArgbColor(const KestrunVariable&)>& colorOf) {
  if (!config.showCorrelations || data.empty()) return Json::object();
  std::vector<std::pair<KestrunVariable, std::vector<Json>>> seriesRows;
  for (const auto& s : data) {
    auto same = std::find_if(seriesRows.begin(), seriesRows.end(), [&](const auto& e) { return e.first == s.variable; });
    if (same != seriesRows.end())
      same->second = s.seriesData;
    else
      seriesRows.emplace_back(s.variable, s.seriesData);
  }
  if (seriesRows.empty()) return Json::object();
  const CorrelationMatrix matrix = CorrelationCalculator::calculateCorrelationMatrix(
      CorrelationCalculator::prepareDataForCorrelation(seriesRows));

  Json names = Json::array();
  Json colors = Json::object();
  Json points = Json::object();
  for (const auto& s : data) {
    const std::string name = getVariableDisplayName(s.variable);
    names.push_back(name);
    colors[name] = colorOf ? colorOf(s.variable) : s.variable.color;
    const std::string valueKey = kestrunVariableSeriesValueKey(s.variable);
    Json values = Json::array();
    for (const auto& row : s.seriesData) values.push_back(numberOrNaN(member(row, valueKey)));
    points[name] = std::move(values);
  }
  Json selected = Json::array();
  for (const auto& m : config.selectedCorrelationMetrics) selected.push_back(m);
  Json out = Json::object();
  out["correlationMatrix"] = matrix.toMap();
  out["selectedMetrics"] = std::move(selected);
  out["mode"] = std::string(toName(config.correlationMode));
  out["variableColors"] = std::move(colors);
  out["allVariableNames"] = std::move(names);
  out["variableDataPoints"] = std::move(points);
  return out;
}

}  // namespace kestrun
