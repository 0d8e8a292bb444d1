#pragma once
// Canonical and legacy tool names, the names hidden from models, and the rule that decides whether a name
// may be offered to a model. Read afresh from the installed agent configuration on every use.
//
// Served aliases become tool names in the host and global names in the code sandbox and custom scripts, so
// an entry is used only when both of its names are identifiers ([A-Za-z_][A-Za-z0-9_]*); other entries are
// skipped with a warning, and when none is left the built-in map applies.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/ordered_map.h"

namespace kestrun::agent {

using ToolAliasMap = InsertionOrderedMap<std::string>;  // canonical name -> legacy name

const ToolAliasMap& builtInToolAliases();
const std::set<std::string>& builtInHiddenTools();

// Letters, digits and underscores, not starting with a digit.
bool isToolIdentifier(std::string_view name);

// The configuration's usable aliases when it has any, else the built-in map.
ToolAliasMap toolDeprecatedAliases();
// A canonical name stays; a legacy name gives its canonical one (first in map order); others are unchanged.
std::string toCanonicalToolName(const std::string& name);
// The name, then its legacy name when the alias map has one.
std::vector<std::string> wrapperNamesFor(const std::string& name);
std::set<std::string> deprecatedToolNames();
// The configuration's hidden tools when it lists any, else the built-in set.
std::set<std::string> hiddenFromModelTools();
bool isModelFacingTool(const std::string& name);

// The names models are never offered (hidden and legacy), taken once for a whole filtering pass.
class ModelFacingFilter {
 public:
  ModelFacingFilter();
  bool allows(const std::string& name) const { return excluded_.count(name) == 0; }

 private:
  std::set<std::string> excluded_;
};

// The items, in order, whose name is model-facing.
template <class Item, class NameOf>
std::vector<Item> filterModelFacingTools(const std::vector<Item>& items, NameOf nameOf) {
  const ModelFacingFilter filter;
  std::vector<Item> out;
  for (const auto& item : items)
    if (filter.allows(nameOf(item))) out.push_back(item);
  return out;
}

}  // namespace kestrun::agent
