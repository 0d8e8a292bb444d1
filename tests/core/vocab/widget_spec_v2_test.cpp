// The version-2 widget specification: fixture widgets of every view survive read -> write -> read unchanged
// and are written back byte for byte; older and loose forms read as the stored format says; wrong JSON kinds
// and missing discriminators fail with their messages.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/data/domain_type.h"
#include "core/widget_spec/calendar_presentations.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/data_presentations.h"
#include "core/widget_spec/kestrun_color.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "support/log_capture.h"
#include "test_support.h"

namespace kestrun {
namespace {

using test::json;

Json fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/widget_spec/" + name);
  std::stringstream b;
  b << in.rdbuf();
  return Json::parse(b.str());
}

KestrunWidgetSpecV2 read(const char* text) { return KestrunWidgetSpecV2::fromMap(json(text)); }

TEST(WidgetSpecV2, FixtureWidgetsOfEveryViewRoundTripByteForByte) {
  const Json widgets = fixture("canonical_widgets.json");
  std::set<WidgetView> views;
  for (const auto& stored : widgets) {
    SCOPED_TRACE(stored["id"].get<std::string>());
    const auto spec = KestrunWidgetSpecV2::fromMap(stored);
    views.insert(spec.view());
    EXPECT_EQ(spec.toMap().dump(2), stored.dump(2));
    const auto again = KestrunWidgetSpecV2::fromMap(spec.toMap());
    EXPECT_EQ(again, spec);
    EXPECT_EQ(again.hash(), spec.hash());
    EXPECT_EQ(again.toMap().dump(2), stored.dump(2));
  }
  EXPECT_EQ(views.size(), 16u);
}

TEST(WidgetSpecV2, OlderAndLooseFormsReadAsTheStoredFormatSays) {
  for (const auto& c : fixture("read_changes.json")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const auto spec = KestrunWidgetSpecV2::fromMap(c["input"]);
    EXPECT_EQ(spec.toMap(), c["expected"]) << spec.toMap().dump(2);
    // From the written form on, reading and writing change nothing.
    const auto once = KestrunWidgetSpecV2::fromMap(spec.toMap());
    const auto twice = KestrunWidgetSpecV2::fromMap(once.toMap());
    EXPECT_EQ(twice, once);
    EXPECT_EQ(twice.toMap().dump(), spec.toMap().dump());
  }
}

TEST(WidgetSpecV2, BaseGraphTypeIsComparedButNotWritten) {
  const auto stacked = read(R"({"presentation": {"view": "chart", "baseGraphType": "stackedArea"}})");
  const auto basic = read(R"({"presentation": {"view": "chart"}})");
  EXPECT_EQ(stacked.presentationAs<ChartPresentation>()->baseGraphType, BaseGraphType::stackedArea);
  EXPECT_FALSE(stacked.toMap()["presentation"].contains("baseGraphType"));
  EXPECT_NE(stacked, basic);
  EXPECT_EQ(stacked.toMap(), basic.toMap());
}

TEST(WidgetSpecV2, AFilterWithoutIdGetsOneThatItKeeps) {
  const auto spec = read(R"({"timeRange": {"type": "allTime"},
    "filters": [{"metric": "training.type", "comparison": "=", "values": "run"}]})");
  ASSERT_EQ(spec.filters().size(), 1u);
  EXPECT_FALSE(spec.filters()[0].id().empty());
  const auto again = KestrunWidgetSpecV2::fromMap(spec.toMap());
  EXPECT_EQ(again, spec);
  EXPECT_EQ(spec.toMap()["filters"][0]["values"], json(R"(["run"])"));
}

TEST(WidgetSpecV2, AnEmptyObjectReadsAsTheDefaults) {
  const auto spec = read("{}");
  EXPECT_EQ(spec.id(), "");
  EXPECT_EQ(spec.kind(), WidgetKind::visualization);
  EXPECT_EQ(spec.layout(), WidgetLayout{});
  EXPECT_EQ(spec.data().type(), WidgetDataType::staticContent);
  EXPECT_EQ(spec.view(), WidgetView::note);
  EXPECT_FALSE(spec.content());
  EXPECT_EQ(spec.timeRange(), KestrunTimeRange{});
  EXPECT_TRUE(spec.filters().empty());
  const Json written = spec.toMap();
  EXPECT_EQ(written["version"], 2);
  EXPECT_FALSE(written.contains("content"));
  EXPECT_EQ(written["layout"], json(R"({"x":0,"y":0,"z":0,"width":1,"height":1,"hideHeader":false})"));
  EXPECT_EQ(spec.toString(), "KestrunWidgetSpecV2(id: , title: , view: WidgetView.note)");
}

TEST(WidgetSpecV2, WrongJsonKindsFailTheWholeRead) {
  const char* typeErrors[] = {
      R"({"title": 5})",
      R"({"layout": {"width": 2.5}})",
      R"({"layout": {"width": 2.0}})",
      R"({"layout": {"hideHeader": "true"}})",
      R"({"layout": []})",
      R"({"content": "text"})",
      R"({"timeRange": 1})",
      R"({"filters": {}})",
      R"({"filters": [1]})",
      R"({"data": {"type": "metricsQuery", "metrics": "training.distance"}})",
      R"({"data": {"type": "metricsQuery", "dataset": 3}})",
      R"({"data": {"type": "metricsQuery", "includeTags": "true"}})",
      R"({"data": {"type": "metricsQuery", "timeRange": "today"}})",
      R"({"data": {"type": "entitySelection", "options": []}})",
      R"({"data": {"type": "inlineDataset", "rows": {}}})",
      R"({"data": {"type": "inlineDataset", "fields": [{"key": 1}]}})",
      R"({"presentation": {"view": "chart", "showLegend": "yes"}})",
      R"({"presentation": {"view": "chart", "series": [{"position": 1.5}]}})",
      R"({"presentation": {"view": "chart", "series": {}}})",
      R"({"presentation": {"view": "chart", "series": [3]}})",
      R"({"presentation": {"view": "chart", "differenceSeriesKeys": [1]}})",
      R"({"presentation": {"view": "table", "maxItems": 10.5}})",
      R"({"presentation": {"view": "table", "showTags": "no"}})",
      R"({"presentation": {"view": "table", "columns": "a"}})",
      R"({"presentation": {"view": "trainingSessionSamples", "sampleVariables": [1]}})",
      R"({"presentation": {"view": "sessionMap", "coloringMode": 2}})",
      R"({"presentation": {"view": "progressBar", "target": "10"}})",
      R"({"presentation": {"view": "progressBar", "style": 1}})",
      R"({"presentation": {"view": "clockGraph", "selectedIntegration": 1}})",
      R"({"presentation": {"view": "basicCalendar", "selectedMetrics": {}}})",
  };
  for (const char* text : typeErrors) EXPECT_THROW(read(text), TypeError) << text;
  try {
    read(R"({"layout": {"width": 2.0}})");
  } catch (const TypeError& e) {
    EXPECT_EQ(std::string(e.what()), "\"width\" must be an integer, found a real number (2.0)");
  }
}

TEST(WidgetSpecV2, MissingOrUnknownDiscriminatorsFailWithTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
    bool argument;
  };
  const Case cases[] = {
      {R"({"data": {}})",
       "Widget spec 'data' is missing the required 'type' field (got: null). Expected one of: metricsQuery, "
       "entitySelection, inlineDataset, staticContent.",
       false},
      {R"({"data": {"type": 4}})",
       "Widget spec 'data' is missing the required 'type' field (got: 4). Expected one of: metricsQuery, "
       "entitySelection, inlineDataset, staticContent.",
       false},
      {R"({"data": {"type": "MetricsQuery"}})", "Unknown WidgetData type: MetricsQuery", true},
      {R"({"presentation": {"view": 3}})",
       "Widget spec 'presentation' is missing the required 'view' field (got: 3). A chart needs presentation.view = "
       "\"chart\"; do not emit a partial presentation block without a view.",
       false},
      {R"({"presentation": {"view": "Chart"}})", "Unknown WidgetView: Chart", true},
  };
  for (const auto& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << c.text;
    } catch (const FormatError& e) {
      EXPECT_FALSE(c.argument) << c.text;
      EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const ArgumentError& e) {
      EXPECT_TRUE(c.argument) << c.text;
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(WidgetSpecV2, EqualityAndHashAgree) {
  const auto a = read(R"({"id": "a", "layout": {"smallScreenHeight": 2}})");
  const auto b = read(R"({"id": "a"})");
  EXPECT_NE(a, b);
  // Two static-content sections are equal; options of an entity selection are not compared.
  const auto e1 = read(R"({"data": {"type": "entitySelection", "source": "templates", "options": {"a": 1}}})");
  const auto e2 = read(R"({"data": {"type": "entitySelection", "source": "templates"}})");
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(e1.hash(), e2.hash());
  // Inline rows compare by their JSON text: the same members in another order differ.
  const auto r1 = read(R"({"data": {"type": "inlineDataset", "rows": [{"a": 1, "b": 2}]}})");
  const auto r2 = read(R"({"data": {"type": "inlineDataset", "rows": [{"b": 2, "a": 1}]}})");
  EXPECT_NE(r1, r2);
  // Plain presentations of one view are equal whatever they were read from.
  EXPECT_EQ(read(R"({"presentation": {"view": "note", "x": 1}})"), read("{}"));
  EXPECT_EQ(std::hash<KestrunWidgetSpecV2>()(read("{}")), read(R"({"presentation": {"view": "note"}})").hash());
}

TEST(WidgetSpecV2, CopiesChangeOnlyWhatTheyName) {
  const auto spec = read(R"({"id": "a", "title": "T", "content": {"text": "x"}, "layout": {"smallScreenY": 3}})");
  const auto renamed = spec.copyWith({.title = "U"});
  EXPECT_EQ(renamed.title(), "U");
  EXPECT_EQ(renamed.content()->text, "x");  // content cannot be removed by a copy
  const auto moved = spec.copyWithLayout({.x = 4, .width = 2});
  EXPECT_EQ(moved.layout().x, 4);
  EXPECT_EQ(moved.layout().width, 2);
  EXPECT_EQ(moved.layout().smallScreenY, 3);
  EXPECT_FALSE(moved.layout().smallScreenHeight);
  EXPECT_EQ(spec.layout().x, 0);  // the original is untouched
}

TEST(WidgetSpecV2, DefaultDimensionsPerView) {
  EXPECT_EQ(getDefaultDimensions(WidgetView::statCard), (KestrunWidgetDimensions{1, 1, 1, 1}));
  EXPECT_EQ(getDefaultDimensions(WidgetView::readiness), (KestrunWidgetDimensions{3, 3, 2, 2}));
  EXPECT_EQ(KestrunWidgetSpecV2::getDefaultDimensions(WidgetView::chart), (KestrunWidgetDimensions{8, 4, 4, 4}));
  EXPECT_EQ(getDefaultDimensions(WidgetView::clockGraph), (KestrunWidgetDimensions{6, 6, 4, 4}));
}

TEST(WidgetData, InlineDatasetsAreCappedWhenRead) {
  Json rows = Json::array();
  for (int i = 0; i < 600; ++i) rows.push_back(Json{{"i", i}});
  auto capped = InlineDatasetData::fromMap(Json{{"type", "inlineDataset"}, {"rows", rows}});
  EXPECT_EQ(capped->rows.size(), 500u);
  // 500 rows of about 100 bytes each (50 KB) halve once to 250.
  Json big = Json::array();
  for (int i = 0; i < 500; ++i) big.push_back(Json{{"text", std::string(88, 'x')}, {"n", i % 10}});
  EXPECT_EQ(InlineDatasetData::fromMap(Json{{"rows", big}})->rows.size(), 250u);
  // A single row over the bound leaves none.
  EXPECT_TRUE(InlineDatasetData::fromMap(Json{{"rows", {Json{{"t", std::string(40000, 'y')}}}}})->rows.empty());
  // The constructor takes what it is given.
  InlineDatasetData made;
  made.rows.assign(600, Json::object());
  EXPECT_EQ(made.rows.size(), 600u);
}

TEST(WidgetPresentation, ColoursReadAsTheStoredFormatAllows) {
  struct Case {
    Json value;
    std::optional<ArgbColor> color;
  };
  const Case cases[] = {
      {"#F00", 0xFFFF0000u},       {"#8000FF00", 0x8000FF00u}, {"0x2196f3", 0xFF2196F3u},
      {"4280391411", 0xFF2196F3u}, {4280391411u, 0xFF2196F3u}, {4280391411.0, 0xFF2196F3u},
      {" Gray ", 0xFF9E9E9Eu},     {"transparent", 0u},        {"#abcd", 0xAABBCCDDu},
      {"-0", 0u},                  {1.5, std::nullopt},        {-1, std::nullopt},
      {4294967296ll, std::nullopt}, {"not a colour", std::nullopt}, {"", std::nullopt},
      {true, std::nullopt},        {Json::array(), std::nullopt}, {"0x1FFFFFFFF", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tryParseKestrunColor(c.value), c.color) << c.value.dump();
}

TEST(WidgetPresentation, CalendarConfigurationsComeFromTheirPresentation) {
  const auto spec = read(R"({"presentation": {"view": "progressCalendar", "target": 5, "calculationType": "max"}})");
  const auto config = ProgressCalendarConfiguration::fromPresentation(spec.presentation());
  EXPECT_EQ(config.target, 5.0);
  EXPECT_EQ(config.type, CalculationType::max);
  EXPECT_FALSE(config.limitType);  // absent stays absent
  EXPECT_EQ(config.toMap()["limitType"], nullptr);
  EXPECT_EQ(ProgressCalendarConfiguration::defaultConfiguration().limitType, LimitType::lessThan);
  // Another view gives the default configuration.
  EXPECT_EQ(ProgressCalendarConfiguration::fromPresentation(read("{}").presentation()),
            ProgressCalendarConfiguration::defaultConfiguration());
  EXPECT_EQ(BasicCalendarConfiguration::fromPresentation(spec.presentation()),
            BasicCalendarConfiguration::defaultConfiguration());
  EXPECT_EQ(BasicCalendarConfiguration{}.toMap().dump(),
            R"({"selectedMetrics":[],"showPlannedSessions":true,"showCompletedSessions":true,"viewMode":"month",)"
            R"("startOnMonday":false,"showWeekDayLabels":true,"calendarType":"monthly"})");
}

TEST(WidgetJsonText, PastedTextYieldsOneVersion2Widget) {
  struct Case {
    std::string text;
    std::string expectedId;  // empty: fails with `message`
    std::string message;
  };
  const std::string unsupported = "Unsupported widget JSON. Expected KestrunWidgetSpecV2 with version: 2.";
  const std::string schema = "Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2.";
  const Case cases[] = {
      {"\xEF\xBB\xBF  \n {\"version\": 2, \"id\": \"bare\"}", "bare", ""},
      {R"({"version": 2.0, "id": "real"})", "real", ""},
      {R"({"kestrun_widget": {"version": 2, "id": "wrapped"}})", "wrapped", ""},
      {R"({"a": [], "Run": [{"version": 2, "id": "first"}, {"version": 2, "id": "second"}]})", "first", ""},
      {"   ", "", "Please enter widget JSON"},
      {"[{\"version\": 2}]", "", "Widget JSON must be a JSON object"},
      {R"({"version": 1})", "", unsupported},
      {R"({"version": "2"})", "", unsupported},
      {R"({"id": "x"})", "", unsupported},
      {R"({"kestrun_widget": {"version": 1}})", "", schema},
  };
  for (const auto& c : cases) {
    if (!c.expectedId.empty()) {
      EXPECT_EQ(parseWidgetJsonMap(c.text)["id"], c.expectedId) << c.text;
      continue;
    }
    try {
      parseWidgetJsonMap(c.text);
      ADD_FAILURE() << c.text;
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
  EXPECT_THROW(parseWidgetJsonMap("not json"), FormatError);
}

TEST(WidgetSpecV2, ListWidgetsReadTheSleepOrTrainingDomain) {
  EXPECT_EQ(listWidgetDomainTypeFromSpec(read(R"({"data": {"type": "metricsQuery", "dataset": "Sleep"}})")),
            DomainType::sleep);
  EXPECT_EQ(listWidgetDomainTypeFromSpec(read(R"({"data": {"type": "entitySelection", "source": "sleep"}})")),
            DomainType::sleep);
  EXPECT_EQ(listWidgetDomainTypeFromSpec(read(R"({"data": {"type": "entitySelection", "source": "sleepSessions"}})")),
            DomainType::training);
  EXPECT_EQ(listWidgetDomainTypeFromSpec(read(R"({"data": {"type": "metricsQuery"}})")), DomainType::training);
  EXPECT_EQ(listWidgetDomainTypeFromSpec(read("{}")), DomainType::training);
}

TEST(WidgetSpecV2, GeneratedChartsTakeTheirQueryTimeRange) {
  testing::LogCapture log;
  const auto chart = read(R"({"timeRange": {"type": "pastRolling7Days"}, "presentation": {"view": "chart"},
    "data": {"type": "metricsQuery", "timeRange": {"type": "currentCalendarYear"}}})");
  const auto aligned = normalizeGeneratedWidgetTimeRanges(chart, "ctx");
  EXPECT_EQ(aligned.timeRange().type, KestrunTimeRangeQuickSelection::currentCalendarYear);
  EXPECT_TRUE(log.contains("ctx: Found conflicting chart time ranges; aligning widget.timeRange to data.timeRange. "
                           "widget.timeRange=KestrunTimeRange(start: null, end: null, type: "
                           "KestrunTimeRangeQuickSelection.pastRolling7Days), data.timeRange="));
  // Already aligned, not a chart, or a query without its own range: unchanged.
  EXPECT_EQ(normalizeGeneratedWidgetTimeRanges(aligned, "ctx"), aligned);
  const auto stat = read(R"({"timeRange": {"type": "pastRolling7Days"}, "presentation": {"view": "statCard"},
    "data": {"type": "metricsQuery", "timeRange": {"type": "currentCalendarYear"}}})");
  EXPECT_EQ(normalizeGeneratedWidgetTimeRanges(stat, "ctx"), stat);
  const auto noRange = read(R"({"timeRange": {"type": "pastRolling7Days"}, "presentation": {"view": "chart"},
    "data": {"type": "metricsQuery"}})");
  EXPECT_EQ(normalizeGeneratedWidgetTimeRanges(noRange, "ctx"), noRange);
}

}  // namespace
}  // namespace kestrun
