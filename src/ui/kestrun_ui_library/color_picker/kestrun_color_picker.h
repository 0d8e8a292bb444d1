#pragma once
// The app's colour picker: a saturation–value area above a hue strip, an optional opacity strip, and the
// chosen colour's RGB, HSV and HSL values underneath. Every colour dialog of the app shows this one.
#include <QColor>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace kestrun {

class KestrunColorPicker : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool showAlpha = false;  // without it a colour keeps the alpha it came with
    int width = -1;          // < 0: follows the layout
    bool roundedArea = true;
  };
  explicit KestrunColorPicker(uint32_t argb, QWidget* parent = nullptr) : KestrunColorPicker(argb, Options{}, parent) {}
  KestrunColorPicker(uint32_t argb, Options options, QWidget* parent = nullptr);

  uint32_t argb() const { return color_.rgba(); }
  void setArgb(uint32_t argb);  // the owner's colour; no signal
  QString valuesText() const;
  const Options& options() const { return options_; }

  // What a drag in the area, on the hue strip or on the opacity strip does (fractions 0..1).
  void pickSaturationValue(double saturation, double value);
  void pickHue(double hue);
  void pickAlpha(double alpha);

 signals:
  void colorChanged(uint32_t argb);

 private:
  class Area;
  class HueStrip;
  class AlphaStrip;
  void pick(double hue, double saturation, double value, int alpha);
  void refresh();

  Options options_;
  QColor color_;
  double hue_ = 0;
  Area* area_;
  HueStrip* strip_;
  AlphaStrip* alpha_ = nullptr;
  QLabel* values_;
  QWidget* swatch_;
};

}  // namespace kestrun
