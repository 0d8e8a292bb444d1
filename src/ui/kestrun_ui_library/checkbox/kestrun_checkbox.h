#pragma once
// The tick box (36 x 36, filled primary when ticked) and the labelled check box whose label toggles too.
#include <QAbstractButton>
#include <functional>

namespace kestrun {

class KestrunDataTickCheckbox : public QAbstractButton {
  Q_OBJECT
 public:
  KestrunDataTickCheckbox(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool value);  // the owner's value; no callback
  QSize sizeHint() const override { return {36, 36}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool value_;
  std::function<void(bool)> onChanged_;
};

class KestrunCheckbox : public QWidget {
  Q_OBJECT
 public:
  KestrunCheckbox(bool value, std::function<void(bool)> onChanged, const QString& label = {}, QWidget* parent = nullptr);
  KestrunDataTickCheckbox* box() const { return box_; }
  QWidget* labelArea() const { return label_; }
  void setValue(bool value) { box_->setValue(value); }

 private:
  KestrunDataTickCheckbox* box_;
  QWidget* label_ = nullptr;
};

}  // namespace kestrun
