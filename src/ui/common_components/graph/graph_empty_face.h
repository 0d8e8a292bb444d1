#pragma once
// The empty state of the graph views: the bike picture in a square of 40 % of the height (40 … 80 px), the
// text under it (at most 3 lines) and, when given, an outlined button under that; centred.
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace kestrun {

class KestrunIconSvg;
class KestrunText;

class GraphEmptyFace : public QWidget {
  Q_OBJECT
 public:
  GraphEmptyFace(const QString& text, const QString& buttonLabel = {}, std::function<void()> onButton = {},
                 QWidget* parent = nullptr);
  QString text() const;
  QAbstractButton* button() const { return button_; }
  double iconSide() const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  KestrunIconSvg* icon_;
  KestrunText* text_;
  QAbstractButton* button_ = nullptr;
};

}  // namespace kestrun
