#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/query_value_widget.h"

#include <QVBoxLayout>

#include "core/kestrun_widgets/query_value_metric.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/animated_numeric_text.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

TextStyle statValueStyle() {
  TextStyle s = appTheme().text.displaySmall.withWeight(700).withColor(appTheme().scheme.onSurface);
  s.size = 57;
  return s;
}

}  // namespace

QueryValueWidget::QueryValueWidget(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
  setObjectName(QStringLiteral("queryValueWidget"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(4);
  col->addStretch(1);
  value_ = new AnimatedNumericText(valueText(), statValueStyle, this);
  col->addWidget(value_);
  KestrunTextOptions captionOptions;
  captionOptions.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  caption_ = new KestrunText({}, [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); },
                             captionOptions, this);
  caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  col->addWidget(caption_);
  col->addStretch(1);
  refresh();
}

void QueryValueWidget::setValues(Values values) {
  values_ = std::move(values);
  refresh();
}

void QueryValueWidget::setUnboundedHeight(bool unbounded) {
  unbounded_ = unbounded;
  refresh();
}

double QueryValueWidget::valueHeightLimit() const {
  return statCardValueHeightLimit(unbounded_ ? std::nullopt : std::optional<double>(height()));
}

QString QueryValueWidget::valueText() const {
  return QString::fromStdString(statCardValueText(values_.value, values_.metric.toStdString(), values_.useImperialUnits));
}

std::optional<QString> QueryValueWidget::captionText() const {
  const auto caption = statCardCaption(values_.value, values_.valueCount);
  return caption ? std::optional(QString::fromStdString(*caption)) : std::nullopt;
}

void QueryValueWidget::refresh() {
  value_->setText(valueText());
  value_->setMaxTextHeight(valueHeightLimit());
  value_->setFixedHeight(static_cast<int>(std::ceil(std::min<double>(value_->sizeHint().height(), valueHeightLimit()))));
  const auto caption = captionText();
  caption_->setVisible(caption.has_value());
  caption_->setText(caption.value_or(QString()));
}

void QueryValueWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  refresh();
}

}  // namespace kestrun
