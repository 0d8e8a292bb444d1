#include "core/markdown/markdown_segments.h"

#include <QRegularExpression>
#include <QStringList>

namespace kestrun {
namespace {

const QRegularExpression& tableSeparatorLine() {
  static const QRegularExpression re(QStringLiteral(R"(^\s*\|?[\s:|-]+\|?\s*$)"));
  return re;
}

const QRegularExpression& displayMath() {
  static const QRegularExpression re(QStringLiteral(R"(\$\$([\s\S]*?)\$\$)"));
  return re;
}

// A closing "$" followed by a digit is a price, not the end of a formula ("costs $5 and $10").
const QRegularExpression& inlineMath() {
  static const QRegularExpression re(QStringLiteral(R"(\$(?!\$)([^\n$]+?)\$(?![$\d]))"));
  return re;
}

bool startsFence(const QString& line) {
  qsizetype i = 0;
  while (i < line.size() && line.at(i).isSpace()) ++i;
  return QStringView(line).mid(i).startsWith(QLatin1String("```"));
}

// An odd number of backticks between the start of the line and the match means an open code span.
bool insideCodeSpan(const QString& text, qsizetype matchStart) {
  const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), matchStart - 1) + 1;
  qsizetype ticks = 0;
  for (qsizetype i = lineStart; i < matchStart; ++i)
    if (text.at(i) == QLatin1Char('`')) ++ticks;
  return ticks % 2 == 1;
}

void appendMarkdown(MarkdownSegments& out, const QString& text) {
  if (!text.isEmpty()) out.push_back({MarkdownSegmentKind::markdown, text});
}

}  // namespace

MarkdownSegments splitTables(const QString& text) {
  MarkdownSegments out;
  const QStringList lines = text.split(QLatin1Char('\n'));
  QStringList pending;
  bool inCode = false;
  auto flushPending = [&] {
    if (!pending.isEmpty()) out.push_back({MarkdownSegmentKind::markdown, pending.join(QLatin1Char('\n'))});
    pending.clear();
  };
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (startsFence(line)) inCode = !inCode;
    const bool startsTable = !inCode && line.contains(QLatin1Char('|')) && i + 1 < lines.size() &&
                             lines.at(i + 1).contains(QLatin1Char('-')) && lines.at(i + 1).contains(QLatin1Char('|')) &&
                             tableSeparatorLine().match(lines.at(i + 1)).hasMatch();
    if (!startsTable) {
      pending.append(line);
      continue;
    }
    flushPending();
    qsizetype end = i + 2;
    while (end < lines.size() && lines.at(end).contains(QLatin1Char('|'))) ++end;
    out.push_back({MarkdownSegmentKind::table, lines.mid(i, end - i).join(QLatin1Char('\n'))});
    i = end - 1;
  }
  flushPending();
  return out;
}

MarkdownSegments splitInlineMath(const QString& text) {
  MarkdownSegments out;
  qsizetype last = 0;
  auto it = inlineMath().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (insideCodeSpan(text, m.capturedStart())) continue;
    appendMarkdown(out, text.mid(last, m.capturedStart() - last));
    const QString content = m.captured(1).trimmed();
    if (content.isEmpty()) out.push_back({MarkdownSegmentKind::markdown, m.captured(0)});
    else out.push_back({MarkdownSegmentKind::inlineMath, content});
    last = m.capturedEnd();
  }
  appendMarkdown(out, text.mid(last));
  return out;
}

MarkdownSegments splitMath(const QString& text) {
  MarkdownSegments out;
  auto appendInline = [&out](const QString& part) {
    for (MarkdownSegment& s : splitInlineMath(part)) out.push_back(std::move(s));
  };
  qsizetype last = 0;
  auto it = displayMath().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    appendInline(text.mid(last, m.capturedStart() - last));
    const QString content = m.captured(1).trimmed();
    if (content.isEmpty()) out.push_back({MarkdownSegmentKind::markdown, m.captured(0)});
    else out.push_back({MarkdownSegmentKind::blockMath, content});
    last = m.capturedEnd();
  }
  appendInline(text.mid(last));
  return out;
}

MarkdownSegments splitIntoSegments(const QString& text) {
  MarkdownSegments out;
  for (MarkdownSegment& s : splitTables(text)) {
    if (s.kind != MarkdownSegmentKind::markdown) {
      out.push_back(std::move(s));
      continue;
    }
    for (MarkdownSegment& m : splitMath(s.text)) out.push_back(std::move(m));
  }
  return out;
}

}  // namespace kestrun
