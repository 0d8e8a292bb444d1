#include "ui/shared/data_display/labeled_data.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

KestrunText* oneLineText(const QString& text, std::function<TextStyle()> style, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  KestrunTextOptions o;
  o.alignment = alignment;
  auto* t = new KestrunText(text, std::move(style), o);
  return t;
}

}  // namespace

LabeledData::LabeledData(const QString& label, const QString& value, std::optional<QString> average,
                         DataOrientation orientation, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), average_(std::move(average)), fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("labeledData"));
  setAttribute(Qt::WA_Hover);
  const auto labelStyle = [] { return appTheme().text.labelSmall; };
  const auto valueStyle = [] { return appTheme().text.titleSmall; };
  if (orientation == DataOrientation::vertical) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(0);
    col->addWidget(oneLineText(label, labelStyle));
    auto* v = oneLineText(value, valueStyle);
    v->setObjectName(QStringLiteral("labeledDataValue"));
    col->addWidget(v);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  } else {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    auto* v = oneLineText(value, valueStyle, Qt::AlignLeft | Qt::AlignBottom);
    v->setObjectName(QStringLiteral("labeledDataValue"));
    row->addWidget(v, 0, Qt::AlignBottom);
    auto* l = oneLineText(label, labelStyle, Qt::AlignLeft | Qt::AlignBottom);
    l->setContentsMargins(4, 0, 0, 2);
    row->addSpacing(4);
    row->addWidget(l, 1, Qt::AlignBottom);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  fade_->setDuration(kAnimationMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    background_ = v.value<QColor>();
    update();
  });
}

LabeledData::~LabeledData() { delete panel_; }

void LabeledData::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  fade_->stop();
  fade_->setDuration(shouldReduceMotion(this) ? 0 : kAnimationMs);
  fade_->setStartValue(background_.isValid() ? background_ : QColor(Qt::transparent));
  fade_->setEndValue(hovered ? argb(appTheme().focusColor) : QColor(Qt::transparent));
  fade_->start();
  if (!average_) return;
  if (hovered) {
    placePanel();
  } else if (panel_) {
    panel_->hide();
  }
}

// The panel hangs 24 to the left of the item and reaches 66 below it, over the neighbours.
void LabeledData::placePanel() {
  QWidget* host = window();
  if (!host || host == this) return;
  if (!panel_) {
    auto* frame = new SurfaceFrame(host);
    frame->setObjectName(QStringLiteral("labeledDataPanel"));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setStyleResolver([] {
      SurfaceStyle s;
      s.fill = argb(appTheme().scheme.surface);
      s.border = argb(appTheme().scheme.primary);
      s.borderWidth = 0.4;
      s.radius = 8;
      return s;
    });
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(4);
    col->addWidget(oneLineText(label_ + QStringLiteral(": ") + value_, [] { return appTheme().text.bodySmall; }, Qt::AlignCenter));
    col->addWidget(oneLineText(QStringLiteral("Average this month: ") + *average_, [] { return appTheme().text.bodySmall; },
                               Qt::AlignCenter));
    panel_ = frame;
    panelGrow_ = new QVariantAnimation(this);
    panelGrow_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(panelGrow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      if (panel_) panel_->setFixedHeight(v.toInt());
    });
  }
  const QPoint topLeft = mapTo(host, QPoint(-24, 0));
  const int full = std::max(height() + 66, panel_->sizeHint().height());
  panel_->setFixedWidth(std::max(width() + 48, panel_->sizeHint().width()));
  panel_->move(topLeft.x(), topLeft.y());
  panel_->setFixedHeight(0);
  panel_->show();
  panel_->raise();
  panelGrow_->stop();
  panelGrow_->setDuration(shouldReduceMotion(this) ? 0 : kAnimationMs);
  panelGrow_->setStartValue(0);
  panelGrow_->setEndValue(full);
  panelGrow_->start();
}

void LabeledData::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  setHovered(true);
}

void LabeledData::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  setHovered(false);
}

void LabeledData::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (panel_) panel_->hide();
}

void LabeledData::paintEvent(QPaintEvent*) {
  if (background_.alpha() == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(background_);
  p.drawRoundedRect(QRectF(rect()), 4, 4);
}

CompactLabeledData::CompactLabeledData(const QString& label, const QString& value, std::optional<QString> unit,
                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("compactLabeledData"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(oneLineText(label, [] { return appTheme().text.bodySmall; }));
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  row->addWidget(oneLineText(value, [] { return appTheme().text.titleMedium.withWeight(700); }, Qt::AlignLeft | Qt::AlignBottom),
                 0, Qt::AlignBottom);
  if (unit) {
    row->addSpacing(4);
    KestrunTextOptions o;
    o.alignment = Qt::AlignLeft | Qt::AlignBottom;
    o.opacity = 0.7;
    unit_ = new KestrunText(*unit, [] { return appTheme().text.bodySmall; }, o);
    row->addWidget(unit_, 0, Qt::AlignBottom);
  }
  row->addStretch(1);
  col->addLayout(row);
}

}  // namespace kestrun
