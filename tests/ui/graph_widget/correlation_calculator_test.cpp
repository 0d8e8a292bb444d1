// Pearson coefficients of a chart's series, their alignment on shared x values and the published map.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/common_components/graph/correlation_calculator.h"

namespace kestrun {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(CorrelationCalculator, PearsonCoefficientEdgeCases) {
  struct Case {
    const char* name;
    std::vector<double> x, y;
    double expected;  // NaN: undefined
  };
  const Case cases[] = {
      {"textbook pairs", {1, 2, 3, 4, 5}, {2, 4, 5, 4, 5}, 0.774597},
      {"NaN holes at two extra x values", {1, 2, NaN, 3, 4, 5, 6}, {2, 4, 7, 5, 4, 5, NaN}, 0.774597},
      {"infinite values are dropped like holes", {1, 2, 3, INFINITY, 4, 5}, {2, 4, 5, 1, 4, 5}, 0.774597},
      {"perfectly inverse", {1, 2, 3}, {6, 4, 2}, -1.0},
      {"exactly three common pairs", {1, 2, 3, NaN}, {1, 3, 2, 8}, 0.5},
      {"only two common pairs", {1, 2, NaN}, {1, 3, 2}, NaN},
      {"a constant series", {1, 2, 3, 4}, {7, 7, 7, 7}, NaN},
      {"lists of different lengths", {1, 2, 3}, {1, 2, 3, 4}, NaN},
      {"an empty list", {}, {}, NaN},
  };
  for (const auto& c : cases) {
    const double r = CorrelationCalculator::calculatePearsonCorrelation(c.x, c.y);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(r)) << c.name << ": " << r;
    else
      EXPECT_NEAR(r, c.expected, 1e-6) << c.name;
  }
}

KestrunVariable series(const std::string& name, const std::string& metric) {
  KestrunVariable v;
  v.key = name;
  v.name = name;
  v.metric = metric;
  v.calculationType = CalculationType::sum;
  return v;
}

Json row(const std::string& date, const std::string& key, Json value) {
  Json r = Json::object();
  r["date"] = date;
  r[key] = std::move(value);
  return r;
}

TEST(CorrelationCalculator, SeriesAlignOnTheUnionOfXValuesAndAverageRowsOfOneDay) {
  const auto a = series("Distance", "training.distance");
  const auto b = series("Load", "training.load");
  const std::vector<std::pair<KestrunVariable, std::vector<Json>>> input = {
      {a,
       {row("2024-05-02", "training.distance.sum", 4), row("2024-05-01", "training.distance.sum", 10),
        row("2024-05-02", "training.distance.sum", 6), row("2024-05-04", "training.distance.sum", "n/a")}},
      {b, {row("2024-05-03", "training.load.sum", 70), row("2024-05-01", "training.load.sum", 50)}},
  };
  const auto prepared = CorrelationCalculator::prepareDataForCorrelation(input);
  ASSERT_EQ(prepared.size(), 2u);
  // Shared x: 05-01, 05-02, 05-03, 05-04 (sorted); two sessions on 05-02 give their mean.
  const auto& da = *prepared.find("Distance");
  ASSERT_EQ(da.size(), 4u);
  EXPECT_EQ(da[0], 10);
  EXPECT_EQ(da[1], 5);
  EXPECT_TRUE(std::isnan(da[2]));
  EXPECT_TRUE(std::isnan(da[3]));
  const auto& db = *prepared.find("Load");
  EXPECT_EQ(db[0], 50);
  EXPECT_TRUE(std::isnan(db[1]));
  EXPECT_EQ(db[2], 70);

  // Without an x key a series keeps its own rows; a value key missing falls back to the first number.
  const std::vector<std::pair<KestrunVariable, std::vector<Json>>> plain = {
      {series("Plain", "x.y"), {Json{{"other", 3}}, Json{{"other", "text"}}, Json{{"other", 5}}}}};
  const auto p = CorrelationCalculator::prepareDataForCorrelation(plain);
  const auto& values = *p.find("Plain");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], 3);
  EXPECT_TRUE(std::isnan(values[1]));
}

TEST(CorrelationCalculator, MatrixIsSymmetricWithOnesOnTheDiagonal) {
  CorrelationInputData in;
  in.set("a", {1, 2, 3, 4, 5});
  in.set("b", {2, 4, 5, 4, 5});
  in.set("flat", {3, 3, 3, 3, 3});
  const auto m = CorrelationCalculator::calculateCorrelationMatrix(in);
  ASSERT_TRUE(m.isNotEmpty());
  EXPECT_NEAR(m.at("a", "b"), 0.774597, 1e-6);
  EXPECT_EQ(m.at("a", "b"), m.at("b", "a"));
  EXPECT_EQ(m.at("flat", "flat"), 1.0);
  EXPECT_TRUE(std::isnan(m.at("flat", "a")));
  const Json map = m.toMap();
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.begin().key(), "a");
}

TEST(CorrelationCalculator, PublishedMapHasSixKeysAndIsEmptyWithTheSwitchOff) {
  GraphConfiguration config;
  config.showCorrelations = true;
  config.correlationMode = CorrelationMode::heatmap;
  config.selectedCorrelationMetrics = {"Distance"};
  KestrunVariableWithData a, b;
  a.variable = series("Distance", "training.distance");
  a.variable.color = 0xFF0000FFu;
  b.variable = series("", "training.load");  // display name: its metric
  const double xs[] = {1, 2, 3, 4, 5}, ys[] = {2, 4, 5, 4, 5};
  for (int i = 0; i < 5; ++i) {
    a.seriesData.push_back(row("2024-05-0" + std::to_string(i + 1), "training.distance.sum", xs[i]));
    b.seriesData.push_back(row("2024-05-0" + std::to_string(i + 1), "training.load.sum", ys[i]));
  }
  b.seriesData[2]["training.load.sum"] = "text";
  const Json d = calculateCorrelationData(config, {a, b}, [](const KestrunVariable& v) { return v.color + 1; });
  EXPECT_EQ(d["allVariableNames"], Json::array({"Distance", "training.load"}));
  EXPECT_EQ(d["variableColors"]["Distance"], 0xFF0000FFu + 1) << "the colour the series is drawn in";
  EXPECT_EQ(d["selectedMetrics"], Json::array({"Distance"}));
  EXPECT_EQ(d["mode"], "heatmap");
  EXPECT_TRUE(std::isnan(d["variableDataPoints"]["training.load"][2].get<double>()));
  EXPECT_EQ(d["variableDataPoints"]["Distance"].size(), 5u);
  EXPECT_TRUE(d["correlationMatrix"].contains("training.load"));

  config.showCorrelations = false;
  EXPECT_TRUE(calculateCorrelationData(config, {a, b}, {}).empty());
}

}  // namespace
}  // namespace kestrun
