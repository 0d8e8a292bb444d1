#pragma once
// Small painted pieces of the performance widget: a line of coloured text runs after an icon (at most two
// lines, the rest cut with an ellipsis), and the centred no-data message (icon over text).
#include <QColor>
#include <QWidget>
#include <vector>

namespace kestrun {

struct ColoredRun {
  QString text;
  QColor color;
};

QColor performanceSecondaryText();  // onSurfaceVariant, else onSurface
QColor performanceDisabledText();

class IconTextLine : public QWidget {
  Q_OBJECT

 public:
  IconTextLine(char32_t icon, QColor iconColor, std::vector<ColoredRun> runs, double iconSize = 14,
               QWidget* parent = nullptr);
  QString text() const;  // the runs joined
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  double layOut(double width, class QPainter* painter) const;

  char32_t icon_;
  QColor iconColor_;
  std::vector<ColoredRun> runs_;
  double iconSize_;
};

class PerformanceMessage : public QWidget {
  Q_OBJECT

 public:
  PerformanceMessage(char32_t icon, const QString& text, QWidget* parent = nullptr);
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  char32_t icon_;
  QString text_;
};

}  // namespace kestrun
