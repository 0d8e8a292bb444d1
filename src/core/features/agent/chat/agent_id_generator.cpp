#include "core/features/agent/chat/agent_id_generator.h"

#include <atomic>
#include <random>

#include "core/kernel/clock.h"

namespace kestrun {

std::string AgentIdGenerator::generate(std::string_view prefix) {
  static std::atomic<int64_t> counter{0};
  const int64_t micros = clock().now().microsecondsSinceEpoch();
  // Toward minus infinity, as an epoch before 1970 would need.
  const int64_t millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
  std::random_device device;
  std::mt19937 random(device());
  const int number = std::uniform_int_distribution<int>(0, 9998)(random);
  std::string id(prefix);
  id += '_' + std::to_string(millis) + '_' + std::to_string(counter.fetch_add(1)) + '_' + std::to_string(number);
  return id;
}

}  // namespace kestrun
