#include "core/local_agent_core/prompts/built_in_prompts.h"

#include <map>
#include <mutex>

#include "core/local_agent_core/built_in_resource.h"

namespace kestrun::agent::built_in_prompts {
namespace {

// Each text file is read once, on first use.
const std::string& text(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::string> texts;
  std::lock_guard lock(mutex);
  auto it = texts.find(name);
  if (it == texts.end()) it = texts.emplace(name, builtInResourceText("prompts/texts/" + name + ".md")).first;
  return it->second;
}

const std::string& worded(const std::string& name, PromptWording wording) {
  return text(wording == PromptWording::config ? name + "_config" : name);
}

}  // namespace

const std::string& core(PromptWording wording) { return worded("core", wording); }
const std::string& toolCalling() { return text("tool_calling"); }
const std::string& toolContextClosing() { return text("tool_context_closing"); }
const std::string& queryRules(PromptWording wording) { return worded("query_rules", wording); }
const std::string& widgetEmbed() { return text("widget_embed"); }
const std::string& entityEmbed() { return text("entity_embed"); }
const std::string& attachedWidget() { return text("attached_widget"); }
const std::string& runCodeGuide(PromptWording wording) { return worded("run_code_guide", wording); }
const std::string& runCodeTrainingAddOn() { return text("run_code_training"); }
const std::string& runCodeTagAddOn() { return text("run_code_tags"); }
const std::string& planning() { return text("planning"); }

const InsertionOrderedMap<std::string>& intentRules(PromptWording wording) {
  // Only the visualization and training-management rules have a second wording.
  static const auto read = [](PromptWording w) {
    return InsertionOrderedMap<std::string>{{"visualization", worded("intent_visualization", w)},
                                            {"training_management", worded("intent_training_management", w)},
                                            {"schedule_management", text("intent_schedule_management")},
                                            {"analysis", text("intent_analysis")}};
  };
  static const auto builder = read(PromptWording::builder);
  static const auto config = read(PromptWording::config);
  return wording == PromptWording::config ? config : builder;
}

const std::vector<std::string>& metricKeys() {
  static const std::vector<std::string> keys{
      "training.distance",          "training.duration",          "training.calories",
      "training.hr_average",        "training.hr_max",            "training.hr_min",
      "training.type",              "sleep.sleep_score",          "sleep.duration",
      "sleep.efficiency",           "sleep.readiness_score",      "sleep.hr_average",
      "sleep.hr_min",               "sleep.hrv_average",          "sleep.deep_sleep_duration",
      "sleep.rem_sleep_duration",   "sleep.light_sleep_duration", "activity.steps",
      "activity.calories_total",    "activity.calories_active",   "activity.active_time_minutes",
      "activity.distance_in_meters", "stress.stress",             "wellness.readiness_score",
      "body.weight",                "training.exercise_load",     "training.polar_cardio_load"};
  return keys;
}

}  // namespace kestrun::agent::built_in_prompts
