#pragma once
// Line-icon glyphs by code point (the icon font's own code points) and widgets that draw one.
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <optional>

namespace kestrun {

namespace glyph {
inline constexpr char32_t close = 0xE1B2;
inline constexpr char32_t check = 0xE06C;
inline constexpr char32_t chevronDown = 0xE06D;
inline constexpr char32_t chevronUp = 0xE070;
inline constexpr char32_t chevronRight = 0xE06F;
inline constexpr char32_t more = 0xE0B7;
inline constexpr char32_t calendar = 0xE063;
inline constexpr char32_t activity = 0xE038;
inline constexpr char32_t bed = 0xE2C1;
inline constexpr char32_t tag = 0xE17F;
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t copy = 0xE09E;
inline constexpr char32_t folderOpen = 0xE247;
inline constexpr char32_t externalLink = 0xE0B9;
inline constexpr char32_t info = 0xE0F9;
inline constexpr char32_t circleCheck = 0xE226;
inline constexpr char32_t warning = 0xE193;
inline constexpr char32_t circleAlert = 0xE077;
inline constexpr char32_t download = 0xE0B2;
inline constexpr char32_t user = 0xE19F;
inline constexpr char32_t blocks = 0xE4FA;
inline constexpr char32_t settings = 0xE154;
inline constexpr char32_t flag = 0xE0D1;
inline constexpr char32_t pencil = 0xE1F9;
inline constexpr char32_t save = 0xE14D;
inline constexpr char32_t calculator = 0xE1BC;
inline constexpr char32_t arrowLeft = 0xE048;
inline constexpr char32_t gripHorizontal = 0xE0EA;
inline constexpr char32_t layoutGrid = 0xE0FF;
inline constexpr char32_t minus = 0xE11C;
inline constexpr char32_t moveDiagonal = 0xE1C5;  // the resize grip
inline constexpr char32_t paperclip = 0xE12D;
inline constexpr char32_t arrowUp = 0xE04A;
inline constexpr char32_t search = 0xE151;
inline constexpr char32_t databaseZap = 0xE50B;
inline constexpr char32_t circle = 0xE076;
inline constexpr char32_t arrowDown = 0xE042;
inline constexpr char32_t trash = 0xE18D;
inline constexpr char32_t palette = 0xE1DD;
inline constexpr char32_t filter = 0xE0DC;
inline constexpr char32_t filterPlus = 0xE0DD;
}  // namespace glyph

QFont iconFont(double size);
QString glyphText(char32_t codePoint);
QPixmap glyphPixmap(char32_t codePoint, double size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon glyphIcon(char32_t codePoint, double size, const QColor& color);

// A glyph drawn at a size in a colour; the colour follows the theme's icon colour when none is set.
class GlyphLabel : public QWidget {
  Q_OBJECT
 public:
  explicit GlyphLabel(char32_t codePoint, double size = 16, std::optional<QColor> color = {}, QWidget* parent = nullptr);
  void setGlyph(char32_t codePoint);
  void setColor(std::optional<QColor> color);
  void setGlyphSize(double size);
  void setRotation(double radians);
  char32_t glyph() const { return glyph_; }
  QColor effectiveColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  char32_t glyph_;
  double size_;
  std::optional<QColor> color_;
  double rotation_ = 0;
};

}  // namespace kestrun
