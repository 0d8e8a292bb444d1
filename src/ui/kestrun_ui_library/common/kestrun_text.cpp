#include "ui/kestrun_ui_library/common/kestrun_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

KestrunText::KestrunText(const QString& text, std::function<TextStyle()> style, KestrunTextOptions options, QWidget* parent)
    : QWidget(parent), text_(text), style_(std::move(style)), o_(options) {
  QSizePolicy policy(o_.scaleDownToFit ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(hasHeightForWidth());
  setSizePolicy(policy);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    updateGeometry();
    update();
  });
}

void KestrunText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void KestrunText::setStyleResolver(std::function<TextStyle()> style) {
  style_ = std::move(style);
  updateGeometry();
  update();
}

QFont KestrunText::font() const { return style_().font(); }

QColor KestrunText::color() const { return withOpacity(argb(style_().color), argb(style_().color).alphaF() * o_.opacity); }

QStringList KestrunText::layoutLines(double width) const {
  const QFont f = font();
  const QFontMetricsF fm(f);
  QStringList lines;
  const QStringList paragraphs = text_.split('\n');
  for (qsizetype k = 0; k < paragraphs.size(); ++k) {
    const QString& paragraph = paragraphs[k];
    QTextLayout layout(paragraph, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      if (o_.maxLines > 0 && lines.size() == o_.maxLines - 1) {
        // The last allowed line takes the rest of the text, elided.
        QStringList rest{paragraph.mid(line.textStart())};
        for (qsizetype j = k + 1; j < paragraphs.size(); ++j) rest << paragraphs[j];
        lines << fm.elidedText(rest.join(' '), Qt::ElideRight, width);
        layout.endLayout();
        return lines;
      }
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return lines;
}

QSizeF KestrunText::naturalSize() const {
  const QFontMetricsF fm(font());
  double w = 0;
  int count = 0;
  for (const QString& line : text_.split('\n')) {
    w = std::max(w, fm.horizontalAdvance(line));
    ++count;
  }
  if (o_.maxLines > 0) count = std::min(count, o_.maxLines);
  const TextStyle s = style_();
  const double lineHeight = s.lineHeight > 0 ? s.lineHeight * s.size : fm.height();
  return {std::ceil(w), std::ceil(lineHeight * std::max(1, count))};
}

QStringList KestrunText::shownLines() const {
  if (o_.scaleDownToFit) return text_.split('\n');
  return layoutLines(std::max(1, width()));
}

double KestrunText::fitScale() const {
  if (!o_.scaleDownToFit) return 1;
  const QSizeF n = naturalSize();
  if (n.width() <= 0 || n.height() <= 0) return 1;
  return std::min({1.0, width() / n.width(), height() / n.height()});
}

QSize KestrunText::sizeHint() const {
  const QSizeF n = naturalSize();
  return {static_cast<int>(n.width()), static_cast<int>(n.height())};
}

QSize KestrunText::minimumSizeHint() const {
  if (o_.scaleDownToFit) return {0, 0};
  return {1, sizeHint().height() / std::max(1, o_.maxLines > 0 ? std::min(o_.maxLines, static_cast<int>(text_.count('\n')) + 1) : 1)};
}

int KestrunText::heightForWidth(int width) const {
  const TextStyle s = style_();
  const QFontMetricsF fm(font());
  const double lineHeight = s.lineHeight > 0 ? s.lineHeight * s.size : fm.height();
  return static_cast<int>(std::ceil(lineHeight * std::max<qsizetype>(1, layoutLines(std::max(1, width)).size())));
}

// Layouts do not always pass height-for-width down: a wrapping text asks for the height of its lines at the
// width it got.
void KestrunText::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!hasHeightForWidth()) return;
  const int needed = heightForWidth(width());
  if (needed != minimumHeight()) setMinimumHeight(needed);
}

void KestrunText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(color());
  const TextStyle s = style_();
  const QFontMetricsF fm(font());
  const double lineHeight = s.lineHeight > 0 ? s.lineHeight * s.size : fm.height();
  if (o_.scaleDownToFit) {
    const QSizeF n = naturalSize();
    const double scale = fitScale();
    const QSizeF drawn(n.width() * scale, n.height() * scale);
    double x = 0, y = (height() - drawn.height()) / 2;
    if (o_.alignment & Qt::AlignHCenter) x = (width() - drawn.width()) / 2;
    if (o_.alignment & Qt::AlignRight) x = width() - drawn.width();
    if (o_.alignment & Qt::AlignTop) y = 0;
    if (o_.alignment & Qt::AlignBottom) y = height() - drawn.height();
    p.translate(x, y);
    p.scale(scale, scale);
    const QStringList lines = text_.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      const QRectF r(0, i * lineHeight, n.width(), lineHeight);
      p.drawText(r, static_cast<int>((o_.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), lines[i]);
    }
    return;
  }
  const QStringList lines = layoutLines(std::max(1, width()));
  const double total = lineHeight * lines.size();
  double y = 0;
  if (o_.alignment & Qt::AlignVCenter) y = (height() - total) / 2;
  if (o_.alignment & Qt::AlignBottom) y = height() - total;
  for (const QString& line : lines) {
    p.drawText(QRectF(0, y, width(), lineHeight), static_cast<int>((o_.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
               line);
    y += lineHeight;
  }
}

}  // namespace kestrun
