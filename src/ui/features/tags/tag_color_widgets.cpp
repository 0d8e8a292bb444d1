#include "ui/features/tags/tag_color_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

TagColorContainer::TagColorContainer(const QString& colorText, int size, QWidget* parent)
    : QWidget(parent), color_(QColor::fromRgba(parseColor(colorText.toStdString()).value_or(0xFF9E9E9E))) {
  setFixedSize(size, size);
}

void TagColorContainer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawEllipse(rect());
}

// Saturation to the right, value upwards, for the current hue.
class TagColorPicker::Area : public QWidget {
 public:
  explicit Area(TagColorPicker* owner) : QWidget(owner), owner_(owner) {
    setMinimumSize(200, 140);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 6, 6);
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
    const QPointF at(c.hsvSaturationF() * width(), (1 - c.valueF()) * height());
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 7, 7);
  }
  void mousePressEvent(QMouseEvent* e) override { pickAt(e->position()); }
  void mouseMoveEvent(QMouseEvent* e) override { pickAt(e->position()); }

 private:
  void pickAt(QPointF pos) {
    const double s = std::clamp(pos.x() / std::max(1, width()), 0.0, 1.0);
    const double v = 1 - std::clamp(pos.y() / std::max(1, height()), 0.0, 1.0);
    owner_->pick(owner_->hue_, s, v);
  }
  TagColorPicker* owner_;
};

class TagColorPicker::HueStrip : public QWidget {
 public:
  explicit HueStrip(TagColorPicker* owner) : QWidget(owner), owner_(owner) {
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(std::min(i / 6.0, 0.9999)), 1, 1));
    QPainterPath path;
    path.addRoundedRect(rect(), 8, 8);
    p.fillPath(path, g);
    const double x = owner_->hue_ * width();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(std::clamp(x, 7.0, width() - 7.0), height() / 2.0), 7, 7);
  }
  void mousePressEvent(QMouseEvent* e) override { pickAt(e->position().x()); }
  void mouseMoveEvent(QMouseEvent* e) override { pickAt(e->position().x()); }

 private:
  void pickAt(double x) {
    const QColor c = owner_->color_.toHsv();
    owner_->pick(std::clamp(x / std::max(1, width()), 0.0, 0.9999), c.hsvSaturationF(), c.valueF());
  }
  TagColorPicker* owner_;
};

TagColorPicker::TagColorPicker(uint32_t argb, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  area_ = new Area(this);
  strip_ = new HueStrip(this);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  swatch_ = new QWidget(this);
  swatch_->setFixedSize(28, 28);
  values_ = new QLabel(this);
  values_->setObjectName(QStringLiteral("tagColorValues"));
  row->addWidget(swatch_);
  row->addWidget(values_, 1);
  column->addWidget(area_);
  column->addWidget(strip_);
  column->addLayout(row);
  setArgb(argb);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &TagColorPicker::refresh);
}

void TagColorPicker::setArgb(uint32_t argb) {
  // No opacity control: a colour keeps the alpha it came with.
  color_ = QColor::fromRgba(argb);
  const double h = color_.toHsv().hsvHueF();
  if (h >= 0) hue_ = h;
  refresh();
}

void TagColorPicker::pick(double hue, double saturation, double value) {
  hue_ = hue;
  const int alpha = color_.alpha();
  color_ = QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(value)).toRgb();
  color_.setAlpha(alpha);
  refresh();
  emit colorChanged(argb());
}

QString TagColorPicker::valuesText() const {
  const QColor hsv = color_.toHsv();
  const QColor hsl = color_.toHsl();
  const auto pct = [](float f) { return QString::number(qRound(f * 100)); };
  return QStringLiteral("RGB %1, %2, %3   HSV %4°, %5%, %6%   HSL %7°, %8%, %9%")
      .arg(color_.red())
      .arg(color_.green())
      .arg(color_.blue())
      .arg(qRound(hue_ * 360))
      .arg(pct(hsv.hsvSaturationF()), pct(hsv.valueF()))
      .arg(qRound(hue_ * 360))
      .arg(pct(hsl.hslSaturationF()), pct(hsl.lightnessF()));
}

void TagColorPicker::refresh() {
  const AppTheme& t = appTheme();
  values_->setText(valuesText());
  values_->setFont(t.text.bodySmall.font());
  values_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(t.scheme.onSurfaceVariant).name()));
  swatch_->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; border: 1px solid %2;")
                             .arg(color_.name(), QColor::fromRgba(t.scheme.outlineVariant).name()));
  area_->update();
  strip_->update();
}

}  // namespace kestrun
