// Cutting a markdown text into markdown, table, display-math and inline-math segments.
#include <gtest/gtest.h>

#include "core/markdown/markdown_segments.h"

namespace kestrun {
namespace {

using K = MarkdownSegmentKind;

std::string describe(const MarkdownSegments& segments) {
  std::string out;
  for (const MarkdownSegment& s : segments) {
    const char* kind = s.kind == K::markdown ? "md" : s.kind == K::table ? "table" : s.kind == K::blockMath ? "block" : "inline";
    out += std::string(kind) + "[" + s.text.toStdString() + "] ";
  }
  return out;
}

TEST(MarkdownSegments, EdgeCases) {
  const struct {
    const char* name;
    QString text;
    MarkdownSegments expected;
  } cases[] = {
      {"table then blank line ends it",
       "a | b\n---|---\n1 | 2\n\nafter",
       {{K::table, "a | b\n---|---\n1 | 2"}, {K::markdown, "\nafter"}}},
      {"aligned separator starts a table",
       "x | y\n| :--- | ---: |\n| 1 | 2 |",
       {{K::table, "x | y\n| :--- | ---: |\n| 1 | 2 |"}}},
      {"second line without a dash is no table", "x | y\n| a | b |", {{K::markdown, "x | y\n| a | b |"}}},
      {"text before a table stays markdown",
       "Intro\na | b\n-|-\nc | d",
       {{K::markdown, "Intro"}, {K::table, "a | b\n-|-\nc | d"}}},
      {"no table inside a fence",
       "```\na | b\n---|---\n```",
       {{K::markdown, "```\na | b\n---|---\n```"}}},
      {"fence opened with leading spaces",
       "   ```\na | b\n---|---\n   ```\nc | d\n--|--",
       {{K::markdown, "   ```\na | b\n---|---\n   ```"}, {K::table, "c | d\n--|--"}}},
      {"inline math in a sentence",
       "Energy $E=mc^2$ here",
       {{K::markdown, "Energy "}, {K::inlineMath, "E=mc^2"}, {K::markdown, " here"}}},
      {"one backtick before: inside a code span", "`code $x$", {{K::markdown, "`code $x$"}}},
      {"two backticks before: after a closed code span",
       "`a` and $x$",
       {{K::markdown, "`a` and "}, {K::inlineMath, "x"}}},
      {"code span guard counts only the match's own line",
       "`\n$x$",
       {{K::markdown, "`\n"}, {K::inlineMath, "x"}}},
      {"display math over three lines", "$$\n\\sum_i x_i\n$$", {{K::blockMath, "\\sum_i x_i"}}},
      {"empty display math stays literal", "$$ $$", {{K::markdown, "$$ $$"}}},
      {"$$$$ stays literal", "$$$$", {{K::markdown, "$$$$"}}},
      {"$a$$b$: only b is math", "$a$$b$", {{K::markdown, "$a$"}, {K::inlineMath, "b"}}},
      {"display math between text",
       "Sum:\n$$a+b$$\nso $c$.",
       {{K::markdown, "Sum:\n"}, {K::blockMath, "a+b"}, {K::markdown, "\nso "}, {K::inlineMath, "c"}, {K::markdown, "."}}},
      {"display math is found inside inline code too", "`$$x$$`", {{K::markdown, "`"}, {K::blockMath, "x"}, {K::markdown, "`"}}},
      {"inline content is trimmed", "$ x + 1 $", {{K::inlineMath, "x + 1"}}},
      {"blank inline content stays text", "a $ $ b", {{K::markdown, "a "}, {K::markdown, "$ $"}, {K::markdown, " b"}}},
      {"a lone dollar is text", "only $5", {{K::markdown, "only $5"}}},
      {"unpaired display delimiter is text", "$$ x", {{K::markdown, "$$ x"}}},
      {"no math across a line break", "$a\nb$", {{K::markdown, "$a\nb$"}}},
      {"two prices stay text", "costs $5 and $10", {{K::markdown, "costs $5 and $10"}}},
      {"a price after a formula", "$x$ costs $5", {{K::inlineMath, "x"}, {K::markdown, " costs $5"}}},
      {"math in a table stays in the table", "a | $x$\n-|-\n1 | 2", {{K::table, "a | $x$\n-|-\n1 | 2"}}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkdownSegments got = splitIntoSegments(c.text);
    EXPECT_EQ(got, c.expected) << describe(got);
  }
}

TEST(MarkdownSegments, EachSplitOnItsOwn) {
  // Tables pass math through untouched; the math split ignores tables; the inline split ignores "$$".
  EXPECT_EQ(splitTables("$x$\na|b\n-|-"), (MarkdownSegments{{K::markdown, "$x$"}, {K::table, "a|b\n-|-"}}));
  EXPECT_EQ(splitMath("a|b\n-|-\n$$y$$"), (MarkdownSegments{{K::markdown, "a|b\n-|-\n"}, {K::blockMath, "y"}}));
  EXPECT_EQ(splitInlineMath("x $y$"), (MarkdownSegments{{K::markdown, "x "}, {K::inlineMath, "y"}}));
  EXPECT_TRUE(splitInlineMath("").empty());
}

}  // namespace
}  // namespace kestrun
