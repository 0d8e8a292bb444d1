#pragma once
// The stat card's display: one aggregated value, centred, in the large display style with digits that
// roll over when the value changes, and under it, when a count is given, how many values it rests on.
// The value is scaled down to a height limit taken from the card's height (32..96).
#include <QWidget>
#include <optional>

namespace kestrun {

class AnimatedNumericText;
class KestrunText;

class QueryValueWidget : public QWidget {
  Q_OBJECT
 public:
  struct Values {
    std::optional<double> value;
    QString metric;  // formats the value; may be empty
    QString title;   // the widget's title, not drawn
    std::optional<int64_t> valueCount;
    bool useImperialUnits = false;
  };
  explicit QueryValueWidget(Values values, QWidget* parent = nullptr);

  // A new result: the value's digits animate from the old text.
  void setValues(Values values);
  const Values& values() const { return values_; }

  // When the parent gives no height bound the card counts 80 as its available height.
  void setUnboundedHeight(bool unbounded);
  double valueHeightLimit() const;
  QString valueText() const;
  std::optional<QString> captionText() const;
  AnimatedNumericText* valueView() const { return value_; }
  KestrunText* captionView() const { return caption_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void refresh();

  Values values_;
  bool unbounded_ = false;
  AnimatedNumericText* value_;
  KestrunText* caption_;
};

}  // namespace kestrun
