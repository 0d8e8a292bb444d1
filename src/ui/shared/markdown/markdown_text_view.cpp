#include "ui/shared/markdown/markdown_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <cmath>

namespace kestrun {
namespace {

// What a block is, kept on its format for the painter.
enum class BlockRole { paragraph, heading, codeBlock, quote, rule, tableCell, listItem };
constexpr int kRoleProperty = QTextFormat::UserProperty + 1;
constexpr int kStrikeProperty = QTextFormat::UserProperty + 2;
constexpr int kAltTextProperty = QTextFormat::UserProperty + 3;
constexpr double kCodePadding = 10;
// Marks a kept line break in the markdown source; md4c reads it as text and the soft break after it
// as a space, which together become a line separator inside the paragraph.
constexpr char16_t kLineBreakMark = u'\uE000';
constexpr double kQuotePadding = 8;
// Laid out this wide nothing wraps; Qt lays out a finite width faster than an unbounded one (-1).
constexpr double kUnwrappedWidth = 100000;

BlockRole roleOf(const QTextBlock& block) {
  return static_cast<BlockRole>(block.blockFormat().intProperty(kRoleProperty));
}

QString styleKey(const TextStyle& s) {
  return s.family + QLatin1Char('|') + QString::number(s.size) + QLatin1Char('|') + QString::number(s.weight) +
         QLatin1Char('|') + QString::number(s.color, 16) + QLatin1Char('|') + QString::number(s.lineHeight);
}

// Fonts and metrics are resolved once per style: a streaming answer restyles every block on each chunk.
QTextCharFormat charFormatOf(const TextStyle& style) {
  static QHash<QString, QTextCharFormat> cache;
  const QString key = styleKey(style);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  QTextCharFormat f;
  f.setFont(style.font(), QTextCharFormat::FontPropertiesAll);
  f.setForeground(argb(style.color));
  return *cache.insert(key, f);
}

double lineHeightPercent(const TextStyle& style) {
  if (style.lineHeight <= 0) return 100;
  static QHash<QString, double> cache;
  const QString key = styleKey(style);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  const double natural = QFontMetricsF(style.font()).height();
  return *cache.insert(key, natural > 0 ? 100.0 * style.lineHeight * style.size / natural : 100);
}

// "---", "* * *", "===": rules and setext underlines must stay exactly as written.
bool isRuleOrUnderline(const QString& line) {
  static const QRegularExpression re(QStringLiteral(R"(^ {0,3}(?:(?:-[ \t]*){3,}|(?:\*[ \t]*){3,}|(?:_[ \t]*){3,}|=+[ \t]*)$)"));
  return re.match(line).hasMatch();
}

bool isFence(const QString& line) {
  const QString t = line.trimmed();
  return t.startsWith(QLatin1String("```")) || t.startsWith(QLatin1String("~~~"));
}

struct Span {
  int start, length;
  QTextCharFormat format;
};

// Every image becomes its alternative text before the document is ever laid out, so no picture is looked up.
void replaceImages(QTextDocument& doc, const MarkdownStyleSheet& sheet) {
  struct Image {
    int position;
    QString alt;
  };
  std::vector<Image> images;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      for (int i = 0; i < f.length(); ++i)
        images.push_back({f.position() + i, f.charFormat().stringProperty(QTextFormat::ImageAltText)});
    }
  QTextCursor c(&doc);
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    c.setPosition(it->position);
    c.setPosition(it->position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat alt = charFormatOf(sheet.img);
    alt.setProperty(kAltTextProperty, true);
    c.insertText(it->alt, alt);
  }
}

void styleTables(QTextDocument& doc, const MarkdownStyleSheet& sheet) {
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat f = table->format();
    f.setBorder(sheet.tableBorderWidth);
    f.setBorderBrush(sheet.tableBorder);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(6);
    f.setMargin(0);
    f.clearColumnWidthConstraints();
    if (sheet.tableColumnsIntrinsic) f.clearProperty(QTextFormat::FrameWidth);
    else f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table->setFormat(f);
  }
}

}  // namespace

QVariant InertTextDocument::loadResource(int, const QUrl&) {
  ++resourceRequests_;
  return {};
}

QString keepSingleLineBreaks(const QString& markdown) {
  const QStringList lines = markdown.split(QLatin1Char('\n'));
  QString out;
  out.reserve(markdown.size() + lines.size());
  bool inFence = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    const bool fence = isFence(line);
    if (fence) inFence = !inFence;
    out += line;
    if (i + 1 == lines.size()) break;
    const QString& nextLine = lines.at(i + 1);
    const bool joinable = !fence && !inFence && !line.trimmed().isEmpty() && !nextLine.trimmed().isEmpty() &&
                          !isRuleOrUnderline(line) &&
                          !isFence(nextLine) && !line.endsWith(QLatin1String("  ")) && !line.endsWith(QLatin1Char('\\'));
    if (joinable) out += QChar(kLineBreakMark);
    out += QLatin1Char('\n');
  }
  return out;
}

namespace {

// A mark followed by the soft break's space becomes a line separator; a mark that ended its block (the
// next line started a list, a heading, a quote…) just goes.
void applyLineBreakMarks(QTextDocument& doc) {
  const QString raw = doc.toRawText();
  QTextCursor c(&doc);
  for (qsizetype i = raw.lastIndexOf(QChar(kLineBreakMark)); i >= 0;
       i = i > 0 ? raw.lastIndexOf(QChar(kLineBreakMark), i - 1) : -1) {
    const bool joined = i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char(' ');
    c.setPosition(static_cast<int>(i));
    c.setPosition(static_cast<int>(i + (joined ? 2 : 1)), QTextCursor::KeepAnchor);
    if (joined) c.insertText(QString(QChar::LineSeparator));
    else c.removeSelectedText();
  }
}

}  // namespace

void buildMarkdownDocument(InertTextDocument& doc, const QString& markdown, const MarkdownStyleSheet& sheet,
                           bool keepLineBreaks) {
  doc.setUndoRedoEnabled(false);
  doc.setDocumentMargin(0);
  doc.setIndentWidth(18);
  doc.setDefaultFont(sheet.p.font());
  doc.setMarkdown(keepLineBreaks ? keepSingleLineBreaks(markdown) : markdown,
                  QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
  if (keepLineBreaks) applyLineBreakMarks(doc);
  replaceImages(doc, sheet);
  styleTables(doc, sheet);

  // The table row of every block inside a table, found once rather than asked block by block.
  QHash<int, int> tableRowOfBlock;
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if (auto* table = qobject_cast<QTextTable*>(frame))
      for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
          const QTextTableCell cell = table->cellAt(r, c);
          for (auto it = cell.begin(); !it.atEnd(); ++it) tableRowOfBlock.insert(it.currentBlock().blockNumber(), r);
        }

  std::vector<Span> spans;
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();  // one change notice for the whole restyling
  const double paragraphGap = std::round(sheet.p.size * 0.6);
  QTextBlock previous;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    const int quoteLevel = bf.intProperty(QTextFormat::BlockQuoteLevel);
    const bool code = bf.hasProperty(QTextFormat::BlockCodeLanguage) || bf.hasProperty(QTextFormat::BlockCodeFence);
    cursor.setPosition(b.position());
    const auto tableRow = tableRowOfBlock.constFind(b.blockNumber());

    BlockRole role = BlockRole::paragraph;
    TextStyle style = sheet.p;
    if (tableRow != tableRowOfBlock.constEnd()) {
      role = BlockRole::tableCell;
      style = *tableRow == 0 ? sheet.tableHead : sheet.tableBody;
    } else if (bf.headingLevel() > 0) {
      role = BlockRole::heading;
      style = sheet.h[std::clamp(bf.headingLevel(), 1, 6) - 1];
    } else if (code) {
      role = BlockRole::codeBlock;
      style = sheet.code;
    } else if (bf.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
      role = BlockRole::rule;
      bf.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    } else if (quoteLevel > 0) {
      role = BlockRole::quote;
      style = sheet.blockquote;
    } else if (b.textList()) {
      role = BlockRole::listItem;
    }
    bf.setProperty(kRoleProperty, static_cast<int>(role));
    bf.setAlignment(Qt::AlignLeading | Qt::AlignAbsolute);
    bf.setLineHeight(lineHeightPercent(style), QTextBlockFormat::ProportionalHeight);

    // Spacing: paragraphs and lists apart, code and quotes padded inside their boxes.
    const QTextBlock next = b.next();
    const bool lastBlock = !next.isValid();
    const bool nextSameCode = next.isValid() && code &&
                              (next.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage) ||
                               next.blockFormat().hasProperty(QTextFormat::BlockCodeFence));
    const bool previousSameCode = previous.isValid() && code &&
                                  previous.blockFormat().intProperty(kRoleProperty) == int(BlockRole::codeBlock);
    const bool nextSameQuote = next.isValid() && quoteLevel > 0 && next.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0;
    const bool previousSameQuote = previous.isValid() && quoteLevel > 0 &&
                                   previous.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0;
    double top = 0, bottom = lastBlock ? 0 : paragraphGap;
    switch (role) {
      case BlockRole::heading:
        top = previous.isValid() ? std::round(style.size * 0.4) : 0;
        bottom = lastBlock ? 0 : std::round(style.size * 0.3);
        break;
      case BlockRole::listItem:
        bottom = lastBlock ? 0 : (next.textList() ? 2 : paragraphGap);
        break;
      case BlockRole::codeBlock:
        top = previousSameCode ? 0 : kCodePadding;
        bottom = nextSameCode ? 0 : kCodePadding + (lastBlock ? 0 : paragraphGap);
        bf.setLeftMargin(bf.leftMargin() + kCodePadding);
        bf.setRightMargin(kCodePadding);
        break;
      case BlockRole::quote:
        top = previousSameQuote ? 0 : kQuotePadding;
        bottom = nextSameQuote ? 0 : kQuotePadding + (lastBlock ? 0 : paragraphGap);
        bf.setLeftMargin(quoteLevel * 12 + sheet.blockquoteBarWidth);
        bf.setRightMargin(kQuotePadding);
        break;
      case BlockRole::tableCell:
        top = bottom = 0;
        break;
      case BlockRole::paragraph:
      case BlockRole::rule: break;
    }
    bf.setTopMargin(top);
    bf.setBottomMargin(bottom);
    cursor.setBlockFormat(bf);
    QTextCharFormat blockChars = charFormatOf(b.textList() && b.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker
                                                  ? sheet.checkbox
                                                  : (role == BlockRole::listItem ? sheet.listBullet : style));
    cursor.setBlockCharFormat(blockChars);

    // Spans keep their emphasis, strength, strike-through, code and link marks on the block's style.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat old = f.charFormat();
      if (old.boolProperty(kAltTextProperty)) continue;
      const bool isLink = old.isAnchor() || !old.anchorHref().isEmpty();
      const bool isInlineCode = role != BlockRole::codeBlock && old.fontFixedPitch();
      TextStyle s = style;
      if (isLink) s = sheet.a;
      else if (isInlineCode) s = sheet.code;
      const bool strong = role != BlockRole::heading && role != BlockRole::tableCell && !isInlineCode &&
                          old.fontWeight() >= QFont::DemiBold && role != BlockRole::codeBlock;
      if (strong) s.weight = sheet.strong.weight;
      QTextCharFormat nf = charFormatOf(s);
      if (old.fontItalic() || role == BlockRole::quote) nf.setFontItalic(true);
      if (old.fontStrikeOut()) nf.setProperty(kStrikeProperty, true);
      if (isLink) {
        nf.setFontUnderline(true);
        nf.setUnderlineColor(argb(sheet.a.color));
        nf.setAnchor(true);
        nf.setAnchorHref(old.anchorHref());
      }
      if (isInlineCode) nf.setBackground(sheet.codeBackground);
      spans.push_back({f.position(), f.length(), nf});
    }
    previous = b;
  }
  for (const Span& s : spans) {
    cursor.setPosition(s.start);
    cursor.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(s.format);
  }
  cursor.endEditBlock();
}

MarkdownTextView::MarkdownTextView(const QString& markdown, const MarkdownStyleSheet& sheet, bool keepLineBreaks,
                                   QWidget* parent)
    : QWidget(parent), sheet_(sheet) {
  buildMarkdownDocument(document_, markdown, sheet, keepLineBreaks);
  document_.setTextWidth(kUnwrappedWidth);
  naturalWidth_ = std::ceil(document_.idealWidth());
  laidOutWidth_ = kUnwrappedWidth;
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(hasHeightForWidth());
  setSizePolicy(policy);
  setAttribute(Qt::WA_TranslucentBackground);
}

void MarkdownTextView::layOutAt(double width) const {
  // Content narrower than the width needs no wrapping: the unbounded layout already is the one to show.
  if (sheet_.tableColumnsIntrinsic || width >= naturalWidth_) width = kUnwrappedWidth;
  if (width == laidOutWidth_) return;
  document_.setTextWidth(width);
  laidOutWidth_ = width;
}

QSize MarkdownTextView::sizeHint() const {
  if (sheet_.tableColumnsIntrinsic) {
    layOutAt(kUnwrappedWidth);
    return {static_cast<int>(naturalWidth_) + 1, static_cast<int>(std::ceil(document_.size().height())) + 1};
  }
  const int w = static_cast<int>(naturalWidth_) + 1;
  return {w, heightForWidth(w)};
}

int MarkdownTextView::heightForWidth(int width) const {
  layOutAt(width);
  return static_cast<int>(std::ceil(document_.size().height()));
}

void MarkdownTextView::resizeEvent(QResizeEvent*) { layOutAt(width()); }

void MarkdownTextView::paintEvent(QPaintEvent*) {
  layOutAt(width());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintDecorations(painter);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, argb(sheet_.p.color));
  context.palette.setColor(QPalette::WindowText, argb(sheet_.p.color));
  document_.documentLayout()->draw(&painter, context);
}

// Boxes behind code blocks and quotes, rules, and strike-through lines in their own muted colour.
void MarkdownTextView::paintDecorations(QPainter& painter) const {
  auto blockRect = [](const QTextBlock& b) {
    const QTextLayout* layout = b.layout();
    QRectF r;
    for (int i = 0; i < layout->lineCount(); ++i) r |= layout->lineAt(i).rect();
    if (r.isNull()) r = QRectF(0, 0, 1, QFontMetricsF(b.charFormat().font()).height());
    return r.translated(layout->position());
  };
  const double right = width();
  for (QTextBlock b = document_.begin(); b.isValid(); b = b.next()) {
    const BlockRole role = roleOf(b);
    if (role == BlockRole::codeBlock || role == BlockRole::quote) {
      QRectF box = blockRect(b);
      const double left = box.left();
      QTextBlock last = b;
      for (QTextBlock n = b.next(); n.isValid() && roleOf(n) == role; n = n.next()) {
        box |= blockRect(n);
        last = n;
      }
      if (role == BlockRole::codeBlock) {
        const QRectF r(left - kCodePadding, box.top() - kCodePadding, right - left + kCodePadding,
                       box.height() + 2 * kCodePadding);
        painter.setPen(QPen(sheet_.codeBlockBorder, 1));
        painter.setBrush(sheet_.codeBlockBackground);
        painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), sheet_.codeBlockRadius, sheet_.codeBlockRadius);
      } else {
        const double indent = left - 12 - sheet_.blockquoteBarWidth;
        const QRectF r(indent, box.top() - kQuotePadding, right - indent, box.height() + 2 * kQuotePadding);
        painter.fillRect(r, sheet_.blockquoteBackground);
        painter.fillRect(QRectF(r.left(), r.top(), sheet_.blockquoteBarWidth, r.height()), sheet_.blockquoteBar);
      }
      b = last;
      continue;
    }
    if (role == BlockRole::rule) {
      const QRectF r = blockRect(b);
      painter.setPen(QPen(sheet_.horizontalRule, sheet_.horizontalRuleWidth));
      const double y = r.center().y();
      painter.drawLine(QPointF(0, y), QPointF(right, y));
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().boolProperty(kStrikeProperty)) continue;
      const QTextLayout* layout = b.layout();
      const QFontMetricsF metrics(f.charFormat().font());
      const int from = f.position() - b.position(), to = from + f.length();
      painter.setPen(QPen(sheet_.delDecoration, std::max(1.0, metrics.lineWidth())));
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int a = std::max(from, line.textStart()), z = std::min(to, line.textStart() + line.textLength());
        if (a >= z) continue;
        const double y = layout->position().y() + line.y() + line.ascent() - metrics.strikeOutPos();
        painter.drawLine(QPointF(layout->position().x() + line.cursorToX(a), y),
                         QPointF(layout->position().x() + line.cursorToX(z), y));
      }
    }
  }
}

}  // namespace kestrun
