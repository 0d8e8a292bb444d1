#include "ui/shared/markdown/kestrun_markdown_body.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/markdown/markdown_text_view.h"
#include "ui/shared/markdown/math_formula.h"

namespace kestrun {
namespace {

constexpr int kPieceSpacing = 4;

// A table keeps its content width and scrolls sideways inside a narrower view.
class TableScrollView : public QScrollArea {
 public:
  explicit TableScrollView(MarkdownTextView* table) : table_(table) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(table);
    table->resize(table->sizeHint());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
  }
  QSize sizeHint() const override { return {table_->sizeHint().width(), heightForWidth(table_->sizeHint().width())}; }
  QSize minimumSizeHint() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QSize content = table_->sizeHint();
    return content.height() + (content.width() > width ? horizontalScrollBar()->sizeHint().height() : 0);
  }

 private:
  MarkdownTextView* table_;
};

QLabel* plainText(const QString& text, const TextStyle& style) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, argb(style.color));
  label->setPalette(palette);
  return label;
}

QWidget* formulaPiece(const QString& source, bool display, const MarkdownStyleSheet& sheet) {
  if (auto formula = MathFormula::typeset(source, display, sheet.p))
    return new MathView(std::move(*formula), argb(sheet.p.color), display);
  const QString delimiter = display ? QStringLiteral("$$") : QStringLiteral("$");
  QLabel* fallback = plainText(delimiter + source + delimiter, sheet.p);
  if (display) {
    fallback->setAlignment(Qt::AlignHCenter);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    fallback->setSizePolicy(policy);
  }
  return fallback;
}

}  // namespace

KestrunMarkdownBody::KestrunMarkdownBody(const QString& text, bool keepLineBreaks, const MarkdownStyleSheet& sheet,
                                         QWidget* parent)
    : QWidget(parent), text_(text), keepLineBreaks_(keepLineBreaks), sheet_(sheet) {
  new FlowLayout(this, 0, kPieceSpacing, kPieceSpacing);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  rebuild();
}

void KestrunMarkdownBody::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void KestrunMarkdownBody::setMarkdownStyleSheet(const MarkdownStyleSheet& sheet) {
  sheet_ = sheet;
  shown_.clear();  // every piece is drawn anew
  rebuild();
}

void KestrunMarkdownBody::rebuild() {
  MarkdownSegments segments = splitIntoSegments(text_);
  std::erase_if(segments, [](const MarkdownSegment& s) {
    return s.kind == MarkdownSegmentKind::markdown && s.text.trimmed().isEmpty();  // blank gaps draw nothing
  });
  size_t kept = 0;
  while (kept < shown_.size() && kept < segments.size() && shown_[kept] == segments[kept]) ++kept;
  QLayout* flow = layout();
  while (flow->count() > static_cast<int>(kept)) {
    QLayoutItem* item = flow->takeAt(static_cast<int>(kept));
    delete item->widget();
    delete item;
  }
  MarkdownStyleSheet tableSheet = sheet_;
  tableSheet.tableColumnsIntrinsic = true;
  for (size_t i = kept; i < segments.size(); ++i) {
    const MarkdownSegment& segment = segments[i];
    QWidget* piece = nullptr;
    switch (segment.kind) {
      case MarkdownSegmentKind::markdown: piece = new MarkdownTextView(segment.text, sheet_, keepLineBreaks_); break;
      case MarkdownSegmentKind::inlineMath: piece = formulaPiece(segment.text, false, sheet_); break;
      case MarkdownSegmentKind::blockMath: piece = formulaPiece(segment.text, true, sheet_); break;
      case MarkdownSegmentKind::table:
        piece = new TableScrollView(new MarkdownTextView(segment.text, tableSheet, false));
        break;
    }
    flow->addWidget(piece);
  }
  shown_ = std::move(segments);
  updateGeometry();
}

MarkdownWidgetDisplay::MarkdownWidgetDisplay(const QString& content, QWidget* parent) : QWidget(parent) {
  const QString text = content.isEmpty() ? QStringLiteral("No content") : content;
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  body_ = new KestrunMarkdownBody(text, true, createKestrunMarkdownStyleSheet(appTheme()));
  column->addWidget(body_);
  column->addStretch(1);
  scroll->setWidget(page);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this,
          [this] { body_->setMarkdownStyleSheet(createKestrunMarkdownStyleSheet(appTheme())); });
}

}  // namespace kestrun
