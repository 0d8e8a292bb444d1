#include "ui/shared/filter_input/filter_editor_visual.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/kernel/future_callbacks.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/shared/filter_input/filter_editor_parts.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

FilterEditorVisual::FilterEditorVisual(std::optional<KestrunFilter> filter,
                                       std::function<void(const KestrunFilter&)> onFilterCreated, double width,
                                       FilterEditorServices services, QWidget* parent)
    : QWidget(parent),
      filter_(std::move(filter)),
      onFilterCreated_(std::move(onFilterCreated)),
      width_(width > 0 ? width : 600),
      services_(services.resolved()),
      phone_(isAppMobileSize(parent ? parent : this)) {
  setObjectName("filterEditorVisual");
  build();
  populateFromFilter(filter_);
}

FilterEditorVisual::~FilterEditorVisual() { *alive_ = false; }

void FilterEditorVisual::build() {
  QBoxLayout* layout = phone_ ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(phone_ ? 16 : 8);

  QuerableMetricsDropdownOptions options;
  options.label = "Metric";
  options.showLabel = phone_;
  options.onSelected = [this](const KestrunQuerableMetric& m) { runGuarded("choosing a metric", [&] { selectMetric(m); }); };
  options.width = phone_ ? QuerableMetricsDropdownOptions::kFillWidth : width_ / 3;
  options.items = services_.pickerItems;
  options.recents = services_.recents;
  picker_ = new QuerableMetricsDropdown2(options, this);
  layout->addWidget(picker_, 0, Qt::AlignTop);

  comparisonSlot_ = new QWidget(this);
  comparisonSlot_->setFixedWidth(phone_ ? 120 : 70);
  auto* slotLayout = new QHBoxLayout(comparisonSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(comparisonSlot_, 0, Qt::AlignTop | Qt::AlignLeft);

  valueColumn_ = new QWidget(this);
  auto* column = new QVBoxLayout(valueColumn_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  panel_ = new FilterOptionsPanel(phone_ ? 0 : width_, phone_ ? 120 : 240, valueColumn_);
  panel_->onChosen = [this](int row) { selectSuggestion(pages_.displayed().at(static_cast<size_t>(row))); };
  loadMore_ = new KestrunTextButton("Load more...", [this] { runGuarded("loading more values", [this] { loadMoreSuggestions(); }); });
  auto* footer = new QWidget();
  auto* footerLayout = new QVBoxLayout(footer);
  footerLayout->setContentsMargins(0, 0, 0, 0);
  spinner_ = new KestrunSpinner(KestrunSpinnerSize::medium);
  footerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  footerLayout->addWidget(loadMore_, 0, Qt::AlignCenter);
  panel_->setFooter(footer);
  panel_->hide();
  column->addWidget(panel_);
  valueColumn_->setMaximumWidth(phone_ ? QWIDGETSIZE_MAX : static_cast<int>(width_));
  layout->addWidget(valueColumn_, 1, Qt::AlignTop);

  addIcon_ = new KestrunIconButton(filter_ ? glyph::check : glyph::plus,
                                   [this] { runGuarded("adding a filter", [this] { validateAndCreateFilter(); }); },
                                   filterIconButtonOptions(filter_ ? "Update filter" : "Add filter"));
  addReveal_ = new AnimatedReveal(addIcon_);
  if (phone_) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(addReveal_);
    layout->addLayout(row);
  } else {
    layout->addWidget(addReveal_, 0, Qt::AlignTop);
  }
  if (phone_) layout->addStretch(1);
  rebuildComparison();
  rebuildValueField();
}

void FilterEditorVisual::rebuildComparison() {
  if (comparisonBox_) comparisonBox_->deleteLater();
  KestrunDropdownButton::Options options;
  options.hint = "";
  options.width = phone_ ? 120 : 70;
  options.enabled = metric_.has_value();
  std::function<void(QuerableItemFilterComparison)> onChanged;
  if (metric_) onChanged = [this](QuerableItemFilterComparison c) { runGuarded("choosing a comparison", [&] { selectComparison(c); }); };
  comparisonBox_ = makeKestrunDropdown<QuerableItemFilterComparison>(
      filterFormComparisons(), comparison_,
      [](const QuerableItemFilterComparison& c) { return QString::fromUtf8(getQuerableItemFilterComparisonString(c)); },
      onChanged, options, comparisonSlot_);
  comparisonBox_->setEnabled(metric_.has_value());
  auto* dim = new QGraphicsOpacityEffect(comparisonBox_);
  dim->setOpacity(metric_ ? 1.0 : 0.5);
  comparisonBox_->setGraphicsEffect(dim);
  comparisonSlot_->layout()->addWidget(comparisonBox_);
}

void FilterEditorVisual::rebuildValueField() {
  const bool list = comparison_ && isListComparison(*comparison_);
  if (field_ && list == fieldIsList_) return;
  fieldIsList_ = list;
  const bool hadFocus = field_ && field_->lineEdit()->hasFocus();
  if (field_) {
    field_->lineEdit()->removeEventFilter(this);
    field_->hide();
    field_->deleteLater();
  }
  OutlinedFieldBase::Config config;
  config.label = list ? "Values (comma-separated)" : "Value";
  config.hint = list ? "e.g., value1, value2" : "Enter value";
  config.errorText = error_;
  config.dense = true;
  config.clearFocusOnOutsideTap = false;  // a tap on the value panel must reach its row
  field_ = new KestrunDenseTextField(config, std::nullopt, std::nullopt, valueColumn_);
  field_->setObjectName("filterValueField");
  field_->setText(text_);
  field_->lineEdit()->installEventFilter(this);
  connect(field_, &OutlinedFieldBase::textChanged, this, [this](const QString& t) {
    runGuarded("narrowing values", [&] { onValueTextChanged(t); });
  });
  static_cast<QVBoxLayout*>(valueColumn_->layout())->insertWidget(0, field_);
  if (hadFocus) field_->lineEdit()->setFocus();
}

QString FilterEditorVisual::valueText() const { return text_; }

void FilterEditorVisual::setValueText(const QString& text) {
  text_ = text;
  if (field_->text() != text) field_->setText(text);
  field_->lineEdit()->setCursorPosition(static_cast<int>(text.size()));
}

void FilterEditorVisual::onValueTextChanged(const QString& text) {
  text_ = text;
  highlighted_ = -1;
  if (!error_.isEmpty()) {
    error_.clear();
    field_->setErrorText({});
  }
  pages_.narrow(text.toStdString());
  refreshPanel();
  refreshAddButton();
}

void FilterEditorVisual::setFilter(std::optional<KestrunFilter> filter) {
  const bool hadOne = filter_.has_value();
  if (hadOne && !filter) {
    filter_.reset();
    clearForm();
  } else if (filter && (!hadOne || filter_->id() != filter->id())) {
    filter_ = std::move(filter);
    populateFromFilter(filter_);
  } else {
    filter_ = std::move(filter);
  }
  addIcon_->setGlyph(filter_ ? glyph::check : glyph::plus);
  addIcon_->setToolTip(filter_ ? "Update filter" : "Add filter");
}

void FilterEditorVisual::populateFromFilter(const std::optional<KestrunFilter>& filter) {
  if (!filter) {
    clearForm();
    return;
  }
  const KestrunQuerableMetric* known = findCanonicalMetric(filter->metric());
  metric_ = known ? std::optional<KestrunQuerableMetric>(*known) : std::nullopt;
  comparison_ = filter->comparison();
  error_.clear();
  field_->setErrorText({});
  picker_->setSelectedMetric(metric_);
  rebuildComparison();
  rebuildValueField();
  setValueText(QString::fromStdString(filterFormValueText(*filter)));
  if (metric_) loadSuggestions(metric_->variable);
  refreshAddButton();
}

void FilterEditorVisual::clearForm() {
  metric_.reset();
  comparison_ = QuerableItemFilterComparison::moreThan;
  ++lookupGeneration_;  // a fetch still running belongs to the old form
  loading_ = false;
  pages_.clear();
  error_.clear();
  picker_->setSelectedMetric(std::nullopt);
  rebuildComparison();
  rebuildValueField();
  field_->setErrorText({});
  setValueText({});
  pages_.clear();
  refreshPanel();
  refreshAddButton();
}

void FilterEditorVisual::selectMetric(const KestrunQuerableMetric& metric) {
  metric_ = metric;
  comparison_ = QuerableItemFilterComparison::moreThan;
  error_.clear();
  picker_->setSelectedMetric(metric_);
  rebuildComparison();
  rebuildValueField();
  field_->setErrorText({});
  setValueText({});
  loadSuggestions(metric.variable);
  refreshAddButton();
}

void FilterEditorVisual::selectComparison(QuerableItemFilterComparison comparison) {
  comparison_ = comparison;
  error_.clear();
  rebuildComparison();
  rebuildValueField();
  field_->setErrorText({});
  refreshAddButton();
}

void FilterEditorVisual::selectSuggestion(const std::string& value) {
  const auto cmp = comparison_.value_or(QuerableItemFilterComparison::moreThan);
  setValueText(QString::fromStdString(filterFormTextWithValue(cmp, text_.toStdString(), value)));
  highlighted_ = -1;
  error_.clear();
  field_->setErrorText({});
  field_->lineEdit()->setFocus();
  refreshPanel();
  refreshAddButton();
}

void FilterEditorVisual::loadMoreSuggestions() {
  pages_.loadMore();
  refreshPanel();
}

void FilterEditorVisual::loadSuggestions(const std::string& metric) {
  // Only the newest fetch fills the lists: a slow answer for an earlier metric must not show under a later one.
  const int generation = ++lookupGeneration_;
  loading_ = true;
  refreshPanel();
  QFuture<std::vector<std::string>> future;
  try {
    future = services_.values(metric);
  } catch (...) {
    loading_ = false;
    pages_.clear();
    refreshPanel();
    return;
  }
  auto alive = alive_;
  whenFinished(
      this, future,
      [this, alive, generation](std::vector<std::string> values) {
        if (!*alive || generation != lookupGeneration_) return;
        loading_ = false;
        pages_.setValues(values);
        refreshPanel();
      },
      [this, alive, generation](std::exception_ptr) {
        if (!*alive || generation != lookupGeneration_) return;
        loading_ = false;
        pages_.clear();
        refreshPanel();
      });
}

std::optional<KestrunFilter> FilterEditorVisual::buildDraftFilter() const {
  return buildFilterFormDraft(metric_ ? std::optional<std::string>(metric_->variable) : std::nullopt, comparison_,
                              text_.toStdString(), filter_ ? filter_->id() : std::string());
}

bool FilterEditorVisual::canAddFilter() const {
  return metric_ && comparison_ && !text_.trimmed().isEmpty() && error_.isEmpty();
}

void FilterEditorVisual::validateAndCreateFilter() {
  if (auto draft = buildDraftFilter()) {
    const bool isNew = !filter_;
    auto alive = alive_;
    if (onFilterCreated_) onFilterCreated_(*draft);
    if (*alive && isNew) clearForm();
    return;
  }
  if (metric_ && comparison_) {
    error_ = QString::fromStdString(filterFormError(*comparison_, text_.toStdString()));
    field_->setErrorText(error_);
    refreshAddButton();
  }
}

void FilterEditorVisual::refreshAddButton() { addReveal_->setShown(canAddFilter()); }

void FilterEditorVisual::refreshPanel() {
  std::vector<FilterOptionRow> rows;
  for (const auto& v : pages_.displayed()) rows.push_back({QString::fromStdString(v), QColor()});
  panel_->setListVisible(!loading_);
  spinner_->setVisible(loading_);
  loadMore_->setVisible(!loading_ && pages_.hasMore());
  panel_->setRows(std::move(rows));
  panel_->setHighlighted(highlighted_);
  panel_->setVisible(fieldFocused_ && (loading_ || !pages_.displayed().empty()));
}

bool FilterEditorVisual::eventFilter(QObject* watched, QEvent* event) {
  if (!field_ || watched != field_->lineEdit()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    fieldFocused_ = event->type() == QEvent::FocusIn;
    refreshPanel();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int n = static_cast<int>(pages_.displayed().size());
  switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (!key->isAutoRepeat() && n > 0) {
        highlighted_ = key->key() == Qt::Key_Down ? nextOptionIndex(highlighted_, n) : previousOptionIndex(highlighted_, n);
        panel_->setHighlighted(highlighted_);
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Key down only: a held Enter does not add the filter again.
      if (!key->isAutoRepeat()) {
        runGuarded("Enter", [&] {
          if (highlighted_ >= 0 && highlighted_ < n) selectSuggestion(pages_.displayed()[static_cast<size_t>(highlighted_)]);
          else validateAndCreateFilter();
        });
      }
      return true;
    default:
      return false;
  }
}

}  // namespace kestrun
