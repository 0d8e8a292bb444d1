#pragma once
// Painted text in a theme text style: wraps to at most `maxLines` lines with an ellipsis at the end of the
// last one, and can scale itself down (never up) to fit the space it gets. The style is asked again when
// the theme changes.
#include <QWidget>
#include <functional>

namespace kestrun {

struct TextStyle;

struct KestrunTextOptions {
  int maxLines = 1;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool scaleDownToFit = false;  // shrink the whole text block to the widget's size instead of eliding
  double opacity = 1;           // of the style's colour
};

class KestrunText : public QWidget {
  Q_OBJECT
 public:
  KestrunText(const QString& text, std::function<TextStyle()> style, KestrunTextOptions options = {},
              QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  void setStyleResolver(std::function<TextStyle()> style);
  // The lines as drawn at the current width (elided when cut).
  QStringList shownLines() const;
  // 1 unless scaled down to fit.
  double fitScale() const;
  QFont font() const;
  QColor color() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return !o_.scaleDownToFit && o_.maxLines != 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QStringList layoutLines(double width) const;
  QSizeF naturalSize() const;

  QString text_;
  std::function<TextStyle()> style_;
  KestrunTextOptions o_;
};

}  // namespace kestrun
