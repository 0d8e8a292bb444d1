#pragma once
// A small pill holding a value text that a chart places itself ("Alt 312 m" on an elevation profile):
// black at 70 % with white text on light themes, white at 70 % with black text on dark ones.
#include <QWidget>

namespace kestrun {

class ChartPillValueLabel : public QWidget {
  Q_OBJECT

 public:
  explicit ChartPillValueLabel(QString text, QWidget* parent = nullptr);
  void setText(QString text);
  QString text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace kestrun
