#pragma once
// A tool as the agent runtime describes it, and the runtime's view of the app's tool host.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::agent {

struct MCPToolSchema {
  std::string type = "object";
  Json properties = Json::object();  // parameter name -> JSON-Schema fragment
  std::optional<std::vector<std::string>> required;

  // "type", "properties" and, only when set, "required".
  Json toJson() const;
  bool operator==(const MCPToolSchema&) const = default;
};

struct MCPTool {
  std::string name;
  std::string description;
  MCPToolSchema inputSchema;

  Json toJson() const;  // "name", "description", "inputSchema"
  bool operator==(const MCPTool&) const = default;
};

// "{required: a, b, properties: a, b, c}", each part only when it has names; "unknown" without a schema.
std::string describeSchema(const MCPToolSchema* schema);

class LocalAgentToolHost {
 public:
  virtual ~LocalAgentToolHost() = default;
  virtual std::vector<std::string> registeredToolNames() const = 0;
  virtual bool isToolRegistered(const std::string& name) const;
};

}  // namespace kestrun::agent
