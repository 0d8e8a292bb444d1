#pragma once
// A single line of text whose changed characters roll over when the text changes: the old character
// slides up and fades while the new one comes in from below (300 ms). Characters are matched from the
// right, so digits of the same place animate together. The text is scaled down (never up) to fit the
// widget and an optional height limit.
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace kestrun {

struct TextStyle;

class AnimatedNumericText : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 300;

  AnimatedNumericText(const QString& text, std::function<TextStyle()> style, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);  // animates when the text differs
  void setMaxTextHeight(double height);
  double maxTextHeight() const { return maxTextHeight_; }

  bool isAnimating() const;
  double progress() const { return progress_; }  // 0 → 1 while animating, 1 at rest
  void setProgress(double t);                    // what each animation tick does
  // The scale the text is drawn at (at most 1).
  double fitScale() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont font() const;
  double advanceOf(QChar c) const;
  QSizeF naturalSize(const QString& text) const;

  QString text_;
  QString previous_;
  std::function<TextStyle()> style_;
  double maxTextHeight_ = 1e9;
  double progress_ = 1;
  QVariantAnimation* animation_;
};

}  // namespace kestrun
