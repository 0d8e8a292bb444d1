#pragma once
// The simple metric tile of the planning page's load-projection card: a label and a value in a tinted,
// rounded box. No badge, no compact or narrow form, no scaling of the value.
#include <QColor>
#include <QWidget>

namespace kestrun {

class LoadProjectionMetricTile : public QWidget {
  Q_OBJECT

 public:
  LoadProjectionMetricTile(QString label, QString value, QColor color, QWidget* parent = nullptr);
  // The given colour mixed 22 % of the way toward the theme's surface.
  QColor tileColor() const;
  QString label() const { return label_; }
  QString value() const { return value_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString label_, value_;
  QColor color_;
};

}  // namespace kestrun
