#pragma once
// The library's bordered card (2 px border on phone-sized windows, outline-variant while hovered when
// hoverable, primary when highlighted), the tag chip and the tablet width constraint.
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrun {

struct KestrunCardOptions {
  std::optional<double> width;
  bool highlighted = false;
  bool hoverable = false;
  double margin = 0;
  double padding = 0;
};

class KestrunCard : public QWidget {
  Q_OBJECT
 public:
  KestrunCard(QWidget* child, KestrunCardOptions options = {}, QWidget* parent = nullptr);
  bool isHovered() const { return hovered_; }
  QColor borderColor() const;
  double borderWidth() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  KestrunCardOptions o_;
  bool hovered_ = false;
};

class TagChipSquared : public QWidget {
  Q_OBJECT
 public:
  TagChipSquared(const QString& name, const QString& colorHex, double scale = 1, std::function<void()> onRemove = {},
                 QWidget* parent = nullptr);
  QColor chipColor() const { return color_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
};

// On a tablet the child is aligned top centre and at most maxWidth wide; elsewhere it is returned unchanged.
QWidget* kestrunTabletWidthConstraint(QWidget* child, double maxWidth = 500);

}  // namespace kestrun
