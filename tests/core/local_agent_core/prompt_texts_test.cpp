#include <gtest/gtest.h>

#include <QString>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/common/text.h"
#include "core/kernel/json.h"

#include "core/local_agent_core/prompts/built_in_prompts.h"

namespace kestrun::agent {
namespace {

namespace prompts = built_in_prompts;

bool hasLine(const std::string& text, const std::string& line) {
  return text.rfind(line + "\n", 0) == 0 || textContains(text, "\n" + line + "\n") || text == line ||
         (text.size() > line.size() && text.compare(text.size() - line.size() - 1, std::string::npos, "\n" + line) == 0);
}
size_t length(const std::string& text) { return static_cast<size_t>(QString::fromStdString(text).size()); }

struct Binding {
  const char* text;
  const std::string& content;
  std::vector<std::string> lines;  // whole lines
  std::vector<std::string> parts;  // anywhere
};

TEST(PromptTexts, BindingHeadingsMarkersAndExamplesArePresent) {
  const std::vector<Binding> bindings = {
      {"core", prompts::core(PromptWording::builder),
       {"## Behavior", "## Explicit Constraints Lock (CRITICAL)"},
       {"\"hr over 35\"", "\"current vs last year\"", "list_metrics", "\"those\"", "\"that\"", "\"the X from earlier\"",
        "\"no data\"", "\"cannot fetch the data\"", "CRITICAL:"}},
      {"tool calling", prompts::toolCalling(),
       {"## Tool calling", "## Metric reference", "## dateRange (CRITICAL, match the user's time words!)", "## Filters",
        "## Anti-retry rule", "## Valid dateRange types",
        "- Training: training.distance, training.duration, training.calories, training.hr_average, training.hr_max, "
        "training.hr_min, training.type",
        "- Sleep: sleep.sleep_score, sleep.duration, sleep.efficiency, sleep.readiness_score, sleep.hr_average, "
        "sleep.hr_min, sleep.hrv_average, sleep.deep_sleep_duration, sleep.rem_sleep_duration, "
        "sleep.light_sleep_duration",
        "- Activity: activity.steps, activity.calories_total, activity.calories_active, activity.active_time_minutes, "
        "activity.distance_in_meters",
        "- Stress/Recovery: stress.stress, wellness.readiness_score, training.exercise_load, training.polar_cardio_load",
        "- Body: body.weight"},
       {"\"last week\"", "\"past week\"", "pastRolling7Days", "\"past month\"", "\"last month\"", "pastRolling28Days",
        "previousCalendarMonth", "\"this year\"", "\"current year\"", "currentCalendarYear", "\"last year\"",
        "\"past year\"", "pastRolling365Days", "\"previous calendar year\"", "previousCalendarYear", "\"ever\"",
        "\"all time\"", "\"lifetime\"", "allTime", "\"in YYYY\"", "\"for year YYYY\"", "\"year YYYY\"",
        R"({"start": "YYYY-01-01", "end": "YYYY-12-31"})", "\"this week\"", "currentCalendarWeek", "\"this month\"",
        "currentCalendarMonth", R"("metric": "training.type")", R"("values": ["running"])", "\"training.sport\"",
        "\"sport_type\"",
        "currentCalendarWeek | previousCalendarWeek | previousYearCurrentCalendarWeek | pastRolling7Days",
        "currentCalendarMonth | previousCalendarMonth | previousYearCurrentCalendarMonth | pastRolling28Days",
        "pastRolling6Months | previousYearPastRolling6Months",
        "currentCalendarYear | currentCalendarYearToDate | previousCalendarYear | pastRolling365Days",
        "allTime | custom | customDynamicFromCurrentDate"}},
      {"tool-context closing", prompts::toolContextClosing(),
       {"IMPORTANT: For clear data retrieval requests, call the appropriate tool immediately without a preamble. This "
        "does not override training-template clarification and confirmation requirements.",
        "For clear data queries, use the exact JSON format without unnecessary questions."},
       {"\"show my workouts last week\"",
        R"({"dateRange": {"type": "pastRolling7Days"}, "metrics": ["training.distance", "training.duration", "training.calories"]})",
        "\"how did I sleep last night\"",
        R"({"dateRange": {"start": "<yesterday YYYY-MM-DD>", "end": "<today YYYY-MM-DD>"}, "metrics": ["sleep.sleep_score", "sleep.duration", "sleep.efficiency"]})",
        "\"my longest run this year\"", R"("orderBy": "training.distance", "orderDirection": "desc", "limit": 1)",
        "\"best sleep in 2024\"",
        R"({"dateRange": {"start": "2024-01-01", "end": "2024-12-31"}, "metrics": ["sleep.sleep_score", "sleep.duration"], "orderBy": "sleep.sleep_score", "orderDirection": "desc", "limit": 1})"}},
      {"query rules", prompts::queryRules(PromptWording::builder),
       {"## Query rules", "### Data Query Behavior"},
       {"\"kind\"", "measure", "dimension", "sample", "\"excellent\"", "\"best/highest/longest/top\"",
        "orderBy + orderDirection + limit=1", "\"get_planned_sessions\"", "@@widget[id] { ...KestrunWidgetSpecV2... }",
        "create_or_update_dashboard_widget", "kestrun_widget"}},
      {"widget embed", prompts::widgetEmbed(),
       {"## Widget embedding (inline visualization)", "### KestrunWidgetSpecV2 shape (canonical, required)",
        "### Mapping user requests to V2 fields", "### Period-over-period", "### timeRange.type values",
        "### Canonical V2 example, average sleep score, this year vs last year:"},
       {"@@widget[id] { ...KestrunWidgetSpecV2... }", "\"add/save to dashboard\"", "kind:\"visualization\"",
        "data:{ type:\"metricsQuery\", metrics:[...] }", "presentation:{ view:\"chart\", ... }",
        "presentation.xAxisType:\"week\"", "\"month\"", "\"date\"", "\"record\"",
        "presentation.series[].graphType:\"bar\" (line | smoothLine | bar | area | point)",
        "presentation.series[].showAverage / showLinearTrend", "data.metrics[].timeRange",
        "presentation.periodOverPeriodComparison:true",
        "currentCalendarYear | previousCalendarYear | currentCalendarMonth | previousCalendarMonth | pastRolling7Days | "
        "pastRolling28Days | pastRolling365Days | allTime | custom (start/end) | customDynamicFromCurrentDate",
        "@@widget[sleep_yoy] {", R"("title": "Sleep score YoY")", R"("name": "This year")", R"("name": "Last year")",
        "graphConfiguration"}},
      {"entity embed", prompts::entityEmbed(), {}, {}},
      {"attached widget", prompts::attachedWidget(),
       {"## Attached widget context (user_attached_context)"},
       {"`<user_attached_context>`", "`\"type\":\"widget\"`", "`widgetConfig`", "MODIFY", "`layout`", "`timeRange`",
        "`filters`", "`data.type`", "`data.dataset`", "`presentation.view`", "`presentation.series[*].key`",
        "`data.metrics[*].key`", "`version: 2`", "`@@widget[id] { ... }`", "\"show averages as lines\"",
        "\"add a trend line\"", "\"make it bars\"", "`showAverage`", "`showLinearTrend`", "`showMovingAverage`",
        "`graphType`"}},
      {"run_code guide", prompts::runCodeGuide(PromptWording::builder),
       {"### Sandbox globals", "### Training template enums", "### metric_query (inside sandbox)",
        "### sqlite_query (inside sandbox)", "### Pitfalls", "### Return value", "### Direct visualizations",
        "### Example"},
       {"`{ code: string }`", "metric_query, sqlite_query, list_metrics, list_tags, create_tag, assign_tag, remove_tag, "
        "get_planned_sessions, delete_planned_session, delete_training_template, list_sport_types, get_training_session",
        "create_training_template, list_training_templates, schedule_training_session, list_scheduled_sessions, "
        "create_or_update_dashboard_widget",
        "`logger.log(message)`", "swim, bike, run, xTrain, mtb, strength, xcSki, rowing, walk, other",
        "\"String is not a subtype of Map\"", "{'type': 'pastRolling28Days'}", "orderDirection: 'desc'",
        "currentCalendarWeek | previousCalendarWeek | previousYearCurrentCalendarWeek | pastRolling7Days | "
        "currentCalendarMonth | previousCalendarMonth | previousYearCurrentCalendarMonth | pastRolling28Days | "
        "pastRolling6Months | previousYearPastRolling6Months | currentCalendarYear | currentCalendarYearToDate | "
        "previousCalendarYear | pastRolling365Days | allTime | custom | customDynamicFromCurrentDate",
        "SELECT / WITH / PRAGMA", "sqlite_master", "\"PRAGMA table_info(training_sessions)\"", "`Map.putIfAbsent`",
        "`create_tag`", "`{ success, result, logs, errors, visualizations }`", "`emit_visualization()`", "`xField`",
        "`fields`", "`key`", "`rows`", "'kind': 'chart'", "'xField': 'date'", "'sessions'", "'totalDistance'",
        "'avgDistance'"}},
      {"run_code training add-on", prompts::runCodeTrainingAddOn(), {"### Batched training program (run_code)"},
       {"'intensityClass'", "'length'", "'unit': 'minute'", "'templateId'", "'scheduledDate'"}},
      {"run_code tag add-on", prompts::runCodeTagAddOn(), {"### Tag create-or-reuse (run_code)"},
       {"`tagId`", "`alreadyExisted: true`", "'15km'", "'#10B981'", "assign_tag(tagId: ", "sessionIds: [...]",
        "`list_tags()`", "`{tagId, name}`", "`id`", "`Map.putIfAbsent`"}},
      {"planning", prompts::planning(), {"## Multi-step planning (optional)"},
       {"`todo_write` FIRST", "`pending`", "`in_progress`", "`completed`", "`todo_read`", "\"find X then build a widget\""}},
  };
  for (const auto& b : bindings) {
    SCOPED_TRACE(b.text);
    for (const auto& line : b.lines) EXPECT_TRUE(hasLine(b.content, line)) << line;
    for (const auto& part : b.parts) EXPECT_TRUE(textContains(b.content, part)) << part;
  }
  EXPECT_EQ(prompts::core(PromptWording::builder).substr(0, prompts::core(PromptWording::builder).find('\n')),
            "You are Kestrun, an AI assistant for training, health, and fitness data.");
  EXPECT_EQ(prompts::core(PromptWording::config).rfind("You are Kestrun, an AI assistant", 0), 0u);
  EXPECT_EQ(prompts::entityEmbed(),
            "## Entity embedding (records already in tool results)\n"
            "- @@training_session[id] · @@sleep[id or YYYY-MM-DD] · @@activity[YYYY-MM-DD]\n"
            "- Multi-source dates: append the integration, e.g. @@sleep[YYYY-MM-DD|oura].\n"
            "- Use only IDs/dates returned by tools, never invent. No backticks or code blocks around embeds.\n"
            "- Use @@widget for charts/tables; entity embeds are for single records only.");
  // The widget example is one complete JSON object after its marker.
  const std::string& widget = prompts::widgetEmbed();
  const size_t start = widget.find("@@widget[sleep_yoy] ") + std::string("@@widget[sleep_yoy] ").size();
  const Json example = Json::parse(widget.substr(start, widget.find('\n', start) - start));
  EXPECT_EQ(example["version"], 2);
  EXPECT_EQ(example["presentation"]["periodOverPeriodComparison"], true);
}

TEST(PromptTexts, TheMetricReferenceHeadingStartsALine) {
  const std::regex heading("(^|\n)## Metric reference\n");
  EXPECT_TRUE(std::regex_search(prompts::toolCalling(), heading));
  // The later headings stay after it, so dropping the reference keeps them.
  const std::string& text = prompts::toolCalling();
  EXPECT_LT(text.find("## Metric reference"), text.find("## dateRange"));
}

TEST(PromptTexts, TheIntentRulesAreOneBulletLineEach) {
  const std::vector<std::pair<std::string, std::string>> starts = {{"visualization", "- VISUALIZATION:"},
                                                                   {"training_management", "- TRAINING MANAGEMENT:"},
                                                                   {"schedule_management", "- SCHEDULE MANAGEMENT:"},
                                                                   {"analysis", "- ANALYSIS:"}};
  for (auto wording : {PromptWording::builder, PromptWording::config}) {
    const auto& rules = prompts::intentRules(wording);
    ASSERT_EQ(rules.size(), 4u);
    size_t i = 0;
    for (const auto& [kind, text] : rules) {
      EXPECT_EQ(kind, starts[i].first);
      EXPECT_EQ(text.rfind(starts[i].second, 0), 0u) << text;
      EXPECT_EQ(text.find('\n'), std::string::npos) << kind;
      ++i;
    }
  }
  const auto& builder = prompts::intentRules(PromptWording::builder);
  EXPECT_TRUE(textContains(*builder.find("visualization"), "\"I can do that\""));
  EXPECT_TRUE(textContains(*builder.find("schedule_management"), "schedule_training_session"));
  EXPECT_TRUE(textContains(*builder.find("schedule_management"), "scheduledDates"));
  EXPECT_TRUE(textContains(*builder.find("analysis"), "\"calculate/compute\""));
}

TEST(PromptTexts, TheConfigurationsShorterWordingDiffersWhereStated) {
  const auto& core = prompts::core(PromptWording::builder);
  const auto& coreConfig = prompts::core(PromptWording::config);
  EXPECT_TRUE(textContains(core, "\n- CRITICAL:"));
  EXPECT_FALSE(textContains(coreConfig, "CRITICAL:"));
  EXPECT_TRUE(textContains(coreConfig, "NEVER claim that it timed out or failed."));
  EXPECT_TRUE(hasLine(coreConfig, "## Explicit Constraints Lock (CRITICAL)"));

  EXPECT_TRUE(textContains(prompts::queryRules(PromptWording::builder), "\"excellent\""));
  EXPECT_FALSE(textContains(prompts::queryRules(PromptWording::config), "\"excellent\""));
  EXPECT_TRUE(textContains(prompts::queryRules(PromptWording::config), "Use list_metrics when unsure."));

  const auto& rules = prompts::intentRules(PromptWording::builder);
  const auto& configRules = prompts::intentRules(PromptWording::config);
  std::string visualization = *rules.find("visualization");
  visualization.replace(visualization.find(" - never reply"), 3, ", ");
  EXPECT_EQ(*configRules.find("visualization"), visualization);
  for (const char* phrase : {"\"create\"", "\"go ahead\"", "\"yes\"", "\"that looks good\"", "editor_mode"}) {
    EXPECT_TRUE(textContains(*rules.find("training_management"), phrase)) << phrase;
    EXPECT_FALSE(textContains(*configRules.find("training_management"), phrase)) << phrase;
  }
  EXPECT_TRUE(textContains(*configRules.find("training_management"), "swim, bike, run, xTrain, mtb, strength, xcSki, rowing, walk, other"));
  EXPECT_EQ(*configRules.find("schedule_management"), *rules.find("schedule_management"));
  EXPECT_EQ(*configRules.find("analysis"), *rules.find("analysis"));

  const auto& guide = prompts::runCodeGuide(PromptWording::builder);
  const auto& guideConfig = prompts::runCodeGuide(PromptWording::config);
  EXPECT_TRUE(textContains(guide, "`.forEach`"));
  EXPECT_FALSE(textContains(guideConfig, "`.forEach`"));
  EXPECT_TRUE(textContains(guide, "\n7. ") && !textContains(guide, "\n8. "));
  EXPECT_TRUE(textContains(guideConfig, "\n6. ") && !textContains(guideConfig, "\n7. "));
}

TEST(PromptTexts, LengthsStayNearTheirTargets) {
  struct Target {
    const char* name;
    const std::string& text;
    size_t length;
  };
  const auto& rules = prompts::intentRules(PromptWording::builder);
  const auto& configRules = prompts::intentRules(PromptWording::config);
  const std::vector<Target> targets = {
      {"core", prompts::core(PromptWording::builder), 2593},
      {"core (configuration)", prompts::core(PromptWording::config), 2402},
      {"tool calling", prompts::toolCalling(), 2919},
      {"query rules", prompts::queryRules(PromptWording::builder), 1096},
      {"query rules (configuration)", prompts::queryRules(PromptWording::config), 1061},
      {"widget embed", prompts::widgetEmbed(), 2964},
      {"attached widget", prompts::attachedWidget(), 1786},
      {"visualization", *rules.find("visualization"), 565},
      {"visualization (configuration)", *configRules.find("visualization"), 564},
      {"training management", *rules.find("training_management"), 782},
      {"training management (configuration)", *configRules.find("training_management"), 472},
      {"schedule management", *rules.find("schedule_management"), 419},
      {"analysis", *rules.find("analysis"), 303},
      {"run_code guide", prompts::runCodeGuide(PromptWording::builder), 5979},
      {"run_code guide (configuration)", prompts::runCodeGuide(PromptWording::config), 5780},
      {"planning", prompts::planning(), 537},
  };
  for (const auto& t : targets) {
    const double ratio = static_cast<double>(length(t.text)) / static_cast<double>(t.length);
    EXPECT_TRUE(ratio > 0.8 && ratio < 1.2) << t.name << ": " << length(t.text) << " characters";
  }
  EXPECT_LT(length(*configRules.find("visualization")), length(*rules.find("visualization")));
}

TEST(PromptTexts, TheMetricKeysAreTheReferencesTwentySeven) {
  const auto& keys = prompts::metricKeys();
  EXPECT_EQ(keys.size(), 27u);
  for (const auto& key : keys) EXPECT_TRUE(textContains(prompts::toolCalling(), key)) << key;
}

}  // namespace
}  // namespace kestrun::agent
