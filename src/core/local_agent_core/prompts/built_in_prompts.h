#pragma once
// The built-in prompt module texts. The prompt builder uses them whenever the agent configuration has no
// value for a module; the built-in configuration carries its own copies, some in a shorter second wording.
// The texts are resource files under "prompts/texts/"; each is read once.
#include <string>
#include <vector>

#include "core/common/ordered_map.h"

namespace kestrun::agent {

// `builder`: the prompt builder's own wording. `config`: the wording the built-in configuration carries.
enum class PromptWording { builder, config };

namespace built_in_prompts {

const std::string& core(PromptWording wording);
const std::string& toolCalling();         // both sources
const std::string& toolContextClosing();  // builder only
const std::string& queryRules(PromptWording wording);
const std::string& widgetEmbed();     // both sources
const std::string& entityEmbed();     // builder only
const std::string& attachedWidget();  // builder only
// Keyed "visualization", "training_management", "schedule_management", "analysis"; one bullet line each.
const InsertionOrderedMap<std::string>& intentRules(PromptWording wording);
const std::string& runCodeGuide(PromptWording wording);
const std::string& runCodeTrainingAddOn();  // builder only
const std::string& runCodeTagAddOn();       // builder only
const std::string& planning();              // both sources
// The 27 built-in metric keys (those of the tool-calling text's metric reference).
const std::vector<std::string>& metricKeys();

}  // namespace built_in_prompts
}  // namespace kestrun::agent
