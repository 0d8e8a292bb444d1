// Every fuzz entry point over its committed seeds (tools/fuzz/seeds) and the test fixtures: CI builds
// and runs each entry point on every change, so none can rot, and a reproducer once committed stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/parsers/parser_test_support.h"
#include "fuzz/fuzz_entry_point.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> seedsOf(const fuzz::EntryPointInfo& entry) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(KESTRUN_FUZZ_SEEDS) / entry.corpus))
    if (e.is_regular_file()) files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(fs::path(KESTRUN_TEST_FIXTURES) / "parsers"))
    if (e.path().extension() == "." + entry.corpus) files.push_back(e.path());
  // A fixture folder named like the corpus (the script fixtures) seeds it too.
  if (const fs::path own = fs::path(KESTRUN_TEST_FIXTURES) / entry.corpus; fs::is_directory(own))
    for (const auto& e : fs::directory_iterator(own))
      if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> entryPointNames() {
  std::vector<std::string> names;
  for (const auto& entry : fuzz::entryPoints()) names.push_back(entry.name);
  return names;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EverySeedEndsInAWholeResultOrADocumentedError) {
  const fuzz::EntryPointInfo* entry = fuzz::findEntryPoint(GetParam());
  ASSERT_NE(entry, nullptr);
  const auto seeds = seedsOf(*entry);
  ASSERT_GE(seeds.size(), 5u) << "too few seeds for " << entry->name;
  std::vector<std::string> findings;
  testing::internal::CaptureStdout();  // the activity parser's data warnings
  for (const fs::path& seed : seeds) {
    const parsers_test::Bytes bytes = parsers_test::readBytes(seed);
    try {
      entry->run(bytes);
    } catch (const std::exception& e) {
      findings.push_back(seed.filename().string() + ": " + e.what());
    }
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(findings, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, FuzzReplay, ::testing::ValuesIn(entryPointNames()),
                         [](const auto& info) { return info.param; });

TEST(FuzzReplayEntryPoints, CoverTheDecoderEveryFileParserAndTheScriptLanguage) {
  EXPECT_EQ(entryPointNames(), (std::vector<std::string>{"fit_activity", "fit_decode", "script_parse", "script_run", "tcx",
                                                         "wellness_fit"}));
}

}  // namespace
}  // namespace kestrun
