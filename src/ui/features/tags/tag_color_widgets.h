#pragma once
// The colour dot of a tag kind, and the kind form's colour picker: a saturation–value area above a hue
// strip, without opacity, with the chosen colour's RGB, HSV and HSL values underneath.
#include <QColor>
#include <QWidget>
#include <cstdint>

#include "ui/kestrun_ui_library/color_picker/kestrun_color_picker.h"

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

// The kind form's picker: the kit's colour picker without opacity.
class TagColorPicker : public KestrunColorPicker {
  Q_OBJECT
 public:
  explicit TagColorPicker(uint32_t argb, QWidget* parent = nullptr) : KestrunColorPicker(argb, Options{}, parent) {}
};

}  // namespace kestrun
