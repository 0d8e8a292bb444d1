#pragma once
// A row of equal segments, one selected; a tap reports its segment, also when it is already selected.
// The chip with a y-axis side selector belongs here too.
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace kestrun {

class KestrunSegmentedControl : public QWidget {
  Q_OBJECT
 public:
  KestrunSegmentedControl(QStringList labels, int selectedIndex, std::function<void(int)> onChanged,
                          QWidget* parent = nullptr);
  void setSelectedIndex(int index);  // the owner's new value; the selection slides over 160 ms
  int selectedIndex() const { return selected_; }
  QRectF segmentRect(int index) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QStringList labels_;
  int selected_;
  double animatedIndex_;
  std::function<void(int)> onChanged_;
  QVariantAnimation* anim_;
};

enum class YAxisSideChoice { left, right };

class KestrunChipWithDropdown : public QWidget {
  Q_OBJECT
 public:
  KestrunChipWithDropdown(const QString& label, bool selected, std::function<void(bool)> onSelected,
                          YAxisSideChoice axisSide, std::function<void(YAxisSideChoice)> onAxisChanged,
                          std::function<QString(YAxisSideChoice)> axisLabel, QWidget* parent = nullptr);
  QWidget* sideSelector() const { return selector_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* selector_ = nullptr;
};

}  // namespace kestrun
