#include "ui/features/home/dashboard_widget/performance/performance_pieces.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kLineHeight = 16;
constexpr int kMaxLines = 2;

QFont lineFont() { return appTheme().text.labelSmall.font(); }

}  // namespace

QColor performanceSecondaryText() {
  const auto& s = appTheme().scheme;
  return argb(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface);
}

QColor performanceDisabledText() { return withOpacity(argb(appTheme().scheme.onSurface), 0.38); }

IconTextLine::IconTextLine(char32_t icon, QColor iconColor, std::vector<ColoredRun> runs, double iconSize,
                           QWidget* parent)
    : QWidget(parent), icon_(icon), iconColor_(std::move(iconColor)), runs_(std::move(runs)), iconSize_(iconSize) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString IconTextLine::text() const {
  QString all;
  for (const auto& r : runs_) all += r.text;
  return all;
}

int IconTextLine::heightForWidth(int width) const { return static_cast<int>(std::ceil(layOut(width, nullptr))); }

QSize IconTextLine::sizeHint() const { return {240, heightForWidth(width() > 0 ? width() : 240)}; }

void IconTextLine::resizeEvent(QResizeEvent*) { setFixedHeight(heightForWidth(width())); }

void IconTextLine::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(iconFont(iconSize_));
    p.setPen(iconColor_);
    p.drawText(QRectF(0, 0, iconSize_, kLineHeight), Qt::AlignCenter, glyphText(icon_));
    layOut(width(), &p);
  });
}

// Words placed run by run on at most two lines; what does not fit ends the second line with an ellipsis.
double IconTextLine::layOut(double width, QPainter* p) const {
  const QFont font = lineFont();
  const QFontMetricsF fm(font);
  if (p) p->setFont(font);
  const double left = iconSize_ + 4;
  const double available = std::max(1.0, width - left);
  const QString ellipsis = QStringLiteral("…");
  double x = 0;
  int line = 0;
  for (const auto& run : runs_) {
    // Split the run after each space so that spaces stay with the word before them.
    QStringList pieces;
    QString current;
    for (const QChar c : run.text) {
      current += c;
      if (c == ' ') {
        pieces << current;
        current.clear();
      }
    }
    if (!current.isEmpty()) pieces << current;
    for (const auto& piece : pieces) {
      const double w = fm.horizontalAdvance(piece);
      if (x + w > available && x > 0) {
        if (line + 1 >= kMaxLines) {
          if (p) {
            p->setPen(run.color);
            const QString cut = fm.elidedText(piece + ellipsis, Qt::ElideRight, available - x);
            p->drawText(QPointF(left + x, line * kLineHeight + fm.ascent() + (kLineHeight - fm.height()) / 2),
                        cut.isEmpty() ? ellipsis : cut);
          }
          return kMaxLines * kLineHeight;
        }
        ++line;
        x = 0;
        if (piece.trimmed().isEmpty()) continue;
      }
      if (p) {
        p->setPen(run.color);
        const QString shown = w > available ? fm.elidedText(piece, Qt::ElideRight, available) : piece;
        p->drawText(QPointF(left + x, line * kLineHeight + fm.ascent() + (kLineHeight - fm.height()) / 2), shown);
      }
      x += w;
    }
  }
  return (line + 1) * kLineHeight;
}

PerformanceMessage::PerformanceMessage(char32_t icon, const QString& text, QWidget* parent)
    : QWidget(parent), icon_(icon), text_(text) {}

void PerformanceMessage::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = appTheme().text.bodySmall.font();
    const QFontMetricsF fm(font);
    const QRectF textBox = fm.boundingRect(QRectF(0, 0, std::max(1, width() - 16), 1000),
                                           Qt::AlignHCenter | Qt::TextWordWrap, text_);
    const double total = 40 + 8 + textBox.height();
    const double top = (height() - total) / 2;
    p.setFont(iconFont(40));
    p.setPen(performanceDisabledText());
    p.drawText(QRectF(0, top, width(), 40), Qt::AlignCenter, glyphText(icon_));
    p.setFont(font);
    p.drawText(QRectF(8, top + 48, width() - 16, textBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, text_);
  });
}

}  // namespace kestrun
