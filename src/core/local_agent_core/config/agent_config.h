#pragma once
// The agent's configuration as Kestrun Cloud serves it and as the app carries it built in: prompt modules,
// classification and model tiers (carried, not acted on), confirmation rules and the tool part.
// Reading accepts the served alternative keys; writing always uses the canonical ones.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/ordered_map.h"
#include "core/kernel/json.h"

namespace kestrun::agent {

using TextMap = InsertionOrderedMap<std::string>;

struct CorePromptModules {
  std::string minimal;
  std::string full;  // carried only
  bool operator==(const CorePromptModules&) const = default;
};

// An empty text means "not configured": readers fall back to their own built-in text.
struct PromptModules {
  CorePromptModules core;
  std::string toolCalling;
  std::string queryRules;
  std::string widgetEmbed;
  TextMap intentRules;  // rule kind -> rule text
  std::vector<std::string> metricKeys;
  std::string widgetGenerate;
  std::string widgetCopy;
  std::string metricsCatalog;
  TextMap intentInstructions;  // carried only
  std::string runCodeGuide;
  std::string planning;

  static PromptModules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const PromptModules&) const = default;
};

struct ClassificationEnumValues {
  std::vector<std::string> complexity;
  std::vector<std::string> intentType;
  std::vector<std::string> promptModules;
  std::vector<std::string> modelTier;
  bool operator==(const ClassificationEnumValues&) const = default;
};

struct ClassificationConfig {
  std::string prompt;
  ClassificationEnumValues enumValues;

  static ClassificationConfig fromJson(const Json& json);
  static ClassificationConfig defaults() { return {}; }
  Json toJson() const;
  bool operator==(const ClassificationConfig&) const = default;
};

struct ModelTierConfig {
  std::string tier;
  std::string complexity;
  std::string provider;
  std::string model;
  int64_t contextLimit = 0;
  int64_t reasoningBudgetTokens = 0;

  static ModelTierConfig fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const ModelTierConfig&) const = default;
};

struct ModelTiersConfig {
  InsertionOrderedMap<ModelTierConfig> tiers;

  static ModelTiersConfig fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const ModelTiersConfig&) const = default;
};

struct ConfirmationRule {
  std::string intentType;
  std::optional<std::string> toolName;  // canonical name of the guarded tool
  std::optional<std::string> purpose;
  std::string prompt;
  std::optional<std::string> confirmOptionId;
  std::optional<std::string> confirmLabel;
  std::optional<std::string> confirmDescription;
  std::optional<std::string> cancelOptionId;
  std::optional<std::string> cancelLabel;
  std::optional<std::string> cancelDescription;
  std::optional<std::string> matchesInputPattern;  // regular expression over the user's message

  static ConfirmationRule fromJson(const Json& json);
  Json toJson() const;  // all eleven members, absent ones as null
  bool operator==(const ConfirmationRule&) const = default;
};

struct ToolSchemaDefinition {
  std::string name;
  std::optional<std::string> backendName;
  std::string description;
  Json parameters = Json::object();

  static ToolSchemaDefinition fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const ToolSchemaDefinition&) const = default;
};

struct ToolConfig {
  std::vector<ToolSchemaDefinition> schemas;
  TextMap aliases;  // canonical tool name -> legacy name, as served (see toolDeprecatedAliases)
  InsertionOrderedMap<std::vector<std::string>> bm25Keywords;  // carried only
  std::vector<std::string> pinnedTools;                        // carried only
  std::vector<std::string> hiddenTools;
  TextMap moduleMap;  // tool name -> prompt module

  static ToolConfig fromJson(const Json& json);
  // The built-in tool definitions as schemas; everything else empty.
  static ToolConfig defaults();
  Json toJson() const;
  bool operator==(const ToolConfig&) const = default;
};

struct AgentConfig {
  std::string version;
  PromptModules promptModules;
  ClassificationConfig classification;
  ModelTiersConfig modelTiers;
  std::vector<ConfirmationRule> confirmationRules;
  ToolConfig tools;

  // Throws TypeError when a top-level member is missing or any member holds a value of the wrong type.
  static AgentConfig fromJson(const Json& json);
  // The configuration that comes with the app (version "baked-in-defaults").
  static AgentConfig defaults();
  Json toJson() const;
  bool operator==(const AgentConfig&) const = default;
};

}  // namespace kestrun::agent
