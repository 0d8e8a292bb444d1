#pragma once
// Ids of chat messages: "<prefix>_<epoch ms>_<process counter>_<random below 9999>". The counter keeps two ids
// of the same millisecond apart; the random part keeps ids of two app runs apart.
#include <string>
#include <string_view>

namespace kestrun {

struct AgentIdGenerator {
  static std::string generate(std::string_view prefix);
  static std::string userId() { return generate("user"); }
  static std::string assistantId() { return generate("assistant"); }
  static std::string errorId() { return generate("error"); }
};

}  // namespace kestrun
