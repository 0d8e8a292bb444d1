// Charts emitted by model-written code: the payload checks and the widget blocks built from them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/chat/visualization_artifacts.h"
#include "core/features/agent/chat/widget_embed.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_data.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

Json hrvPayload() {
  return Json{{"xField", "date"},
              {"fields", Json::array({Json{{"key", "date"}}, Json{{"key", "hrv"}, {"name", "HRV"}}})},
              {"rows", Json::array({Json{{"date", "2025-03-07"}, {"hrv", 61}}})}};
}

KestrunWidgetSpecV2 onlySpec(const std::vector<AssistantContentBlockPtr>& blocks) {
  EXPECT_EQ(blocks.size(), 1u);
  const auto* widget = dynamic_cast<const AssistantWidgetContentBlock*>(blocks.at(0).get());
  EXPECT_NE(widget, nullptr);
  EXPECT_EQ(widget->widgetId, (*widget->widgetConfig)["id"]);
  return KestrunWidgetSpecV2::fromMap(*widget->widgetConfig);
}

TEST(VisualizationArtifacts, ChecksInOrderWithTheirTexts) {
  const auto with = [](const char* key, Json value) {
    Json p = hrvPayload();
    p[key] = std::move(value);
    return p;
  };
  struct Case {
    const char* name;
    Json payload;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"list", Json::array(), "emit_visualization expects a Map<String, dynamic> payload."},
      {"kind", with("kind", "table"), "emit_visualization: unsupported kind 'table'; only 'chart' is supported."},
      {"fields", with("fields", "hrv"), "emit_visualization: 'fields' must be a list of field definitions."},
      {"no fields", with("fields", Json::array()), "emit_visualization: 'fields' must contain at least one series."},
      {"empty key", with("fields", Json::array({Json{{"key", "hrv"}}, Json{{"key", ""}}})),
       "emit_visualization: each field must be a map with a non-empty 'key'."},
      {"xField", with("xField", ""), "emit_visualization: 'xField' must be a non-empty string naming the x-axis column."},
      {"rows", with("rows", Json::object()), "emit_visualization: 'rows' must be a list of data row maps."},
      {"no rows", with("rows", Json::array()), "emit_visualization: 'rows' must contain at least one data row."},
      {"only x", with("fields", Json::array({Json{{"key", "date"}}})),
       "emit_visualization: at least one field 'key' must differ from xField 'date' to plot a series."},
  };
  for (const auto& c : cases) {
    const auto error = validateVisualizationArtifact(c.payload);
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->message, c.message) << c.name;
  }
  EXPECT_FALSE(validateVisualizationArtifact(hrvPayload()).has_value());
  EXPECT_EQ(validateVisualizationArtifact(Json::array())->hint,
            "Pass a map with kind/title/xField/fields/rows (see the run_code guide).");
}

TEST(VisualizationArtifacts, AValidPayloadBecomesAChartWidget) {
  const auto spec = onlySpec(buildRunCodeVisualizationBlocks(Json{{"visualizations", Json::array({hrvPayload()})}}));
  EXPECT_EQ(spec.title(), "Generated visualization");
  EXPECT_EQ(spec.kind(), WidgetKind::visualization);
  EXPECT_EQ(spec.layout().width, 5);
  EXPECT_EQ(spec.layout().height, 4);
  const auto* chart = spec.presentationAs<ChartPresentation>();
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->series.size(), 1u);
  EXPECT_EQ(chart->series[0].key, "hrv");
  EXPECT_EQ(chart->series[0].position, 0);
  EXPECT_EQ(chart->series[0].color, 0xFF2563EBu);
  EXPECT_TRUE(chart->series[0].overrideThemeColor);
  EXPECT_EQ(chart->xAxisType, XAxisType::date);
  EXPECT_FALSE(chart->xAxis.has_value());
}

TEST(VisualizationArtifacts, AxisTypesColoursAndLimits) {
  const auto xTypeOf = [](Json firstX) {
    Json p = hrvPayload();
    p["rows"] = Json::array({Json{{"hrv", 1}}, Json{{"date", firstX}, {"hrv", 2}}});
    return onlySpec(buildRunCodeVisualizationBlocks(Json{{"visualizations", {p}}}));
  };
  EXPECT_EQ(xTypeOf(3).presentationAs<ChartPresentation>()->xAxisType, XAxisType::record);
  EXPECT_EQ(xTypeOf("2025-03-07T10:00:00Z").presentationAs<ChartPresentation>()->xAxisType, XAxisType::date);
  const auto weekday = xTypeOf("Mon");
  EXPECT_EQ(weekday.presentationAs<ChartPresentation>()->xAxisType, XAxisType::category);
  EXPECT_EQ(weekday.presentationAs<ChartPresentation>()->xAxis, "date");

  struct ColorCase {
    Json value;
    std::optional<ArgbColor> color;
  };
  for (const auto& c : std::vector<ColorCase>{{"#2563EB", 0xFF2563EB}, {"802563EB", 0x802563EB},
                                              {"#zz63EB", std::nullopt}, {0x2563EB, 0x002563EB},
                                              {true, std::nullopt}})
    EXPECT_EQ(visualization::parseColor(c.value), c.color) << c.value.dump();

  Json six = hrvPayload();
  six["fields"] = Json::array({Json{{"key", "date"}}});
  Json row = {{"date", "2025-03-07"}};
  for (int i = 0; i < 6; ++i) {
    six["fields"].push_back(Json{{"key", "s" + std::to_string(i)}});
    row["s" + std::to_string(i)] = i;
  }
  six["fields"][1]["color"] = "#zz0000";  // unreadable: the palette colour stays
  six["rows"] = Json::array({row});
  six["graphType"] = "bar";
  // Only the first eight fields reach the dataset; six series fit.
  const auto* chart = onlySpec(buildRunCodeVisualizationBlocks(Json{{"visualizations", {six}}}))
                          .presentationAs<ChartPresentation>();
  ASSERT_EQ(chart->series.size(), 6u);
  EXPECT_EQ(chart->series[0].color, 0xFF2563EBu);
  EXPECT_EQ(chart->series[5].color, chart->series[0].color);
  EXPECT_EQ(chart->series[3].graphType, GraphType::bar);

  Json big = hrvPayload();
  big["title"] = "  Heart rate variability  ";
  big["rows"] = Json::array();
  for (int i = 0; i < 600; ++i) big["rows"].push_back(Json{{"date", "2025-03-07"}, {"hrv", i}});
  const auto spec = onlySpec(buildRunCodeVisualizationBlocks(Json{{"visualizations", {big}}}));
  EXPECT_EQ(spec.title(), "Heart rate variability");
  EXPECT_LE(spec.dataAs<InlineDatasetData>()->rows.size(), 500u);
}

TEST(VisualizationArtifacts, InvalidOrUnbuildableEntriesAreLeftOut) {
  Json badTitle = hrvPayload();
  badTitle["title"] = 5;
  Json blank = hrvPayload();
  blank["title"] = "   ";
  const auto blocks = buildRunCodeVisualizationBlocks(
      Json{{"visualizations", Json::array({Json{{"kind", "table"}}, badTitle, blank})}});
  EXPECT_EQ(onlySpec(blocks).title(), "Generated visualization");
  EXPECT_TRUE(buildRunCodeVisualizationBlocks(Json::array()).empty());
  EXPECT_TRUE(buildRunCodeVisualizationBlocks(Json{{"visualizations", "none"}}).empty());
}

TEST(WidgetEmbed, TheEmbedWritesACleanedCopy) {
  const Json spec = {{"id", "w1"}, {"title", nullptr}, {"x", 3}};
  EXPECT_EQ(generateMarkdownSyntax("w1", spec),
            R"(@@widget[w1] {"title":"Embedded Widget","version":2,"layout":{"x":0,"y":0,"z":0,"width":2,"height":2}})");
  EXPECT_EQ(spec["x"], 3);  // the caller's map is untouched
  EXPECT_EQ(generateMarkdownSyntax("w2", Json{{"title", "Bad \xff text"}}),
            R"(@@widget[w2] {"version":2,"title":"Error Widget","kind":"visualization","data":{"type":"staticContent"},"presentation":{"view":"note"}})");
}

TEST(WidgetEmbed, ChatDisplayHidesTheHeaderAndAChartsLegend) {
  const auto chartSpec = onlySpec(buildRunCodeVisualizationBlocks(Json{{"visualizations", {hrvPayload()}}}));
  const auto shown = prepareAgentWidgetSpecForChatDisplay(chartSpec);
  EXPECT_TRUE(shown.layout().hideHeader);
  EXPECT_FALSE(shown.presentationAs<ChartPresentation>()->showLegend);
  EXPECT_EQ(shown.presentationAs<ChartPresentation>()->series, chartSpec.presentationAs<ChartPresentation>()->series);

  const auto note = KestrunWidgetSpecV2::fromMap(
      Json{{"id", "n"}, {"title", "Note"}, {"kind", "visualization"}, {"data", {{"type", "staticContent"}}},
           {"presentation", {{"view", "note"}}}});
  const auto shownNote = prepareAgentWidgetSpecForChatDisplay(note);
  EXPECT_TRUE(shownNote.layout().hideHeader);
  EXPECT_EQ(shownNote.copyWithLayout({.hideHeader = false}), note);
}

}  // namespace
}  // namespace kestrun
