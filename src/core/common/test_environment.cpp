#include "core/common/test_environment.h"

#include <cstdlib>

namespace kestrun {

bool isTestEnvironment() {
  const char* value = std::getenv(kTestEnvironmentVariable);
  return value != nullptr && *value != '\0';
}

}  // namespace kestrun
