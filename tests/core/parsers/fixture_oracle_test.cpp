// The committed FIT fixtures are exactly what the SDK script writes: when node and the FIT SDK for
// JavaScript (installed into .deps/fitsdk by the codec's oracle test) are present, the script is run
// again into a temporary folder and every file compared byte for byte. Skipped otherwise.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "core/parsers/parser_test_support.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;
using namespace parsers_test;

const fs::path kTop = fs::path(KESTRUN_TEST_FIXTURES).parent_path().parent_path();
const fs::path kSdk = kTop / ".deps" / "fitsdk" / "node_modules" / "@garmin" / "fitsdk";

bool run(const std::string& command) {
  FILE* pipe = popen((command + " >/dev/null 2>&1").c_str(), "r");
  return pipe && pclose(pipe) == 0;
}

TEST(ParserFixtures, SdkScriptWritesTheCommittedFiles) {
  if (!fs::exists(kSdk / "src" / "index.js") || !run("node --version")) GTEST_SKIP() << "node or the FIT SDK missing";
  QTemporaryDir out;
  ASSERT_TRUE(run("node '" + (kTop / "tests" / "core" / "parsers" / "oracle" / "make_parser_fixtures.mjs").string() +
                  "' '" + kSdk.string() + "' '" + out.path().toStdString() + "'"));
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(out.path().toStdString())) {
    const auto name = entry.path().filename().string();
    EXPECT_EQ(readBytes(entry.path()), readBytes(fixture(name))) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 9);
}

}  // namespace
}  // namespace kestrun
