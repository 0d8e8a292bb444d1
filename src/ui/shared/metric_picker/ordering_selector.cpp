#include "ui/shared/metric_picker/ordering_selector.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/kernel/restartable_timer.h"
#include "core/ui_rules/metric_picker/ordering_selector_controller.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"

namespace kestrun {

OrderingSelector::OrderingSelector(OrderingSelectorOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  controller_ = std::make_unique<OrderingSelectorController>(
      options_.maxItems, options_.onMaxItemsChanged, options_.makeTimer ? options_.makeTimer() : nullptr);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // The kit's dense field shows its label only while empty: the caption keeps it in view.
  col->addWidget(new ThemedLabel(QStringLiteral("Max items"), [] { return appTheme().text.labelMedium; }));
  col->addSpacing(4);
  OutlinedFieldBase::Config config;
  config.label = QStringLiteral("Max items");
  config.dense = true;
  limit_ = new KestrunDenseTextField(config, 200.0);
  limit_->setObjectName(QStringLiteral("maxItemsField"));
  limit_->setFixedWidth(200);
  limit_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  limit_->setText(QString::fromStdString(controller_->initialText()));
  limit_->setInputFilter([](const QString& text) {
    QString digits;
    for (QChar c : text)
      if (c >= u'0' && c <= u'9') digits += c;
    return digits;
  });
  connect(limit_, &OutlinedFieldBase::textChanged, this,
          [this](const QString& text) { controller_->textChanged(text.toStdString()); });
  limit_->lineEdit()->installEventFilter(this);
  col->addWidget(limit_, 0, Qt::AlignLeft);
  col->addSpacing(16);

  QuerableMetricsDropdownOptions picker;
  picker.label = QStringLiteral("Order by");
  picker.showLabel = true;
  picker.width = QuerableMetricsDropdownOptions::kFillWidth;
  picker.selectedMetric = orderingSelectedMetric(options_.orderBy, options_.availableMetrics);
  picker.onSelected = [onChanged = options_.onOrderByChanged](const KestrunQuerableMetric& m) {
    if (onChanged) onChanged(m.variable);
  };
  picker.provider = options_.provider;
  picker.recents = options_.recents;
  picker_ = new QuerableMetricsDropdown2(std::move(picker));
  col->addWidget(picker_);
  col->addSpacing(16);

  KestrunDropdownButton::Options dropdown;
  dropdown.label = QStringLiteral("Order type");
  dropdown.hint = QStringLiteral("Order type");
  const std::vector<OrderType> types = {OrderType::ascending, OrderType::descending};
  orderType_ = makeKestrunDropdown<OrderType>(
      types, options_.orderType.value_or(OrderType::ascending),
      [](const OrderType& t) { return QString::fromUtf8(toName(t).data(), static_cast<int>(toName(t).size())); },
      [onChanged = options_.onOrderTypeChanged](OrderType t) {
        if (onChanged) onChanged(t);
      },
      dropdown);
  col->addWidget(orderType_);
}

OrderingSelector::~OrderingSelector() = default;

void OrderingSelector::commitPendingLimit() { controller_->commitPending(); }

bool OrderingSelector::eventFilter(QObject* watched, QEvent* event) {
  if (watched == limit_->lineEdit() && event->type() == QEvent::FocusOut) controller_->commitPending();
  return QWidget::eventFilter(watched, event);
}

void OrderingSelector::hideEvent(QHideEvent* e) {
  // Closing the editor hides the selector before anything is destroyed: the typed limit still counts.
  controller_->commitPending();
  QWidget::hideEvent(e);
}

}  // namespace kestrun
