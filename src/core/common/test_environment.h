#pragma once
// Whether this process is a test run: the test programs' shared entry sets KESTRUN_TEST_ENVIRONMENT,
// nothing else does. Start-up skips the parts that reach outside the process (deep links, the account
// state of the home page) when it is true.

namespace kestrun {

inline constexpr const char* kTestEnvironmentVariable = "KESTRUN_TEST_ENVIRONMENT";

bool isTestEnvironment();

}  // namespace kestrun
