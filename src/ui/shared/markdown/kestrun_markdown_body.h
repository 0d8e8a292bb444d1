#pragma once
// The app's one markdown view: markdown with pipe tables and TeX math. The text is cut into segments;
// markdown and tables are drawn with the markdown style sheet, formulas typeset, and the pieces flow in
// order, wrapping like words. Widgets, chat answers (also while they stream in) and skill descriptions
// show their text through it.
#include <QString>
#include <QWidget>
#include <vector>

#include "core/markdown/markdown_segments.h"

#include "ui/shared/markdown/kestrun_markdown_style_sheet.h"

namespace kestrun {

class KestrunMarkdownBody : public QWidget {
 public:
  KestrunMarkdownBody(const QString& text, bool keepLineBreaks, const MarkdownStyleSheet& sheet,
                      QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  // Builds the pieces again for a new text (a streaming answer calls this on every chunk); pieces whose
  // segments are unchanged from the start of the text are kept.
  void setText(const QString& text);
  void setMarkdownStyleSheet(const MarkdownStyleSheet& sheet);

 private:
  void rebuild();

  QString text_;
  bool keepLineBreaks_;
  MarkdownStyleSheet sheet_;
  MarkdownSegments shown_;  // the segment of each piece in the layout, in order
};

// The markdown view of a dashboard widget: the content, or "No content" when it is empty, with single
// line breaks kept, in the theme in force; it fills the width and starts at the top left.
class MarkdownWidgetDisplay : public QWidget {
 public:
  explicit MarkdownWidgetDisplay(const QString& content, QWidget* parent = nullptr);
  KestrunMarkdownBody* body() const { return body_; }

 private:
  KestrunMarkdownBody* body_;
};

}  // namespace kestrun
