#pragma once
// A markdown text cut into the pieces its view draws differently: plain markdown, pipe tables, display
// math between "$$" pairs and inline math between single "$" signs, in text order.
#include <QString>
#include <vector>

namespace kestrun {

enum class MarkdownSegmentKind { markdown, table, blockMath, inlineMath };

struct MarkdownSegment {
  MarkdownSegmentKind kind;
  QString text;  // markdown text; table lines joined with "\n"; trimmed formula source
  bool operator==(const MarkdownSegment&) const = default;
};

using MarkdownSegments = std::vector<MarkdownSegment>;

// Tables first; each markdown piece between tables is then cut for math.
MarkdownSegments splitIntoSegments(const QString& text);
// Markdown and table segments. Lines inside "```" fences never start a table.
MarkdownSegments splitTables(const QString& text);
// Markdown, display-math and inline-math segments of one markdown text.
MarkdownSegments splitMath(const QString& text);
// Markdown and inline-math segments; a "$" inside an inline code span or followed by a digit does not
// close a formula, so "costs $5 and $10" stays text.
MarkdownSegments splitInlineMath(const QString& text);

}  // namespace kestrun
