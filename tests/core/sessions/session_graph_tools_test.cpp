// Figures of a selected range and the threshold line dialog's rules, from the worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/features/training/components/graph/utils/range_statistics.h"
#include "core/features/training/components/graph/utils/samples_graph_notifier.h"
#include "core/features/training/components/graph/utils/threshold_line_form.h"

namespace kestrun {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
const DateTime kStart = DateTime::utc(2024, 5, 2, 6, 0, 0);

// One row per second after kStart, each with the given value (NaN: missing) under one variable.
std::vector<MultiValueGraphRow> rowsOf(GraphVariable v, const std::vector<double>& values) {
  std::vector<MultiValueGraphRow> rows;
  int i = 1;
  for (double value : values) {
    MultiValueGraphRow r;
    r.values.fill(kNone);
    r.timestamp = kStart.add(std::chrono::seconds(i++));
    r.x = static_cast<double>(r.timestamp.millisecondsSinceEpoch());
    r.values[static_cast<size_t>(v)] = value;
    rows.push_back(r);
  }
  return rows;
}

using Stats = std::vector<RangeStatistic>;

TEST(RangeStatistics, EntriesPerVariableFromTheWorkedExamples) {
  const DateTime end = kStart.add(std::chrono::seconds(90));
  const RangeStatistic duration{"Duration", "00:01:30", ""};
  struct Case {
    const char* key;
    GraphVariable v;
    std::vector<double> values;
    Stats expected;
  };
  const Case cases[] = {
      {"pace", GraphVariable::pace, {300, 330}, {{"Avg Pace", "5:15", "min/km"}, {"Best Pace", "5:00", "min/km"}}},
      {"pace", GraphVariable::pace, {299.6}, {{"Avg Pace", "5:00", "min/km"}, {"Best Pace", "5:00", "min/km"}}},
      {"distance", GraphVariable::distance, {1000, 1500, 2250}, {{"Distance", "1.25", "km"}}},
      // Missing at either end: the first and last present values.
      {"distance", GraphVariable::distance, {kNone, 1000, 3500, kNone}, {{"Distance", "2.50", "km"}}},
      {"hr", GraphVariable::hr, {140, 141}, {{"Avg HR", "141", "bpm"}, {"Max HR", "141", "bpm"}, {"Min HR", "140", "bpm"}}},
      {"speed", GraphVariable::speed, {10.2, 12.26}, {{"Avg Speed", "11.2", "km/h"}, {"Max Speed", "12.3", "km/h"}}},
      {"power", GraphVariable::power, {200, 251}, {{"Avg Power", "226", "W"}, {"Max Power", "251", "W"}}},
      {"cadence", GraphVariable::cadence, {86, 89}, {{"Avg Cadence", "88", "rpm"}, {"Max Cadence", "89", "rpm"}}},
      {"altitude", GraphVariable::altitude, {10.4, 20.5}, {{"Avg Altitude", "15", "m"}, {"Max Altitude", "21", "m"}, {"Min Altitude", "10", "m"}}},
  };
  for (const Case& c : cases) {
    auto expected = c.expected;
    expected.push_back(duration);
    EXPECT_EQ(RangeStatistics::compute(rowsOf(c.v, c.values), {c.key}, kStart, end), expected) << c.key;
  }
}

TEST(RangeStatistics, OnlyDurationWhenNothingVisibleHasValues) {
  const auto rows = rowsOf(GraphVariable::hr, {140, 150});
  const DateTime end = kStart.add(std::chrono::seconds(3723));
  const Stats onlyDuration{{"Duration", "01:02:03", ""}};
  EXPECT_EQ(RangeStatistics::compute(rows, {}, kStart, end), onlyDuration);
  EXPECT_EQ(RangeStatistics::compute(rows, {"power", "speed"}, kStart, end), onlyDuration);
  // No rows at all: no entries, so the card is hidden.
  EXPECT_TRUE(RangeStatistics::compute({}, {"hr"}, kStart, end).empty());
  // A range of 100 hours or more keeps every hour digit.
  EXPECT_EQ(RangeStatistics::compute(rows, {}, kStart, kStart.add(std::chrono::hours(100))).back().value, "100:00:00");
}

TEST(RangeStatistics, RangeRowsLieStrictlyInsideAndOrderFollowsTheVisibleList) {
  const auto rows = rowsOf(GraphVariable::hr, {140, 150, 160});  // at +1 s, +2 s, +3 s
  const auto at = [](int s) { return kStart.add(std::chrono::seconds(s)); };
  EXPECT_EQ(RangeStatistics::rowsBetween(rows, at(1), at(3)).size(), 1u);
  EXPECT_TRUE(RangeStatistics::rowsBetween(rows, at(2), at(2)).empty());
  EXPECT_TRUE(RangeStatistics::rowsBetween(rows, at(3), at(1)).empty());  // dragging backwards
  EXPECT_EQ(RangeStatistics::rowsBetween(rows, kStart, at(4)).size(), 3u);

  auto mixed = rows;
  mixed[0].values[static_cast<size_t>(GraphVariable::speed)] = 10;
  const auto stats = RangeStatistics::compute(mixed, {"speed", "hr"}, kStart, at(4));
  ASSERT_EQ(stats.size(), 6u);
  EXPECT_EQ(stats[0].label, "Avg Speed");
  EXPECT_EQ(stats[2].label, "Avg HR");
  EXPECT_EQ(RangeStatistics::variablesWithValues(mixed), (std::vector<std::string>{"hr", "speed"}));
}

TEST(ThresholdLineForm, ValueFieldKeepsTheLeadingNumberPart) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  for (const Case& c : {Case{"250", "250"}, Case{"4.25", "4.25"}, Case{"4.2.5", "4.2"}, Case{"250-", "250"},
                        Case{"-250", ""}, Case{".5", ".5"}, Case{"12a3", "12"}, Case{"", ""}})
    EXPECT_EQ(ThresholdLineForm::filterValueText(c.typed), c.kept) << c.typed;
  EXPECT_EQ(ThresholdLineForm::valueText(250), "250.0");
  EXPECT_EQ(ThresholdLineForm::valueText(4.25), "4.25");
}

TEST(ThresholdLineForm, SubmitShowsBothErrorsAndEachEditClearsOnlyItsOwn) {
  ThresholdLineForm form(std::nullopt, {"power", "hr"});
  EXPECT_EQ(form.variable(), "power");
  EXPECT_EQ(form.color(), 0xFFEF4444u);
  EXPECT_EQ(form.lineStyle(), LineStyle::dashed);
  form.setLabel("   ");
  EXPECT_FALSE(form.submit(1));
  EXPECT_EQ(form.labelError(), "Please enter a label");
  EXPECT_EQ(form.valueError(), "Please enter a value");
  form.setLabel("FTP");
  EXPECT_FALSE(form.labelError());
  EXPECT_TRUE(form.valueError());
  form.setValueText("-");  // nothing kept, text unchanged: the error stays
  EXPECT_TRUE(form.valueError());
  form.setValueText("250");
  EXPECT_FALSE(form.valueError());

  form.setLabel("  FTP  ");
  const auto line = form.submit(1714629600000);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->id, "1714629600000");
  EXPECT_EQ(line->label, "FTP");
  EXPECT_EQ(line->value, 250);
  EXPECT_EQ(line->variable, "power");
  EXPECT_FALSE(line->isAlertEnabled);
}

TEST(ThresholdLineForm, RangesPresetsAndEditing) {
  ThresholdLineForm hr(std::nullopt, {});
  EXPECT_EQ(hr.variable(), "hr");
  hr.setLabel("Max");
  hr.setValueText("300");
  EXPECT_TRUE(hr.submit(1));
  hr.setValueText("301");
  EXPECT_FALSE(hr.submit(1));
  EXPECT_EQ(hr.valueError(), "Value must be between 0.0 and 300.0");

  EXPECT_TRUE(ThresholdLineForm::presetsFor("distance").empty());
  ASSERT_EQ(ThresholdLineForm::presetsFor("speed").size(), 2u);
  EXPECT_EQ(ThresholdLineForm::presetsFor("speed")[0].name, "Target Speed");
  EXPECT_EQ(ThresholdLineForm::presetsFor("speed")[1].name, "Max Speed");

  ThresholdLine old{"17", "LT", 172, 0xFF123456u, "hr", true, LineStyle::dotted};
  ThresholdLineForm edit(old, {"hr"});
  EXPECT_TRUE(edit.isEditing());
  EXPECT_EQ(edit.value(), "172.0");
  edit.applyPreset(ThresholdLineForm::presetsFor("hr")[0]);
  const auto line = edit.submit(99);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->id, "17");
  EXPECT_EQ(line->label, "LT HR");
  EXPECT_EQ(line->color, 0xFF123456u);
  EXPECT_EQ(line->lineStyle, LineStyle::dotted);
  EXPECT_FALSE(line->isAlertEnabled);
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

TEST(SamplesGraphNotifier, ChangesReplaceCopiesAndKeepTheVariableOrder) {
  TrainingSessionSamplesGraphNotifier n;
  int notified = 0;
  QObject::connect(&n, &TrainingSessionSamplesGraphNotifier::changed, [&] { ++notified; });
  n.initializeVariables({"hr", "speed", "power"});
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(n.sideOf("speed"), YAxisSide::left);
  const auto before = n.hiddenVariables();
  n.toggleVariable("hr");
  n.toggleVariable("speed");
  EXPECT_TRUE(before.empty());  // the earlier copy is untouched
  EXPECT_EQ(n.visibleVariables(), (std::vector<std::string>{"power"}));
  n.toggleVariable("hr");
  EXPECT_EQ(n.visibleVariables(), (std::vector<std::string>{"hr", "power"}));
  n.setVariableAxisSide("power", YAxisSide::right);
  EXPECT_EQ(n.sideOf("power"), YAxisSide::right);
  EXPECT_EQ(notified, 5);
}

}  // namespace
}  // namespace kestrun
