#pragma once
// Our TeX typesetter for the declared subset (core/markdown/tex): lays a formula out in boxes with the
// KaTeX fonts, in display or text style, on the size and colour of a base text style, and paints it.
#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/kestrun_ui_library/theme/app_theme.h"

class QPainter;

namespace kestrun {

namespace math {
struct Box;
}

class MathFormula {
 public:
  // Nothing when the source is outside the subset or malformed; the caller shows the source instead.
  static std::optional<MathFormula> typeset(const QString& source, bool display, const TextStyle& base);

  double width() const;
  double ascent() const;   // above the baseline
  double descent() const;  // below the baseline
  void paint(QPainter& painter, QPointF baselineLeft, const QColor& color) const;

 private:
  std::shared_ptr<const math::Box> box_;
};

// Makes the KaTeX fonts known to Qt (Debian's fonts-katex); safe to call many times.
void ensureMathFonts();

// A typeset formula as a view. Display formulas take the whole row and centre themselves on it.
class MathView : public QWidget {
 public:
  MathView(MathFormula formula, const QColor& color, bool display, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return display_; }
  int heightForWidth(int) const override { return sizeHint().height(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  MathFormula formula_;
  QColor color_;
  bool display_;
};

}  // namespace kestrun
