#include <gtest/gtest.h>

#include <random>

#include "core/ui_rules/control_metrics.h"
#include "core/ui_rules/json_highlighting.h"
#include "core/ui_rules/overlay_geometry.h"
#include "core/ui_rules/text_rules.h"

using namespace kestrun;

TEST(SnackbarMessage, JoinsTitleAndMessage) {
  struct Case {
    const char* title;
    const char* message;
    const char* expected;
  };
  const Case cases[] = {
      {"Error", "Error saving template", "Error saving template"},
      {"Success", "Tag removed.", "Tag removed."},
      {"Connection Failed", "timeout after 30 s", "Connection Failed: timeout after 30 s"},
      {"Connection failed", "connection FAILED twice", "connection FAILED twice"},
      {"  ", "  ", ""},
      {"", "only message", "only message"},
      {"Only title", " ", "Only title"},
      {"Virhe", "Tallennus epäonnistui", "Virhe: Tallennus epäonnistui"},
      {"COPIED", "Path copied", "Path copied"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatKestrunSnackbarMessage(c.title, c.message), c.expected) << c.title;
  EXPECT_EQ(defaultSnackbarDismissLabel(SnackbarType::error), "Close");
  EXPECT_EQ(defaultSnackbarDismissLabel(SnackbarType::success), "OK");
}

TEST(InputFilters, NumberAndDateFields) {
  const std::pair<const char*, const char*> numbers[] = {{"12a", "12"}, {"1.2.3", "1.2"}, {".5", ".5"},
                                                         {"1.", "1."},  {"-12", ""},      {"", ""}};
  for (auto [in, out] : numbers) EXPECT_EQ(filterDecimalNumberText(in), out) << in;
  EXPECT_EQ(filterDateText("31/12/2024"), "31/12/2024");
  EXPECT_EQ(filterDateText("31.12.2024 abc"), "31.12.2024 ");
  EXPECT_EQ(filterDateText("2024-12-31 2024-12-31 99"), "2024-12-31 2024-12-3");
}

TEST(TypedDates, ReadStrictlyInPatternOrder) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  const Case cases[] = {
      {"15.03.2024", DateTime::local(2024, 3, 15)}, {"2024-03-15", DateTime::local(2024, 3, 15)},
      {"15/03/2024", DateTime::local(2024, 3, 15)}, {"2024-3-5", DateTime::local(2024, 3, 5)},
      {"12/31/2024", DateTime::local(2024, 12, 31)}, {"03.31.2024", DateTime::local(2024, 3, 31)},
      {" 01/02/2024 ", DateTime::local(2024, 2, 1)}, {"31/02/2024", std::nullopt},
      {"2024-02-30", std::nullopt},                  {"Mar 5, 2024", std::nullopt},
      {"2024-03-15x", std::nullopt},                 {"", std::nullopt},
      {"29/02/2023", std::nullopt},                  {"29/02/2024", DateTime::local(2024, 2, 29)},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTypedDate(c.text), c.expected) << c.text;
}

TEST(UserInitials, FromNameOrEmail) {
  EXPECT_EQ(userInitials("ada byron lovelace", "x@y"), "AB");
  EXPECT_EQ(userInitials("ada", ""), "A");
  EXPECT_EQ(userInitials("", "mika@example.com"), "M");
  EXPECT_EQ(userInitials("", ""), "?");
  EXPECT_EQ(userInitials(" ada  lovelace", ""), "AL");
  EXPECT_EQ(userInitials("äiti", ""), "Ä");
}

TEST(Metrics, ButtonIconButtonAndFieldTables) {
  const auto mobile = KestrunButtonMetrics::forDeviceClass(DeviceClass::mobile);
  EXPECT_EQ(mobile.height, 44);
  EXPECT_EQ(mobile.fontSize, 14);
  EXPECT_EQ(KestrunButtonMetrics::forDeviceClass(DeviceClass::mobile, KestrunButtonMetricsVariant::outlined).fontSize, 13);
  const auto desktop = KestrunButtonMetrics::forDeviceClass(DeviceClass::desktop, KestrunButtonMetricsVariant::destructive);
  EXPECT_EQ(desktop.height, 30);
  EXPECT_EQ(desktop.fontSize, 11);
  EXPECT_TRUE(desktop.showTooltips);
  struct IconCase {
    DeviceClass dc;
    double size, icon, box, padding;
  };
  const IconCase icons[] = {{DeviceClass::mobile, 16, 20, 44, 11}, {DeviceClass::mobile, 18, 20, 44, 11},
                            {DeviceClass::mobile, 24, 26, 44, 11}, {DeviceClass::desktop, 16, 16, 26, 4},
                            {DeviceClass::tablet, 12, 18, 44, 11}};
  for (const auto& c : icons) {
    const auto m = KestrunIconButtonMetrics::forDeviceClass(c.dc, c.size);
    EXPECT_EQ(m.iconSize, c.icon);
    EXPECT_EQ(m.boxSize, c.box);
    EXPECT_EQ(m.padding, c.padding);
  }
  EXPECT_EQ(KestrunTextFieldMetrics::forDeviceClass(DeviceClass::desktop).fieldHeight, 36);
  EXPECT_EQ(KestrunTextFieldMetrics::forDeviceClass(DeviceClass::mobile).fieldHeight, 46);
  EXPECT_EQ(KestrunTextFieldMetrics::forDeviceClass(DeviceClass::desktop).multilineVerticalPadding, 16);
}

TEST(DeviceClassTests, TwoSeparateThresholds) {
  EXPECT_TRUE(isLibraryMobileWidth(599.5));
  EXPECT_FALSE(isLibraryMobileWidth(600));
  EXPECT_FALSE(isLibraryMobileWidth(std::nan("")));
  EXPECT_FALSE(isLibraryMobileWidth(700));
  EXPECT_TRUE(isAppMobileWidth(700));
  EXPECT_FALSE(isAppMobileWidth(850));
}

TEST(MenuPositions, AnchoredMenuStaysInsideTheOverlay) {
  const auto p = anchoredMenuPosition({60, 10, 40, 30}, 1000, 800);
  EXPECT_EQ(p.left, 12);
  EXPECT_EQ(p.top, 40);
  EXPECT_EQ(p.right, 1000 - 12 - 236);
  EXPECT_EQ(p.bottom, 760);
  EXPECT_EQ(anchoredMenuPosition({960, 0, 40, 40}, 1000, 800).left, 752);
  EXPECT_EQ(anchoredMenuPosition({100, 0, 40, 40}, 200, 400).left, 12);  // crossed limits on a narrow overlay
  const auto l = leftAlignedMenuPosition({100, 50, 40, 20}, 1000, 800);
  EXPECT_EQ(l.left, 100);
  EXPECT_EQ(l.top, 50);
  EXPECT_EQ(l.right, 860);
  EXPECT_EQ(l.bottom, 730);
}

TEST(CrumbTrail, CentredProjectionAndDegenerateTrails) {
  const auto north = projectCrumbTrail({{60.0, 25.0}, {60.1, 25.0}}, 100, 50);
  ASSERT_EQ(north.size(), 2u);
  EXPECT_DOUBLE_EQ(north[0].x, 50);
  EXPECT_DOUBLE_EQ(north[1].x, 50);
  EXPECT_NEAR(north[0].y - north[1].y, 40, 1e-9);  // 80 % of the box height
  const auto same = projectCrumbTrail({{60, 25}, {60, 25}, {60, 25}}, 100, 50);
  for (const auto& p : same) {
    EXPECT_DOUBLE_EQ(p.x, 50);
    EXPECT_DOUBLE_EQ(p.y, 25);
  }
  EXPECT_TRUE(projectCrumbTrail({}, 100, 50).empty());
}

TEST(SummaryCard, LayoutFollowsTheSpace) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto a = summaryCardLayout(400, 130, 3, true);
  EXPECT_TRUE(a.showStats);
  EXPECT_FALSE(a.showValueLabel);
  const auto b = summaryCardLayout(200, 170, 5, true);
  EXPECT_EQ(b.statCells, 2u);
  EXPECT_FALSE(b.showTrailing);
  EXPECT_TRUE(b.showValueLabel);
  const auto c = summaryCardLayout(400, inf, 2, false);
  EXPECT_FALSE(c.bounded);
  EXPECT_TRUE(c.showStats);
  EXPECT_TRUE(c.showValueLabel);
  EXPECT_FALSE(summaryCardLayout(400, 119, 2, false).showStats);
  EXPECT_EQ(summaryCardLayout(50, 200, 3, false).statCells, 1u);
}

TEST(EcgTrace, StillWaveWithoutVariabilityAndBoundedPath) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(0, 1);
  auto uniform = [&] { return dist(rng); };
  const auto still = generateEcgTrace(uniform, 0.0);
  ASSERT_EQ(still.points.size(), 10u);
  EXPECT_DOUBLE_EQ(still.points[2].x, 0.27);
  EXPECT_DOUBLE_EQ(still.points[2].y, -0.15);
  EXPECT_DOUBLE_EQ(still.points[3].x, 0.30);
  EXPECT_DOUBLE_EQ(still.points[3].y, 1.0);
  EXPECT_DOUBLE_EQ(still.points[7].x, 0.66);
  EXPECT_NEAR(still.points[7].y, 0.3, 1e-12);
  ASSERT_EQ(still.noiseTerms.size(), 3u);
  for (int i = 0; i < 50; ++i) {
    const auto t = generateEcgTrace(uniform, 1.4);
    for (size_t p = 1; p < t.points.size(); ++p) EXPECT_LE(t.points[p - 1].x, t.points[p].x);
    for (const auto& v : ecgPath(t, 28, 14)) {
      EXPECT_GE(v.y, 1.5);
      EXPECT_LE(v.y, 12.5);
    }
  }
  EXPECT_DOUBLE_EQ(ecgFade(0.04), 0.5);
  EXPECT_DOUBLE_EQ(ecgFade(0.5), 1.0);
  EXPECT_NEAR(ecgFade(0.96), 0.5, 1e-12);
}

TEST(JsonHighlighting, PrettyPrintsAndTokenises) {
  EXPECT_EQ(prettyJsonText(R"({"a":1})"), "{\n  \"a\": 1\n}");
  EXPECT_EQ(prettyJsonText("not json"), "not json");
  const auto spans = tokenizeJson(R"({"a": "x\"y", "n": -5, "t": true, "z": null})");
  std::vector<std::pair<std::string, JsonTokenKind>> colored;
  for (const auto& s : spans)
    if (s.kind != JsonTokenKind::plain) colored.emplace_back(s.text, s.kind);
  const std::vector<std::pair<std::string, JsonTokenKind>> expected = {
      {"\"a\"", JsonTokenKind::key},  {"\"x\\\"y\"", JsonTokenKind::string}, {"\"n\"", JsonTokenKind::key},
      {"5", JsonTokenKind::number},   {"\"t\"", JsonTokenKind::key},         {"true", JsonTokenKind::boolean},
      {"\"z\"", JsonTokenKind::key},  {"null", JsonTokenKind::null}};
  EXPECT_EQ(colored, expected);
  std::string joined;
  for (const auto& s : spans) joined += s.text;
  EXPECT_EQ(joined, R"({"a": "x\"y", "n": -5, "t": true, "z": null})");
  for (const auto& s : tokenizeJson("plain words here")) EXPECT_EQ(s.kind, JsonTokenKind::plain);
}
