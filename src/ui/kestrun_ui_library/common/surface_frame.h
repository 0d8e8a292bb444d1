#pragma once
// A painted box: fill, border drawn inside the outline, rounded (or top-only rounded) corners. The base
// of the kit's panels, cards, boxes and sheets; colours may follow the theme through a resolver.
#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QPainterPath;

namespace kestrun {

struct SurfaceStyle {
  QColor fill = Qt::transparent;
  QColor border = Qt::transparent;
  double borderWidth = 0;
  double radius = 0;
  bool topCornersOnly = false;
  double elevation = 0;  // a soft shadow under the box
};

// The theme's surface colour with only the top corners rounded: the look of every bottom sheet.
SurfaceStyle bottomSheetSurfaceStyle(double radius = 16);

// A rounded rectangle, or one with only its top corners rounded (the bottom ones square).
QPainterPath roundedSurfacePath(const QRectF& rect, double radius, bool topCornersOnly);

class SurfaceFrame : public QWidget {
  Q_OBJECT
 public:
  explicit SurfaceFrame(QWidget* parent = nullptr);
  // The style is asked again whenever the theme changes.
  void setStyleResolver(std::function<SurfaceStyle()> resolver);
  void setSurfaceStyle(const SurfaceStyle& style);
  SurfaceStyle surfaceStyle() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::function<SurfaceStyle()> resolver_;
  SurfaceStyle style_;
};

// A one-pixel horizontal rule in the theme's divider colour, or in the colour `color` gives (asked again when
// the theme changes).
SurfaceFrame* kestrunDivider(std::function<QColor()> color = {});

// A label whose font and colour come from a theme text style, refreshed when the theme changes.
struct TextStyle;
class ThemedLabel : public QWidget {
  Q_OBJECT
 public:
  ThemedLabel(const QString& text, std::function<TextStyle()> style, QWidget* parent = nullptr);
  QLabel* label() const { return label_; }
  QString text() const;
  void setText(const QString& text);
  void setAlignment(Qt::Alignment a);
  void setWordWrap(bool wrap);
  void setElide(bool elide) { elide_ = elide; refresh(); }
  void refresh();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QLabel* label_;
  std::function<TextStyle()> style_;
  QString text_;
  bool elide_ = false;
};

}  // namespace kestrun
