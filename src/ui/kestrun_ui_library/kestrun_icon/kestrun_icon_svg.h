#pragma once
// The app's own pictures (bike, shoe, sleep, assistant), each with a light- and a dark-theme drawing,
// and the two loading pictures: the bike in motion (or a pulse for other pictures) and the bouncy spin.
#include <QPixmap>
#include <QWidget>
#include <array>

class QVariantAnimation;
class QSvgRenderer;

namespace kestrun {

enum class KestrunSvgVariant { bike, aiAssistant, sleep, shoe };

QString kestrunSvgAsset(KestrunSvgVariant variant, bool darkTheme);
// Every drawn pixel of the picture in `tint` (source-in), at `size` x `size`.
QPixmap renderSvg(const QString& resource, QSize size, std::optional<QColor> tint = {});

class KestrunIconSvg : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunIconSvg(KestrunSvgVariant variant, QWidget* parent = nullptr);
  KestrunSvgVariant variant() const { return variant_; }
  void setOpacity(double opacity);
  void setTransform(double rotationTurns, double scale);
  QSize sizeHint() const override { return {120, 120}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  KestrunSvgVariant variant_;
  double opacity_ = 1, rotation_ = 0, scale_ = 1;
  // The drawing is rendered once per theme and size; animation frames only repaint it.
  QPixmap picture_;
  bool pictureDark_ = false;
};

// Speed line i (0..3) at cycle value v: opacity and horizontal shift as a fraction of the box width.
struct SpeedLineState {
  double opacity, shift;
};
SpeedLineState speedLineState(int index, double v);

class KestrunBikeMotion : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunBikeMotion(double size = 120, QWidget* parent = nullptr);
  void setCycleValue(double v);
  QColor layerColor() const { return layerColor_; }
  int layerBuilds() const { return layerBuilds_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void ensureLayers();

  double size_;
  double v_ = 0;
  QColor layerColor_;
  int layerBuilds_ = 0;
  QPixmap bike_;
  std::array<QPixmap, 4> lines_;
  QVariantAnimation* controller_;
};

class KestrunIconSvgAnimated : public QWidget {
  Q_OBJECT
 public:
  KestrunIconSvgAnimated(KestrunSvgVariant variant, double size = 120, QWidget* parent = nullptr);
  void setVariant(KestrunSvgVariant variant);
  bool isPulsing() const;

 private:
  void rebuild();
  KestrunSvgVariant variant_;
  double size_;
  QWidget* content_ = nullptr;
  QVariantAnimation* pulse_;
};

class KestrunIconSvgBouncySpinAnimated : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunIconSvgBouncySpinAnimated(KestrunSvgVariant variant = KestrunSvgVariant::bike, QWidget* parent = nullptr);
  void setCycleValue(double t);  // 0..1 of one turn

 private:
  void startCycle();
  KestrunIconSvg* icon_;
  QVariantAnimation* controller_;
};

}  // namespace kestrun
