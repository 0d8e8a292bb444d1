#include "core/integrations/integration_with_method.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"

namespace kestrun {

Json IntegrationWithMethod::toMap() const {
  Json map = Json::object();
  map["name"] = name;
  map["method"] = std::string(toName(method));
  return map;
}

std::string IntegrationWithMethod::toJson() const { return toMap().dump(); }

std::string IntegrationWithMethod::toString() const {
  return "IntegrationWithMethod(name: " + name + ", method: " + enumToString(method) + ")";
}

}  // namespace kestrun

size_t std::hash<kestrun::IntegrationWithMethod>::operator()(const kestrun::IntegrationWithMethod& i) const noexcept {
  return kestrun::hashCombine(std::hash<std::string>()(i.name), static_cast<size_t>(i.method));
}
