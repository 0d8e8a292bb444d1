#pragma once
// Small labels of data: the chip naming a data source, a rounded outlined tag of text, and the square
// icon button of the session map's zoom controls.
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrun {

// The integration's display name (or the given label), upper-cased, on the primary-container colour.
class IntegrationChip : public QWidget {
  Q_OBJECT
 public:
  IntegrationChip(const QString& integration, std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
};

// Text in a 1-pixel outline of `color`, fully rounded; reacts to no input.
class OutlinedText : public QWidget {
  Q_OBJECT
 public:
  OutlinedText(const QString& text, QColor color, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  QColor color_;
};

// A 32 × 32 square with an 18-pixel icon in white at 90 %; a tap shows a ripple clipped to the corner
// radius and calls `onTap`.
class MapZoomButton : public QWidget {
  Q_OBJECT
 public:
  MapZoomButton(char32_t icon, std::function<void()> onTap, double borderRadius = 0, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  char32_t icon_;
  std::function<void()> onTap_;
  double radius_;
  double ripple_ = 0;  // 0..1 while the ink spreads
  QPointF press_;
  class QVariantAnimation* ink_;
};

}  // namespace kestrun
