#pragma once
// The published FIT SDK for JavaScript as a black-box oracle (see fit_sdk_oracle_test.cpp): installed with npm
// into .deps/fitsdk (ignored) on first use; without node or the registry the tests using it are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/shell_command.h"

namespace kestrun::fit::oracle {

namespace fs = std::filesystem;

inline const fs::path kTop = fs::path(KESTRUN_TEST_FIXTURES).parent_path().parent_path();
inline const fs::path kScripts = kTop / "tests" / "core" / "fit" / "oracle";
inline const fs::path kSdk = kTop / ".deps" / "fitsdk" / "node_modules" / "@garmin" / "fitsdk";
inline constexpr const char* kSdkVersion = "21.217.0";

inline std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

inline bool run(const std::string& command, std::string* output = nullptr) {
  return kestrun::test::runShellCommand(command, output);
}

inline bool sdkAvailable() {
  static const bool available = [] {
    if (!run("node --version")) return false;
    if (!fs::exists(kSdk / "src" / "index.js")) {
      const fs::path prefix = kTop / ".deps" / "fitsdk";
      fs::create_directories(prefix);
      // ctest runs each test as its own process, in parallel: one installs, the others wait on the lock.
      run("flock " + quote(prefix / ".install.lock") + " sh -c '[ -f " + (kSdk / "src" / "index.js").string() +
          " ] || npm install --silent --no-audit --no-fund --prefix " + prefix.string() + " @garmin/fitsdk@" +
          kSdkVersion + "'");
    }
    return fs::exists(kSdk / "src" / "index.js");
  }();
  return available;
}

inline std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// With `presentation`, the SDK also expands sub-fields ("customTargetSpeedLow") and names enumeration
// values ("repeatUntilStepsCmplt"), as a device's reader would show them.
inline nlohmann::json sdkDecode(const fs::path& file, bool presentation = false) {
  std::string out;
  EXPECT_TRUE(run("node " + quote(kScripts / "decode.mjs") + " " + quote(kSdk) + " " + quote(file) +
                      (presentation ? " presentation" : ""),
                  &out));
  return nlohmann::json::parse(out);
}

}  // namespace kestrun::fit::oracle
