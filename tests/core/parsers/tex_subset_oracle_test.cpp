// The TeX subset against a committed corpus: our parser accepts the lines tagged "ok" and refuses those
// tagged "outside" (valid TeX beyond the subset) and "bad" (malformed). When node is present, npm KaTeX
// (installed into .deps/katex on first use) must agree with the tags: it renders "ok" and "outside" and
// throws on "bad". Without node or the registry that half is skipped.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <filesystem>
#include <unistd.h>

#include "core/markdown/tex/tex_syntax.h"
#include "support/shell_command.h"

namespace kestrun::tex {
namespace {

namespace fs = std::filesystem;

const fs::path kTexTop = fs::path(KESTRUN_TEST_FIXTURES).parent_path().parent_path();
const fs::path kKatexPrefix = kTexTop / ".deps" / "katex";
const fs::path kKatexModules = kKatexPrefix / "node_modules";
constexpr const char* kKatexVersion = "0.16.22";

struct CorpusLine {
  QString tag;
  QString expression;
};

std::vector<CorpusLine> readCorpus() {
  QFile file(QString::fromStdString((fs::path(KESTRUN_TEST_FIXTURES) / "markdown" / "tex_corpus.txt").string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<CorpusLine> lines;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    lines.push_back({line.left(tab), line.mid(tab + 1)});
  }
  return lines;
}

bool katexAvailable() {
  if (!kestrun::test::runShellCommand("node --version")) return false;
  const fs::path marker = kKatexModules / "katex" / "package.json";
  if (!fs::exists(marker)) {
    fs::create_directories(kKatexPrefix);
    // ctest runs tests in parallel processes: one installs, the others wait on the lock.
    kestrun::test::runShellCommand("flock '" + (kKatexPrefix / ".install.lock").string() + "' sh -c '[ -f " + marker.string() +
             " ] || npm install --silent --no-audit --no-fund --prefix " + kKatexPrefix.string() + " katex@" +
             kKatexVersion + "'");
  }
  return fs::exists(marker);
}

TEST(TexSubsetOracle, ParserFollowsTheCorpusTags) {
  const auto corpus = readCorpus();
  ASSERT_GE(corpus.size(), 200u);
  for (const CorpusLine& line : corpus) {
    const TexParseResult result = parseTex(line.expression);
    if (line.tag == QLatin1String("ok"))
      EXPECT_TRUE(result.ok()) << line.expression.toStdString() << ": " << result.error.toStdString();
    else
      EXPECT_FALSE(result.ok()) << line.tag.toStdString() << ": " << line.expression.toStdString();
  }
}

TEST(TexSubsetOracle, KatexAgreesWithTheTags) {
  if (!katexAvailable()) GTEST_SKIP() << "node or npm katex missing";
  const auto corpus = readCorpus();
  const fs::path input = fs::temp_directory_path() / ("kestrun_tex_corpus_" + std::to_string(::getpid()) + ".txt");
  {
    QFile out(QString::fromStdString(input.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const CorpusLine& line : corpus) out.write((line.tag + QLatin1Char('\t') + line.expression + QLatin1Char('\n')).toUtf8());
  }
  std::string verdicts;
  const fs::path script = kTexTop / "tests" / "core" / "parsers" / "oracle" / "katex_check.mjs";
  ASSERT_TRUE(kestrun::test::runShellCommand("node '" + script.string() + "' '" + kKatexModules.string() + "' < '" + input.string() + "'",
                       &verdicts));
  fs::remove(input);
  const QStringList answers = QString::fromStdString(verdicts).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(answers.size(), static_cast<qsizetype>(corpus.size()));
  for (size_t i = 0; i < corpus.size(); ++i) {
    const bool katexAccepts = answers.at(static_cast<qsizetype>(i)) == QLatin1String("1");
    const bool weAccept = parseTex(corpus[i].expression).ok();
    const std::string expr = corpus[i].expression.toStdString();
    if (corpus[i].tag == QLatin1String("bad")) {
      EXPECT_FALSE(katexAccepts) << "KaTeX accepts a line tagged bad: " << expr;
    } else {
      EXPECT_TRUE(katexAccepts) << "KaTeX refuses: " << expr;
    }
    // what we accept, KaTeX accepts too
    if (weAccept) {
      EXPECT_TRUE(katexAccepts) << expr;
    }
  }
}

TEST(TexSubsetOracle, TreeOfAFormula) {
  const TexParseResult r = parseTex(QStringLiteral("\\sum_{i=1}^{n} \\frac{a}{b}"));
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.formula->size(), 2u);
  const Node& sum = r.formula->at(0);
  EXPECT_EQ(sum.kind, NodeKind::scripts);
  EXPECT_TRUE(sum.hasSub && sum.hasSup);
  EXPECT_EQ(sum.parts[0].at(0).kind, NodeKind::bigOperator);
  EXPECT_EQ(sum.parts[1].size(), 3u);  // i = 1
  EXPECT_EQ(r.formula->at(1).kind, NodeKind::fraction);
  // nesting far beyond any real formula is refused, not recursed into
  EXPECT_FALSE(parseTex(QString(5000, QLatin1Char('{')) + QString(5000, QLatin1Char('}'))).ok());
}

}  // namespace
}  // namespace kestrun::tex
