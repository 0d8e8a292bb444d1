#include "ui/kestrun_ui_library/color_picker/kestrun_color_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QPainterPath stripPath(const QRectF& r) {
  QPainterPath path;
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  return path;
}

void drawKnob(QPainter& p, QPointF at) {
  p.setPen(QPen(QColor(0, 0, 0, 90), 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(at, 7, 7);
  p.setPen(QPen(Qt::white, 2));
  p.drawEllipse(at, 7, 7);
}

void drawChecker(QPainter& p, const QRectF& r) {
  const int cell = 6;
  for (int y = 0; y < r.height(); y += cell)
    for (int x = 0; x < r.width(); x += cell)
      p.fillRect(QRectF(r.left() + x, r.top() + y, cell, cell), ((x + y) / cell) % 2 ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
}

}  // namespace

// Saturation to the right, value upwards, for the current hue.
class KestrunColorPicker::Area : public QWidget {
 public:
  explicit Area(KestrunColorPicker* owner) : QWidget(owner), owner_(owner) {
    setMinimumSize(200, 140);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const double radius = owner_->options_.roundedArea ? 6 : 0;
    clip.addRoundedRect(rect(), radius, radius);
    p.setClipPath(clip);
    QLinearGradient sat(0, 0, width(), 0);
    sat.setColorAt(0, Qt::white);
    sat.setColorAt(1, QColor::fromHsvF(static_cast<float>(owner_->hue_), 1, 1));
    p.fillRect(rect(), sat);
    QLinearGradient val(0, 0, 0, height());
    val.setColorAt(0, Qt::transparent);
    val.setColorAt(1, Qt::black);
    p.fillRect(rect(), val);
    const QColor c = owner_->color_.toHsv();
    drawKnob(p, QPointF(c.hsvSaturationF() * width(), (1 - c.valueF()) * height()));
  }
  void mousePressEvent(QMouseEvent* e) override { pickAt(e->position()); }
  void mouseMoveEvent(QMouseEvent* e) override { pickAt(e->position()); }

 private:
  void pickAt(QPointF pos) {
    owner_->pickSaturationValue(std::clamp(pos.x() / std::max(1, width()), 0.0, 1.0),
                                1 - std::clamp(pos.y() / std::max(1, height()), 0.0, 1.0));
  }
  KestrunColorPicker* owner_;
};

class KestrunColorPicker::HueStrip : public QWidget {
 public:
  explicit HueStrip(KestrunColorPicker* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("hueStrip"));
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(std::min(i / 6.0, 0.9999)), 1, 1));
    p.fillPath(stripPath(rect()), g);
    drawKnob(p, QPointF(std::clamp(owner_->hue_ * width(), 7.0, width() - 7.0), height() / 2.0));
  }
  void mousePressEvent(QMouseEvent* e) override { pickAt(e->position().x()); }
  void mouseMoveEvent(QMouseEvent* e) override { pickAt(e->position().x()); }

 private:
  void pickAt(double x) { owner_->pickHue(std::clamp(x / std::max(1, width()), 0.0, 0.9999)); }
  KestrunColorPicker* owner_;
};

class KestrunColorPicker::AlphaStrip : public QWidget {
 public:
  explicit AlphaStrip(KestrunColorPicker* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("alphaStrip"));
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = stripPath(rect());
    p.setClipPath(path);
    drawChecker(p, rect());
    QColor from = owner_->color_, to = owner_->color_;
    from.setAlpha(0);
    to.setAlpha(255);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillPath(path, g);
    p.setClipping(false);
    drawKnob(p, QPointF(std::clamp(static_cast<double>(owner_->color_.alphaF()) * width(), 7.0, width() - 7.0), height() / 2.0));
  }
  void mousePressEvent(QMouseEvent* e) override { pickAt(e->position().x()); }
  void mouseMoveEvent(QMouseEvent* e) override { pickAt(e->position().x()); }

 private:
  void pickAt(double x) { owner_->pickAlpha(std::clamp(x / std::max(1, width()), 0.0, 1.0)); }
  KestrunColorPicker* owner_;
};

KestrunColorPicker::KestrunColorPicker(uint32_t argb, Options options, QWidget* parent)
    : QWidget(parent), options_(options) {
  if (options_.width > 0) setFixedWidth(options_.width);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  area_ = new Area(this);
  strip_ = new HueStrip(this);
  column->addWidget(area_);
  column->addWidget(strip_);
  if (options_.showAlpha) {
    alpha_ = new AlphaStrip(this);
    column->addWidget(alpha_);
  }
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  swatch_ = new QWidget(this);
  swatch_->setFixedSize(28, 28);
  values_ = new QLabel(this);
  values_->setObjectName(QStringLiteral("colorValues"));
  values_->setWordWrap(true);
  row->addWidget(swatch_);
  row->addWidget(values_, 1);
  column->addLayout(row);
  setArgb(argb);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &KestrunColorPicker::refresh);
}

void KestrunColorPicker::setArgb(uint32_t argb) {
  color_ = QColor::fromRgba(argb);
  const double h = color_.toHsv().hsvHueF();
  if (h >= 0) hue_ = h;
  refresh();
}

void KestrunColorPicker::pickSaturationValue(double saturation, double value) {
  pick(hue_, saturation, value, color_.alpha());
}

void KestrunColorPicker::pickHue(double hue) {
  const QColor c = color_.toHsv();
  pick(hue, c.hsvSaturationF(), c.valueF(), color_.alpha());
}

void KestrunColorPicker::pickAlpha(double alpha) {
  if (!options_.showAlpha) return;
  const QColor c = color_.toHsv();
  pick(hue_, c.hsvSaturationF(), c.valueF(), qRound(std::clamp(alpha, 0.0, 1.0) * 255));
}

void KestrunColorPicker::pick(double hue, double saturation, double value, int alpha) {
  hue_ = hue;
  color_ = QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(value)).toRgb();
  color_.setAlpha(alpha);
  refresh();
  emit colorChanged(argb());
}

QString KestrunColorPicker::valuesText() const {
  const QColor hsv = color_.toHsv();
  const QColor hsl = color_.toHsl();
  const auto pct = [](float f) { return QString::number(qRound(f * 100)); };
  QString text = QStringLiteral("RGB %1, %2, %3   HSV %4°, %5%, %6%   HSL %7°, %8%, %9%")
                     .arg(color_.red())
                     .arg(color_.green())
                     .arg(color_.blue())
                     .arg(qRound(hue_ * 360))
                     .arg(pct(hsv.hsvSaturationF()), pct(hsv.valueF()))
                     .arg(qRound(hue_ * 360))
                     .arg(pct(hsl.hslSaturationF()), pct(hsl.lightnessF()));
  if (options_.showAlpha) text += QStringLiteral("   A %1%").arg(pct(static_cast<float>(color_.alphaF())));
  return text;
}

void KestrunColorPicker::refresh() {
  const AppTheme& t = appTheme();
  values_->setText(valuesText());
  values_->setFont(t.text.bodySmall.font());
  values_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(t.scheme.onSurfaceVariant).name()));
  swatch_->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; border: 1px solid %2;")
                             .arg(color_.name(QColor::HexArgb), QColor::fromRgba(t.scheme.outlineVariant).name()));
  area_->update();
  strip_->update();
  if (alpha_) alpha_->update();
}

}  // namespace kestrun
