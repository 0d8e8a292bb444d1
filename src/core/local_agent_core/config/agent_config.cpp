#include "core/local_agent_core/config/agent_config.h"

#include <initializer_list>

#include "core/kernel/errors.h"
#include "core/local_agent_core/prompts/built_in_prompts.h"
#include "core/local_agent_core/tools/tool_definitions.h"

namespace kestrun::agent {
namespace {

// Reading follows the served document's typing strictly: a member that is present must hold the type the
// format gives it, except where the format says another value reads as empty.

std::string jsonKind(const Json& value) {
  if (value.is_number_integer()) return "integer";
  if (value.is_number()) return "real number";
  return value.type_name();
}

[[noreturn]] void wrongType(const std::string& path, const char* expected, const Json& got) {
  throw TypeError("Agent configuration: \"" + path + "\" must be " + expected + ", not " + jsonKind(got));
}

std::string at(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// The member's value, or nullptr when it is absent or null.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The first of the keys that is present; `used` receives its name.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys, std::string& used) {
  for (const char* key : keys)
    if (const Json* value = member(object, key)) {
      used = key;
      return value;
    }
  used = *keys.begin();
  return nullptr;
}

const Json& requiredObject(const Json& object, const char* key, const std::string& path) {
  const Json* value = member(object, key);
  if (!value) throw TypeError("Agent configuration: \"" + at(path, key) + "\" is missing");
  if (!value->is_object()) wrongType(at(path, key), "an object", *value);
  return *value;
}

std::string text(const Json* value, const std::string& path) {
  if (!value) return {};
  if (!value->is_string()) wrongType(path, "a string", *value);
  return value->get<std::string>();
}

std::string text(const Json& object, const char* key, const std::string& path) {
  return text(member(object, key), at(path, key));
}

std::optional<std::string> optionalText(const Json& object, const char* key, const std::string& path) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  return text(value, at(path, key));
}

int64_t integer(const Json& object, const char* key, const std::string& path) {
  const Json* value = member(object, key);
  if (!value) return 0;
  if (!value->is_number_integer()) wrongType(at(path, key), "an integer", *value);
  return value->get<int64_t>();
}

std::vector<std::string> textList(const Json& value, const std::string& path) {
  if (!value.is_array()) wrongType(path, "a list", value);
  std::vector<std::string> out;
  for (size_t i = 0; i < value.size(); ++i) out.push_back(text(&value[i], path + "[" + std::to_string(i) + "]"));
  return out;
}

// Lists whose format says that anything but a list reads as empty.
std::vector<std::string> textListOrEmpty(const Json* value, const std::string& path) {
  if (!value || !value->is_array()) return {};
  return textList(*value, path);
}

TextMap textMap(const Json& value, const std::string& path) {
  if (!value.is_object()) wrongType(path, "an object", value);
  TextMap out;
  for (auto it = value.begin(); it != value.end(); ++it) out.set(it.key(), text(&it.value(), at(path, it.key())));
  return out;
}

Json toJson(const TextMap& map) {
  Json out = Json::object();
  for (const auto& [key, value] : map) out[key] = value;
  return out;
}

Json orNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// A served module list ("coaching", "widget", …) names the prompt module of its first known entry.
std::optional<std::string> clientModuleFromPromptModules(const Json& modules) {
  for (const auto& entry : modules) {
    if (!entry.is_string()) continue;
    const auto& name = entry.get_ref<const std::string&>();
    if (name == "widget") return "widgets";
    if (name == "training") return "training";
    if (name == "schedule") return "schedule_management";
    if (name == "performance" || name == "coaching" || name == "recovery") return "analysis";
  }
  return std::nullopt;
}

TextMap parseModuleMap(const Json& value) {
  TextMap out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const Json& v = it.value();
    if (v.is_string() && !v.get_ref<const std::string&>().empty())
      out.set(it.key(), v.get<std::string>());
    else if (v.is_array())
      if (auto module = clientModuleFromPromptModules(v)) out.set(it.key(), *module);
  }
  return out;
}

const TextMap& builtInIntentInstructions() {
  static const TextMap instructions{
      {"visualization",
       "If the user asks about graphs, charts, plots, visualizations, or widgets, follow the visualization rules."},
      {"training_management",
       "If the user asks about templates, workout plans, or training plans, follow the training management rules."},
      {"schedule_management",
       "If the user asks to schedule, plan, or create calendar items, follow the schedule management rules."},
      {"analysis",
       "If the user asks about calculations, computations, correlations, or aggregation, follow the analysis rules."},
  };
  return instructions;
}

}  // namespace

PromptModules PromptModules::fromJson(const Json& json) {
  const std::string path = "promptModules";
  PromptModules m;
  if (const Json* core = member(json, "core"); core && core->is_object()) {
    m.core.minimal = text(*core, "minimal", at(path, "core"));
    m.core.full = text(*core, "full", at(path, "core"));
  } else {
    m.core.minimal = text(json, "core_minimal", path);
    m.core.full = text(json, "core_full", path);
  }
  m.toolCalling = text(json, "tool_calling", path);
  m.queryRules = text(json, "query_rules", path);
  m.widgetEmbed = text(json, "widget_embed", path);
  if (const Json* rules = member(json, "intent_rules")) m.intentRules = textMap(*rules, at(path, "intent_rules"));
  std::string key;
  if (const Json* keys = firstPresent(json, {"metricKeys", "metric_reference_keys"}, key))
    m.metricKeys = textList(*keys, at(path, key));
  m.widgetGenerate = text(json, "widget_generate", path);
  m.widgetCopy = text(json, "widget_copy", path);
  const Json* catalog = firstPresent(json, {"metricsCatalog", "metrics_catalog"}, key);
  m.metricsCatalog = text(catalog, at(path, key));
  if (const Json* instructions = firstPresent(json, {"intentInstructions", "intent_instructions"}, key))
    m.intentInstructions = textMap(*instructions, at(path, key));
  m.runCodeGuide = text(json, "run_code_guide", path);
  m.planning = text(json, "planning", path);
  return m;
}

Json PromptModules::toJson() const {
  Json out = Json::object();
  out["core"] = Json{{"minimal", core.minimal}, {"full", core.full}};
  out["tool_calling"] = toolCalling;
  out["query_rules"] = queryRules;
  out["widget_embed"] = widgetEmbed;
  out["intent_rules"] = agent::toJson(intentRules);
  out["metricKeys"] = metricKeys;
  out["widget_generate"] = widgetGenerate;
  out["widget_copy"] = widgetCopy;
  out["metricsCatalog"] = metricsCatalog;
  out["intentInstructions"] = agent::toJson(intentInstructions);
  out["run_code_guide"] = runCodeGuide;
  out["planning"] = planning;
  return out;
}

ClassificationConfig ClassificationConfig::fromJson(const Json& json) {
  const std::string path = "classification";
  ClassificationConfig c;
  std::string key;
  const Json* prompt = firstPresent(json, {"prompt", "promptTemplate"}, key);
  c.prompt = text(prompt, at(path, key));
  if (const Json* values = firstPresent(json, {"enumValues", "enums"}, key)) {
    if (!values->is_object()) wrongType(at(path, key), "an object", *values);
    const std::string p = at(path, key);
    c.enumValues.complexity = textListOrEmpty(member(*values, "complexity"), at(p, "complexity"));
    std::string intentKey;
    const Json* intentType = firstPresent(*values, {"intentType", "intent_type"}, intentKey);
    c.enumValues.intentType = textListOrEmpty(intentType, at(p, intentKey));
    c.enumValues.promptModules = textListOrEmpty(member(*values, "prompt_modules"), at(p, "prompt_modules"));
    c.enumValues.modelTier = textListOrEmpty(member(*values, "model_tier"), at(p, "model_tier"));
  }
  return c;
}

Json ClassificationConfig::toJson() const {
  return Json{{"prompt", prompt},
              {"enumValues", Json{{"complexity", enumValues.complexity},
                                  {"intentType", enumValues.intentType},
                                  {"prompt_modules", enumValues.promptModules},
                                  {"model_tier", enumValues.modelTier}}}};
}

ModelTierConfig ModelTierConfig::fromJson(const Json& json) {
  ModelTierConfig t;
  const std::string path = "modelTiers";
  t.tier = text(json, "tier", path);
  t.complexity = text(json, "complexity", path);
  t.provider = text(json, "provider", path);
  t.model = text(json, "model", path);
  t.contextLimit = integer(json, "contextLimit", path);
  t.reasoningBudgetTokens = integer(json, "reasoningBudgetTokens", path);
  return t;
}

Json ModelTierConfig::toJson() const {
  return Json{{"tier", tier},
              {"complexity", complexity},
              {"provider", provider},
              {"model", model},
              {"contextLimit", contextLimit},
              {"reasoningBudgetTokens", reasoningBudgetTokens}};
}

ModelTiersConfig ModelTiersConfig::fromJson(const Json& json) {
  ModelTiersConfig c;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (!it.value().is_object()) wrongType(at("modelTiers", it.key()), "an object", it.value());
    c.tiers.set(it.key(), ModelTierConfig::fromJson(it.value()));
  }
  return c;
}

Json ModelTiersConfig::toJson() const {
  Json out = Json::object();
  for (const auto& [key, tier] : tiers) out[key] = tier.toJson();
  return out;
}

ConfirmationRule ConfirmationRule::fromJson(const Json& json) {
  const std::string path = "confirmationRules";
  ConfirmationRule r;
  r.intentType = text(json, "intentType", path);
  r.toolName = optionalText(json, "toolName", path);
  r.purpose = optionalText(json, "purpose", path);
  r.prompt = text(json, "prompt", path);
  r.confirmOptionId = optionalText(json, "confirmOptionId", path);
  r.confirmLabel = optionalText(json, "confirmLabel", path);
  r.confirmDescription = optionalText(json, "confirmDescription", path);
  r.cancelOptionId = optionalText(json, "cancelOptionId", path);
  r.cancelLabel = optionalText(json, "cancelLabel", path);
  r.cancelDescription = optionalText(json, "cancelDescription", path);
  r.matchesInputPattern = optionalText(json, "matchesInputPattern", path);
  return r;
}

Json ConfirmationRule::toJson() const {
  return Json{{"intentType", intentType},
              {"toolName", orNull(toolName)},
              {"purpose", orNull(purpose)},
              {"prompt", prompt},
              {"confirmOptionId", orNull(confirmOptionId)},
              {"confirmLabel", orNull(confirmLabel)},
              {"confirmDescription", orNull(confirmDescription)},
              {"cancelOptionId", orNull(cancelOptionId)},
              {"cancelLabel", orNull(cancelLabel)},
              {"cancelDescription", orNull(cancelDescription)},
              {"matchesInputPattern", orNull(matchesInputPattern)}};
}

ToolSchemaDefinition ToolSchemaDefinition::fromJson(const Json& json) {
  const std::string path = "tools.schemas";
  ToolSchemaDefinition d;
  d.name = text(json, "name", path);
  d.backendName = optionalText(json, "backendName", path);
  d.description = text(json, "description", path);
  if (const Json* parameters = member(json, "parameters"); parameters && parameters->is_object()) d.parameters = *parameters;
  return d;
}

Json ToolSchemaDefinition::toJson() const {
  return Json{{"name", name}, {"backendName", orNull(backendName)}, {"description", description}, {"parameters", parameters}};
}

ToolConfig ToolConfig::fromJson(const Json& json) {
  const std::string path = "tools";
  ToolConfig t;
  if (const Json* schemas = member(json, "schemas")) {
    if (!schemas->is_array()) wrongType(at(path, "schemas"), "a list", *schemas);
    for (const auto& entry : *schemas) {
      if (!entry.is_object()) wrongType(at(path, "schemas") + "[]", "an object", entry);
      t.schemas.push_back(ToolSchemaDefinition::fromJson(entry));
    }
  }
  if (const Json* aliases = member(json, "aliases"); aliases && aliases->is_object())
    t.aliases = textMap(*aliases, at(path, "aliases"));
  std::string key;
  if (const Json* keywords = firstPresent(json, {"bm25Keywords", "keywords"}, key); keywords && keywords->is_object())
    for (auto it = keywords->begin(); it != keywords->end(); ++it)
      t.bm25Keywords.set(it.key(), textList(it.value(), at(at(path, key), it.key())));
  t.pinnedTools = textListOrEmpty(member(json, "pinnedTools"), at(path, "pinnedTools"));
  const Json* hidden = firstPresent(json, {"hiddenTools", "hiddenFromModel"}, key);
  t.hiddenTools = textListOrEmpty(hidden, at(path, key));
  if (const Json* modules = member(json, "moduleMap"); modules && modules->is_object()) t.moduleMap = parseModuleMap(*modules);
  return t;
}

ToolConfig ToolConfig::defaults() {
  ToolConfig t;
  for (auto& definition : getToolDefinitions())
    t.schemas.push_back({definition.name, std::nullopt, definition.description, definition.parameters});
  return t;
}

Json ToolConfig::toJson() const {
  Json schemaList = Json::array();
  for (const auto& schema : schemas) schemaList.push_back(schema.toJson());
  Json keywords = Json::object();
  for (const auto& [tool, words] : bm25Keywords) keywords[tool] = words;
  return Json{{"schemas", std::move(schemaList)},
              {"aliases", agent::toJson(aliases)},
              {"bm25Keywords", std::move(keywords)},
              {"pinnedTools", pinnedTools},
              {"hiddenTools", hiddenTools},
              {"moduleMap", agent::toJson(moduleMap)}};
}

AgentConfig AgentConfig::fromJson(const Json& json) {
  if (!json.is_object()) wrongType("(document)", "an object", json);
  AgentConfig c;
  const Json* version = member(json, "version");
  if (!version) throw TypeError("Agent configuration: \"version\" is missing");
  c.version = text(version, "version");
  c.promptModules = PromptModules::fromJson(requiredObject(json, "promptModules", ""));
  c.classification = ClassificationConfig::fromJson(requiredObject(json, "classification", ""));
  c.modelTiers = ModelTiersConfig::fromJson(requiredObject(json, "modelTiers", ""));
  const Json* rules = member(json, "confirmationRules");
  if (!rules) throw TypeError("Agent configuration: \"confirmationRules\" is missing");
  if (!rules->is_array()) wrongType("confirmationRules", "a list", *rules);
  for (const auto& rule : *rules) {
    if (!rule.is_object()) wrongType("confirmationRules[]", "an object", rule);
    c.confirmationRules.push_back(ConfirmationRule::fromJson(rule));
  }
  c.tools = ToolConfig::fromJson(requiredObject(json, "tools", ""));
  return c;
}

AgentConfig AgentConfig::defaults() {
  namespace prompts = built_in_prompts;
  AgentConfig c;
  c.version = "baked-in-defaults";
  PromptModules& m = c.promptModules;
  m.core.minimal = prompts::core(PromptWording::config);
  m.core.full = m.core.minimal;
  m.toolCalling = prompts::toolCalling();
  m.queryRules = prompts::queryRules(PromptWording::config);
  m.widgetEmbed = prompts::widgetEmbed();
  m.intentRules = prompts::intentRules(PromptWording::config);
  m.metricKeys = prompts::metricKeys();
  m.intentInstructions = builtInIntentInstructions();
  m.runCodeGuide = prompts::runCodeGuide(PromptWording::config);
  m.planning = prompts::planning();
  c.classification = ClassificationConfig::defaults();

  ConfirmationRule rule;
  rule.intentType = "training_management";
  rule.toolName = "create_training_template";
  rule.purpose = "create_training_templates";
  rule.prompt =
      "I can create those running templates. Confirm when you are ready, or cancel to adjust your request first.";
  rule.confirmOptionId = "create_training_templates.confirm";
  rule.confirmLabel = "Create templates";
  rule.confirmDescription = "Proceed with creating the suggested running templates.";
  rule.cancelOptionId = "create_training_templates.cancel";
  rule.cancelLabel = "Not now";
  c.confirmationRules.push_back(std::move(rule));
  c.tools = ToolConfig::defaults();
  return c;
}

Json AgentConfig::toJson() const {
  Json rules = Json::array();
  for (const auto& rule : confirmationRules) rules.push_back(rule.toJson());
  return Json{{"version", version},
              {"promptModules", promptModules.toJson()},
              {"classification", classification.toJson()},
              {"modelTiers", modelTiers.toJson()},
              {"confirmationRules", std::move(rules)},
              {"tools", tools.toJson()}};
}

}  // namespace kestrun::agent
