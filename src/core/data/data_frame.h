#pragma once
// Per-day holder kept in the service container. Created empty; nothing fills or reads it yet.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun {

struct DataFrame {
  std::map<std::string, Json> dailyActivity;                  // by day "yyyy-MM-dd"
  std::map<std::string, std::vector<Json>> sleeps;
  std::map<std::string, std::vector<Json>> stress;
  std::map<std::string, std::vector<Json>> tags;
  std::map<std::string, std::vector<Json>> trainingSessions;

  static std::shared_ptr<DataFrame> instance();
};

}  // namespace kestrun
