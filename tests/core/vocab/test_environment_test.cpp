// The test-run marker: set by the test programs' shared entry only.
#include "core/common/test_environment.h"

#include <gtest/gtest.h>

#include "support/temp_env.h"

namespace kestrun {
namespace {

TEST(TestEnvironment, TrueOnlyWhileTheTestEntrySetsTheMarker) {
  EXPECT_TRUE(isTestEnvironment());
  for (const auto& value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    test::ScopedEnv unset(kTestEnvironmentVariable, value);
    EXPECT_FALSE(isTestEnvironment());
  }
  EXPECT_TRUE(isTestEnvironment());
}

}  // namespace
}  // namespace kestrun
