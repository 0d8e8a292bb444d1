#pragma once
// One markdown piece of a markdown body: GitHub-flavoured markdown drawn through QTextDocument (md4c
// inside Qt) and restyled from the markdown style sheet. It never loads anything: images show their
// alternative text, links are drawn but do nothing, raw HTML stays text.
#include <QTextDocument>
#include <QWidget>

#include "ui/shared/markdown/kestrun_markdown_style_sheet.h"

namespace kestrun {

// A document that refuses every resource: nothing is read from files, the resource system or the network.
class InertTextDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;
  int resourceRequests() const { return resourceRequests_; }

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  int resourceRequests_ = 0;
};

// Single line breaks become hard breaks outside fenced code blocks (markdown joins them otherwise).
QString keepSingleLineBreaks(const QString& markdown);

// Fills the document with the markdown and applies the style sheet.
void buildMarkdownDocument(InertTextDocument& document, const QString& markdown, const MarkdownStyleSheet& sheet,
                           bool keepLineBreaks);

class MarkdownTextView : public QWidget {
 public:
  MarkdownTextView(const QString& markdown, const MarkdownStyleSheet& sheet, bool keepLineBreaks,
                   QWidget* parent = nullptr);

  const InertTextDocument& document() const { return document_; }
  QString plainText() const { return document_.toPlainText(); }
  // The width of the content without wrapping (for tables with content-width columns, their full width).
  double naturalWidth() const { return naturalWidth_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return !sheet_.tableColumnsIntrinsic; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void layOutAt(double width) const;
  void paintDecorations(QPainter& painter) const;

  mutable InertTextDocument document_;
  MarkdownStyleSheet sheet_;
  double naturalWidth_ = 0;
  mutable double laidOutWidth_ = -2;
};

}  // namespace kestrun
