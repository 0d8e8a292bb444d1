// The workout template card's rules: planned-value and step-length texts, chips, badges, class colours,
// the adaptive tile's choices by height and the proportional strip of a structure with repeat blocks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "core/kestrun_widgets/template_card_rules.h"

namespace kestrun {
namespace {

WorkoutStepData templateStep(const std::string& name, const std::string& cls, double length,
                             const std::string& unit = "second") {
  WorkoutStepData s;
  s.name = name;
  s.intensityClass = cls;
  s.lengthValue = length;
  s.lengthUnit = unit;
  return s;
}

// Warm-up, a 3× repeat of work and rest, cool-down; every planned value set; two tags.
TrainingSessionTemplateData intervalTemplate() {
  TrainingSessionTemplateData d;
  d.id = "t1";
  d.title = "VO2 intervals";
  d.description = "Three hard efforts";
  d.workoutType = "bike";
  d.totalTimePlanned = 1.5;
  d.distancePlanned = 42000;
  d.tssPlanned = 84.6;
  d.ifPlanned = 0.875;
  d.caloriesPlanned = 950.4;
  d.elevationGainPlanned = 420;
  WorkoutStepData repeat = templateStep("Intervals", "active", 3, "repetition");
  repeat.repeatCount = 3;
  repeat.subSteps = std::vector{templateStep("Hard", "active", 240), templateStep("Easy", "rest", 120)};
  d.structure = {templateStep("Warm up", "warmUp", 600), repeat, templateStep("Cool down", "coolDown", 300)};
  d.tags = {{"Key session", "#EF4444"}, {"Indoor", "#3B82F6"}};
  d.createdDate = DateTime::utc(2025, 1, 2, 10, 0);
  return d;
}

TEST(TemplateCardFormatTest, PlannedValueTexts) {
  EXPECT_EQ(formatPlannedHours(1.5), "1 h 30 min");
  EXPECT_EQ(formatPlannedHours(0.25), "15 min");
  EXPECT_EQ(formatPlannedHours(2), "2 h");
  EXPECT_EQ(formatPlannedHours(0.999), "1 h");
  EXPECT_EQ(formatPlannedHours(0), "0 min");

  EXPECT_EQ(formatPlannedDistance(999.6), "1000 m");
  EXPECT_EQ(formatPlannedDistance(1500), "1.5 km");
  EXPECT_EQ(formatPlannedDistance(9990), "10.0 km");
  EXPECT_EQ(formatPlannedDistance(12345), "12 km");
  EXPECT_EQ(formatPlannedDistance(400), "400 m");

  EXPECT_EQ(formatStepLength("second", 95), "1:35");
  EXPECT_EQ(formatStepLength("seconds", 3725), "1:02:05");
  EXPECT_EQ(formatStepLength("Second", 59.6), "1:00");
  EXPECT_EQ(formatStepLength("meter", 400), "400 m");
  EXPECT_EQ(formatStepLength("meters", 2500), "2.5 km");
  EXPECT_EQ(formatStepLength("kilometer", 5), "5 kilometer");
  EXPECT_EQ(formatStepLength("repetition", 2.5), "3 repetition");
}

TEST(TemplateCardFormatTest, ChipsInOrderOnlyForSetValues) {
  const auto chips = templateMetricChips(intervalTemplate());
  const std::vector<TemplateMetricChipText> expected = {
      {TemplateMetricChip::plannedTime, "1 h 30 min"}, {TemplateMetricChip::load, "TSS 85"},
      {TemplateMetricChip::distance, "42 km"},         {TemplateMetricChip::intensity, "IF 0.88"},
      {TemplateMetricChip::energy, "950 kcal"},        {TemplateMetricChip::climbing, "420 m"},
  };
  EXPECT_EQ(chips, expected);
  TrainingSessionTemplateData bare;
  bare.tssPlanned = 40;
  EXPECT_EQ(templateMetricChips(bare), (std::vector<TemplateMetricChipText>{{TemplateMetricChip::load, "TSS 40"}}));
}

TEST(TemplateCardFormatTest, BadgesAndClassColours) {
  const auto d = intervalTemplate();
  EXPECT_EQ(templateStepBadge(d.structure[0], 0), "01");
  EXPECT_EQ(templateStepBadge(d.structure[1], 1), "3x");
  EXPECT_EQ(templateStepBadge(d.structure[2], 11), "12");

  EXPECT_EQ(intensityClassColor("warmUp", Brightness::light), 0xFFC2410Cu);
  EXPECT_EQ(intensityClassColor("warm_up", Brightness::dark), 0xFFFB923Cu);
  EXPECT_EQ(intensityClassColor("ACTIVE", Brightness::dark), 0xFF4ADE80u);
  EXPECT_EQ(intensityClassColor("recovery", Brightness::light), 0xFF1D4ED8u);
  EXPECT_EQ(intensityClassColor("coolDown", Brightness::dark), 0xFFC084FCu);
  EXPECT_EQ(intensityClassColor("tempo", Brightness::light), 0xFF52525Bu);
}

TEST(TemplateCardFormatTest, TileKeepsWhatFitsInPriorityOrder) {
  const auto d = intervalTemplate();
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double height;
    TemplateTileLayout expected;
  } cases[] = {
      // 56 left after the title: the strip takes 48, 8 makes it taller
      {100, {.showStrip = true, .stripHeight = 44}},
      // 106 left: no room for the description, but the tags still fit
      {150, {.showStrip = true, .showChips = true, .showDescription = false, .showTags = true, .stripHeight = 36}},
      {200, {.showStrip = true, .showChips = true, .showDescription = true, .showTags = true, .stripHeight = 36 + 12}},
      {260, {.showStrip = true, .showChips = true, .showDescription = true, .showTags = true, .stripHeight = 36 + 64}},
      {inf, {.showStrip = true, .showChips = true, .showDescription = true, .showTags = true, .stripHeight = 60}},
      {40, {.showChips = true}},  // too low to reserve the title: what is left still counts
      {25, {}},                   // the title alone
  };
  for (const auto& c : cases) EXPECT_EQ(templateTileLayout(d, c.height), c.expected) << c.height;

  TrainingSessionTemplateData noSteps = d;
  noSteps.structure.clear();
  const auto layout = templateTileLayout(noSteps, inf);
  EXPECT_FALSE(layout.showStrip);
  EXPECT_TRUE(layout.showChips && layout.showDescription && layout.showTags);
}

TEST(TemplateCardFormatTest, StripUnrollsRepeatsAndIsProportional) {
  auto d = intervalTemplate();
  const auto flat = flattenWorkoutStructure(d.structure);
  ASSERT_EQ(flat.size(), 8u);  // warm-up, 3 × (hard, easy), cool-down
  EXPECT_EQ(flat[1].name, "Hard");
  EXPECT_EQ(flat[6].name, "Easy");

  // 1980 s in total over 200 - 7 × 1.5 px
  const auto blocks = workoutStripBlocks(d.structure, 200);
  ASSERT_EQ(blocks.size(), 8u);
  const double usable = 200 - 7 * 1.5;
  EXPECT_DOUBLE_EQ(blocks[0].width, 600.0 / 1980 * usable);
  EXPECT_DOUBLE_EQ(blocks[1].x, blocks[0].width + 1.5);
  EXPECT_NEAR(blocks.back().x + blocks.back().width, 200, 1e-9);
  EXPECT_EQ(blocks[0].heightFactor, 0.5);
  EXPECT_EQ(blocks[0].opacity, 0.45);
  EXPECT_EQ(blocks[1].heightFactor, 1.0);
  EXPECT_EQ(blocks[1].opacity, 1.0);
  EXPECT_EQ(blocks[2].heightFactor, 0.3);
  EXPECT_EQ(blocks[2].opacity, 0.3);
  EXPECT_EQ(workoutStepHeightFactor("steady"), 0.6);

  // Without a count a block runs once; steps without length are dropped; a tiny step keeps 1 px.
  d.structure[1].repeatCount.reset();
  d.structure.push_back(templateStep("Nothing", "active", 0));
  d.structure.push_back(templateStep("Blip", "active", 0.001));
  const auto once = workoutStripBlocks(d.structure, 200);
  ASSERT_EQ(once.size(), 5u);
  EXPECT_EQ(once.back().width, 1.0);
  EXPECT_TRUE(workoutStripBlocks({}, 200).empty());
}

TEST(TemplateCardFormatTest, CorruptRepeatCountIsBounded) {
  WorkoutStepData repeat = templateStep("Many", "active", 1, "repetition");
  repeat.repeatCount = 2'000'000'000;
  repeat.subSteps = std::vector{templateStep("a", "active", 10), templateStep("b", "rest", 10)};
  EXPECT_EQ(flattenWorkoutStructure({repeat}).size(), kMaxStripSteps);
}

TEST(TemplateCardFormatTest, MapFormsKeepFieldOrderAndNulls) {
  auto d = intervalTemplate();
  d.description.reset();
  const Json m = d.toMap();
  std::vector<std::string> keys;
  for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "description", "workoutType", "totalTimePlanned",
                                            "distancePlanned", "tssPlanned", "ifPlanned", "caloriesPlanned",
                                            "elevationGainPlanned", "structure", "structureDisplayUnit", "tags",
                                            "createdDate", "modifiedDate"}));
  EXPECT_TRUE(m["description"].is_null());
  EXPECT_TRUE(m["modifiedDate"].is_null());
  EXPECT_EQ(m["createdDate"], "2025-01-02T10:00:00.000Z");
  EXPECT_TRUE(m["structure"][0]["subSteps"].is_null());
  EXPECT_EQ(m["structure"][1]["subSteps"].size(), 2u);
  EXPECT_EQ(m["structure"][1]["repeatCount"], 3);
  EXPECT_EQ(m["tags"][0], (Json{{"name", "Key session"}, {"colorHex", "#EF4444"}}));

  EXPECT_EQ(TrainingSessionTemplateConfiguration{"t1"}.toMap().dump(), R"({"templateId":"t1"})");
  EXPECT_EQ((TrainingSessionTemplateConfiguration{"t1", true}.toMap().dump()), R"({"templateId":"t1","embeddedInCard":true})");
}

}  // namespace
}  // namespace kestrun
