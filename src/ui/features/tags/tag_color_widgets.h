#pragma once
// The colour dot of a tag kind, and the kind form's colour picker: a saturation–value area above a hue
// strip, without opacity, with the chosen colour's RGB, HSV and HSL values underneath.
#include <QColor>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace kestrun {

class TagColorContainer : public QWidget {
  Q_OBJECT
 public:
  // Grey (0xFF9E9E9E) when the text does not parse.
  explicit TagColorContainer(const QString& colorText, int size = 24, QWidget* parent = nullptr);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
};

class TagColorPicker : public QWidget {
  Q_OBJECT
 public:
  explicit TagColorPicker(uint32_t argb, QWidget* parent = nullptr);
  uint32_t argb() const { return color_.rgba(); }
  void setArgb(uint32_t argb);
  QString valuesText() const;

 signals:
  void colorChanged(uint32_t argb);

 private:
  class Area;
  class HueStrip;
  void pick(double hue, double saturation, double value);
  void refresh();

  QColor color_;
  double hue_ = 0;
  Area* area_;
  HueStrip* strip_;
  QLabel* values_;
  QWidget* swatch_;
};

}  // namespace kestrun
