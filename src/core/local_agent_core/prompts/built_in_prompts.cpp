#include "core/local_agent_core/prompts/built_in_prompts.h"

#include "core/local_agent_core/built_in_resource.h"

namespace kestrun::agent::built_in_prompts {
namespace {

std::string read(const char* name) { return builtInResourceText(std::string("prompts/texts/") + name + ".md"); }

InsertionOrderedMap<std::string> readIntentRules(PromptWording wording) {
  const bool config = wording == PromptWording::config;
  return {{"visualization", read(config ? "intent_visualization_config" : "intent_visualization")},
          {"training_management", read(config ? "intent_training_management_config" : "intent_training_management")},
          {"schedule_management", read("intent_schedule_management")},
          {"analysis", read("intent_analysis")}};
}

}  // namespace

const std::string& core(PromptWording wording) {
  static const std::string builder = read("core");
  static const std::string config = read("core_config");
  return wording == PromptWording::config ? config : builder;
}

const std::string& toolCalling() {
  static const std::string text = read("tool_calling");
  return text;
}

const std::string& toolContextClosing() {
  static const std::string text = read("tool_context_closing");
  return text;
}

const std::string& queryRules(PromptWording wording) {
  static const std::string builder = read("query_rules");
  static const std::string config = read("query_rules_config");
  return wording == PromptWording::config ? config : builder;
}

const std::string& widgetEmbed() {
  static const std::string text = read("widget_embed");
  return text;
}

const std::string& entityEmbed() {
  static const std::string text = read("entity_embed");
  return text;
}

const std::string& attachedWidget() {
  static const std::string text = read("attached_widget");
  return text;
}

const InsertionOrderedMap<std::string>& intentRules(PromptWording wording) {
  static const auto builder = readIntentRules(PromptWording::builder);
  static const auto config = readIntentRules(PromptWording::config);
  return wording == PromptWording::config ? config : builder;
}

const std::string& runCodeGuide(PromptWording wording) {
  static const std::string builder = read("run_code_guide");
  static const std::string config = read("run_code_guide_config");
  return wording == PromptWording::config ? config : builder;
}

const std::string& runCodeTrainingAddOn() {
  static const std::string text = read("run_code_training");
  return text;
}

const std::string& runCodeTagAddOn() {
  static const std::string text = read("run_code_tags");
  return text;
}

const std::string& planning() {
  static const std::string text = read("planning");
  return text;
}

const std::vector<std::string>& metricKeys() {
  static const std::vector<std::string> keys{
      "training.distance",   "training.duration",         "training.calories",
      "training.hr_average", "training.hr_max",           "training.hr_min",
      "training.type",       "sleep.sleep_score",         "sleep.duration",
      "sleep.efficiency",    "sleep.readiness_score",     "sleep.hr_average",
      "sleep.hr_min",        "sleep.hrv_average",         "sleep.deep_sleep_duration",
      "sleep.rem_sleep_duration", "sleep.light_sleep_duration", "activity.steps",
      "activity.calories_total",  "activity.calories_active",   "activity.active_time_minutes",
      "activity.distance_in_meters", "stress.stress",           "wellness.readiness_score",
      "training.exercise_load",      "training.polar_cardio_load", "body.weight"};
  return keys;
}

}  // namespace kestrun::agent::built_in_prompts
