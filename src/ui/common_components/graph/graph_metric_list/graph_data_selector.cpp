#include "ui/common_components/graph/graph_metric_list/graph_data_selector.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/widget_spec/widget_enums.h"
#include "ui/common_components/graph/graph_metric_list/graph_data_selector_mobile_layout.h"
#include "ui/common_components/graph/graph_metric_list/graph_variable_selector_compact.h"
#include "ui/common_components/graph/limits/graph_limit_editor.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/popover/kestrun_popover.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"
#include "ui/shared/widget_editor/filter_input_factory.h"

namespace kestrun {
namespace {


KestrunIconButton* iconButton(char32_t g, const QString& tooltip, std::function<void()> onPressed, double size = 16,
                              bool destructive = false) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = size;
  o.destructive = destructive;
  auto* b = new KestrunIconButton(g, std::move(onPressed), o);
  b->setObjectName(tooltip);
  return b;
}

}  // namespace

// ---- desktop row ----

GraphDataSelectorDesktopRow::GraphDataSelectorDesktopRow(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                                                         GraphSelectorServicesPtr services, QWidget* parent)
    : GraphSelectorForm(std::move(inputs), std::move(callbacks), std::move(services), parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  detailsAnim_ = new QVariantAnimation(this);
  detailsAnim_->setDuration(200);
  detailsAnim_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(detailsAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (detailsBox_) detailsBox_->setMaximumHeight(qRound(v.toDouble()));
  });
  connect(detailsAnim_, &QVariantAnimation::finished, this, [this] { applyDetailsVisibility(false); });
  refresh();
}

void GraphDataSelectorDesktopRow::refresh() {
  // The limit editor outlives a re-render: a value being typed keeps its field and its wait.
  if (limitEditor_ && extraPopover_) limitEditor_->setLimits(inputs_.limits);
  if (trendsPopover_)
    if (auto* body = trendsPopover_->findChild<KestrunTitledPopoverBody*>()) body->setBody(buildTrendsBody());
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  auto* l = new QVBoxLayout(content_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  l->addWidget(buildPrimaryRow());
  detailsBox_ = buildSecondaryDetails();
  l->addWidget(detailsBox_);
  column_->addWidget(content_);
  applyDetailsVisibility(false);
}

QWidget* GraphDataSelectorDesktopRow::buildPrimaryRow() {
  QPointer<GraphDataSelectorDesktopRow> self(this);
  auto* row = new QWidget();
  row->setObjectName(QStringLiteral("primaryRow"));
  auto* flow = new FlowLayout(row, 0, 8, 8);
  auto* number = new ThemedLabel(QString::number(inputs_.variable.position + 1), [] { return appTheme().text.labelLarge; });
  number->setObjectName(QStringLiteral("metricNumber"));
  flow->addWidget(number);
  flow->addWidget(iconButton(glyph::arrowUp, QStringLiteral("Move up"), [self] {
    if (self && self->callbacks_.onMoveUp) runSelectorGuarded("move up", self->callbacks_.onMoveUp);
  }));
  flow->addWidget(iconButton(glyph::arrowDown, QStringLiteral("Move down"), [self] {
    if (self && self->callbacks_.onMoveDown) runSelectorGuarded("move down", self->callbacks_.onMoveDown);
  }));
  flow->addWidget(iconButton(glyph::copy, QStringLiteral("Copy metric"), [self] {
    if (self && self->callbacks_.onCopy) runSelectorGuarded("copy", [&] { self->callbacks_.onCopy(self->inputs_.variable); });
  }));
  flow->addWidget(iconButton(glyph::trash, QStringLiteral("Remove metric"), [self] {
    if (self && self->callbacks_.onRemove) runSelectorGuarded("remove", [&] { self->callbacks_.onRemove(self->inputs_.variable); });
  }, 16, true));
  if (!compositeParent()) {
    flow->addWidget(makeMetricPicker(240, true));
    flow->addWidget(makeCalculationDropdown(QStringLiteral("Calc type"), QStringLiteral("Calc type"), 120));
  }
  if (inputs_.coordinatesType == CoordinatesType::box && !inputs_.isChild) flow->addWidget(makeGraphTypeDropdown(120));
  if (!compositeParent()) flow->addWidget(makeSwatch(28, 22));
  if (!inputs_.isChild && offersValueLabels(inputs_.variable.type)) flow->addWidget(makeValueLabelDropdown({}, 120));
  auto* toggle = iconButton(details_.isOpen() ? glyph::chevronUp : glyph::chevronDown,
                            details_.isOpen() ? QStringLiteral("Show less") : QStringLiteral("Show more"), [self] {
                              if (self) self->toggleDetails();
                            });
  toggle->setObjectName(QStringLiteral("detailsToggle"));
  flow->addWidget(toggle);
  return row;
}

QWidget* GraphDataSelectorDesktopRow::buildTrendsBody() {
  QPointer<GraphDataSelectorDesktopRow> self(this);
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  const TrendOptions offered = trendOptions(inputs_.variable.type, inputs_.coordinatesType);
  const auto& v = inputs_.variable;
  const auto add = [&](bool show, const QString& label, bool value, std::function<KestrunVariable(const KestrunVariable&)> flip) {
    if (!show) return;
    auto* box = new KestrunCheckbox(value, [self, flip](bool) {
      if (self) self->changeVariable(flip(self->inputs_.variable));
    }, label);
    box->setObjectName(label);
    col->addWidget(box);
  };
  add(offered.average, QStringLiteral("Show average"), v.showAverage,
      [](const KestrunVariable& x) { return x.copyWith({.showAverage = !x.showAverage}); });
  add(offered.movingAverage, QStringLiteral("Show moving average"), v.showMovingAverage,
      [](const KestrunVariable& x) { return x.copyWith({.showMovingAverage = !x.showMovingAverage}); });
  add(offered.linearTrend, QStringLiteral("Show linear trendline"), v.showLinearTrend,
      [](const KestrunVariable& x) { return x.copyWith({.showLinearTrend = !x.showLinearTrend}); });
  return body;
}

void GraphDataSelectorDesktopRow::openTrends(QWidget* anchor) {
  if (trendsPopover_) {
    trendsPopover_->close();
    return;
  }
  auto* popover = new KestrunPopover(this);
  popover->setObjectName(QStringLiteral("trendsPopover"));
  QPointer<KestrunPopover> guard(popover);
  auto* l = new QVBoxLayout(popover);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new KestrunTitledPopoverBody(QStringLiteral("Trends"), buildTrendsBody(), [guard] {
    if (guard) guard->close();
  }));
  trendsPopover_ = popover;
  popover->showBelow(anchor ? anchor : this, 288);
}

void GraphDataSelectorDesktopRow::openExtraVisualizations(QWidget* anchor) {
  if (extraPopover_) {
    extraPopover_->close();
    return;
  }
  QPointer<GraphDataSelectorDesktopRow> self(this);
  auto* popover = new KestrunPopover(this);
  popover->setObjectName(QStringLiteral("extraVisualizationsPopover"));
  QPointer<KestrunPopover> guard(popover);
  auto* editor = new GraphLimitEditor(
      inputs_.limits,
      [self](const std::vector<GraphLimit>& limits) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.limits = limits}));
      },
      services_->limits, this);
  limitEditor_ = editor;
  auto* l = new QVBoxLayout(popover);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new KestrunTitledPopoverBody(QStringLiteral("Extra Visualizations"), editor, [guard] {
    if (guard) guard->close();
  }));
  extraPopover_ = popover;
  popover->showBelow(anchor ? anchor : this, 400);
}

QWidget* GraphDataSelectorDesktopRow::buildSecondaryDetails() {
  QPointer<GraphDataSelectorDesktopRow> self(this);
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("selectorDetails"));
  auto* flow = new FlowLayout(box, 0, 8, 8);
  // Basics
  QList<QWidget*> basics;
  if (!hideName()) basics << makeNameField(220);
  if (inputs_.coordinatesType == CoordinatesType::polar && !inputs_.variable.metric.empty()) {
    const std::string domain = inputs_.variable.metric.substr(0, inputs_.variable.metric.find('.'));
    const std::vector<std::string> items =
        domain == "sleep" || domain == "training" ? std::vector<std::string>{"type", "integration"} : std::vector<std::string>{};
    KestrunDropdownButton::Options o;
    o.hint = QStringLiteral("(metric)");
    o.width = 110;
    // The breakdown holds no value; what a choice sets is still open, so it leaves the series as it is.
    basics << makeKestrunDropdown<std::string>(items, std::nullopt, [](const std::string& s) { return QString::fromStdString(s); },
                                               [self](const std::string&) {
                                                 if (self) self->changeVariable(self->inputs_.variable);
                                               },
                                               o);
  }
  if (inputs_.coordinatesType != CoordinatesType::polar && !inputs_.isChild)
    basics << makeYAxisDropdown(120) << makeXAxisDropdown(120);
  if (!basics.isEmpty()) flow->addWidget(makeSelectorGroup(QStringLiteral("Basics"), basics));
  // Display
  if (!inputs_.isChild) {
    QList<QWidget*> display;
    const int trends = visualizationCount(inputs_.variable, inputs_.coordinatesType);
    auto* trendsButton = new KestrunOutlinedButton(QString::fromStdString(countedLabel("Trends", trends)));
    trendsButton->setObjectName(QStringLiteral("trendsButton"));
    trendsButton->setOnPressed([self, trendsButton] {
      if (self) self->openTrends(trendsButton);
    });
    display << trendsButton;
    if (supportsParentOnlyOverlays(inputs_.variable.type)) {
      auto* extra = new KestrunOutlinedButton(
          QString::fromStdString(countedLabel("Extra Visualizations", static_cast<int>(inputs_.limits.size()))));
      extra->setObjectName(QStringLiteral("extraVisualizationsButton"));
      extra->setOnPressed([self, extra] {
        if (self) self->openExtraVisualizations(extra);
      });
      display << extra;
    }
    flow->addWidget(makeSelectorGroup(QStringLiteral("Display"), display));
  }
  // Data
  QList<QWidget*> data;
  if (!compositeParent()) {
    if (inputs_.variable.timeRange)
      data << iconButton(glyph::calendar, QStringLiteral("Clear metric-specific time range"), [self] {
        if (self) self->clearOwnTimeRange();
      }, 16, true);
    else
      data << iconButton(glyph::calendar, QStringLiteral("Set metric-specific time range"), [self] {
        if (self) self->setOwnTimeRange();
      });
  }
  if (QWidget* picker = makeTimeRangePicker()) {
    picker->setMaximumWidth(360);
    data << picker;
  }
  if (!compositeParent() && hasFilterInput()) {
    const bool has = !inputs_.variable.filters.empty();
    KestrunIconButton* filter = nullptr;
    filter = iconButton(has ? glyph::filter : glyph::filterPlus,
                        has ? QStringLiteral("Metric specific filters active") : QStringLiteral("Add metric specific filters"),
                        [] {});
    filter->setOnPressed([self, filter] {
      if (self) self->toggleFilterPopover(filter);
    });
    data << filter;
  }
  flow->addWidget(makeSelectorGroup(QStringLiteral("Data"), data, makeFilterChips()));
  return box;
}

void GraphDataSelectorDesktopRow::toggleDetails() {
  details_.toggle();
  if (auto* toggle = findChild<KestrunIconButton*>(QStringLiteral("detailsToggle"))) {
    toggle->setGlyph(details_.isOpen() ? glyph::chevronUp : glyph::chevronDown);
    toggle->setToolTip(details_.isOpen() ? QStringLiteral("Show less") : QStringLiteral("Show more"));
  }
  applyDetailsVisibility(true);
}

void GraphDataSelectorDesktopRow::applyDetailsVisibility(bool animate) {
  if (!detailsBox_) return;
  const int full = std::max(1, detailsBox_->sizeHint().height());
  if (animate && !shouldReduceMotion(this)) {
    detailsBox_->setVisible(true);
    detailsAnim_->stop();
    detailsAnim_->setStartValue(details_.isOpen() ? 0.0 : static_cast<double>(detailsBox_->height()));
    detailsAnim_->setEndValue(details_.isOpen() ? static_cast<double>(full) : 0.0);
    detailsAnim_->start();
    return;
  }
  if (detailsAnim_->state() == QAbstractAnimation::Running) return;
  detailsBox_->setMaximumHeight(QWIDGETSIZE_MAX);
  detailsBox_->setVisible(details_.isOpen());
}

void GraphDataSelectorDesktopRow::resizeEvent(QResizeEvent* e) {
  GraphSelectorForm::resizeEvent(e);
  const bool before = details_.isOpen();
  details_.layout(e->size().width());
  if (before != details_.isOpen()) {
    if (auto* toggle = findChild<KestrunIconButton*>(QStringLiteral("detailsToggle"))) {
      toggle->setGlyph(details_.isOpen() ? glyph::chevronUp : glyph::chevronDown);
      toggle->setToolTip(details_.isOpen() ? QStringLiteral("Show less") : QStringLiteral("Show more"));
    }
    applyDetailsVisibility(false);
  }
}

// ---- the selector ----

GraphDataSelector::GraphDataSelector(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                                     GraphSelectorServicesPtr services, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      callbacks_(std::move(callbacks)),
      services_(services ? std::move(services) : defaultGraphSelectorServices()) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(6);
  rebuildForm();
  refreshChildren();
}

void GraphDataSelector::setInputs(const GraphDataSelectorInputs& inputs, const GraphDataSelectorCallbacks& callbacks) {
  const bool newForm = inputs.layoutType != inputs_.layoutType;
  inputs_ = inputs;
  callbacks_ = callbacks;
  if (newForm)
    rebuildForm();
  else
    form_->setInputs(inputs_, callbacks_);
  refreshChildren();
}

void GraphDataSelector::rebuildForm() {
  if (form_) {
    form_->hide();
    form_->deleteLater();
  }
  switch (inputs_.layoutType) {
    case VariableSelectorLayoutType::desktop:
      form_ = new GraphDataSelectorDesktopRow(inputs_, callbacks_, services_);
      break;
    case VariableSelectorLayoutType::compact:
      form_ = new GraphVariableSelectorCompact(inputs_, callbacks_, services_);
      break;
    case VariableSelectorLayoutType::mobile:
      form_ = new GraphDataSelectorMobileLayout(inputs_, callbacks_, services_);
      break;
  }
  column_->insertWidget(0, form_);
}

std::vector<GraphDataSelector*> GraphDataSelector::childSelectors() const {
  return childColumn_ ? childColumn_->selectors() : std::vector<GraphDataSelector*>{};
}

void GraphDataSelector::addRangeVariable() {
  const auto& v = inputs_.variable;
  if (!canAddChild(v)) return;
  auto services = services_;
  const KestrunVariable next = addChild(v, [services] { return services->freshKey(); }, services_->freshColor());
  runSelectorGuarded("add child", [&] {
    if (callbacks_.onVariableChanged) callbacks_.onVariableChanged(next);
  });
}

GraphDataSelectorCallbacks GraphDataSelector::childCallbacks(size_t index) {
  QPointer<GraphDataSelector> self(this);
  // Each acts on the parent as it is when the child reports, and hands the parent up.
  const auto up = [self](const std::function<KestrunVariable(const KestrunVariable&)>& change) {
    if (!self) return;
    const KestrunVariable next = change(self->inputs_.variable);
    runSelectorGuarded("child change", [&] {
      if (self->callbacks_.onVariableChanged) self->callbacks_.onVariableChanged(next);
    });
  };
  GraphDataSelectorCallbacks c;
  c.onVariableChanged = [up, index](const KestrunVariable& v) { up([&](const KestrunVariable& p) { return replaceChild(p, index, v); }); };
  c.onRemove = [up, index](const KestrunVariable&) { up([&](const KestrunVariable& p) { return removeChild(p, index); }); };
  c.onCopy = [up, self](const KestrunVariable& v) {
    if (!self) return;
    const auto services = self->services_;
    up([&](const KestrunVariable& p) { return copyChild(p, v, services->freshKey(), services->freshColor()); });
  };
  c.onMoveUp = [up, index] { up([&](const KestrunVariable& p) { return moveChildUp(p, index); }); };
  c.onMoveDown = [up, index] { up([&](const KestrunVariable& p) { return moveChildDown(p, index); }); };
  c.onClearTimeRange = [up, index] {
    up([&](const KestrunVariable& p) {
      return index < p.children.size() ? replaceChild(p, index, withoutTimeRange(p.children[index])) : p;
    });
  };
  return c;
}

void GraphDataSelector::refreshChildren() {
  const auto& v = inputs_.variable;
  if (!v.isComposite()) {
    if (children_) {
      children_->hide();
      children_->deleteLater();
      children_ = nullptr;
      childColumn_ = nullptr;
      childrenHeader_ = nullptr;
      addChild_ = nullptr;
    }
    return;
  }
  if (!children_) {
    children_ = new QWidget();
    children_->setObjectName(QStringLiteral("childrenSection"));
    auto* outer = new QHBoxLayout(children_);
    outer->setContentsMargins(16, 0, 0, 0);
    outer->setSpacing(10);
    auto* rule = new SurfaceFrame();
    rule->setFixedWidth(2);
    rule->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dividerColor), Qt::transparent, 0, 1}; });
    outer->addWidget(rule);
    auto* col = new QVBoxLayout();
    col->setSpacing(6);
    outer->addLayout(col, 1);
    childColumn_ = new SelectorColumn(services_, false);
    col->addWidget(childColumn_);
    column_->addWidget(children_);
  }
  auto* col = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(children_->layout())->itemAt(1)->layout());
  if (childrenHeader_) {
    col->removeWidget(childrenHeader_);
    childrenHeader_->hide();
    childrenHeader_->deleteLater();
    childrenHeader_ = nullptr;
    addChild_ = nullptr;
  }
  if (!inputs_.isChild) {
    QPointer<GraphDataSelector> self(this);
    childrenHeader_ = new QWidget();
    childrenHeader_->setObjectName(QStringLiteral("childrenHeader"));
    auto* h = new QHBoxLayout(childrenHeader_);
    h->setContentsMargins(0, 0, 0, 0);
    auto* title = new ThemedLabel(QString::fromStdString(childrenSectionTitle(v)), [] { return appTheme().text.labelLarge; });
    title->setObjectName(QStringLiteral("childrenTitle"));
    h->addWidget(title);
    if (canAddChild(v)) {
      addChild_ = iconButton(glyph::plus, QString::fromStdString(addChildTooltip(v)), [self] {
        if (self) self->addRangeVariable();
      });
      h->addWidget(addChild_);
    }
    h->addStretch(1);
    col->insertWidget(0, childrenHeader_);
  }
  std::vector<SelectorColumn::Item> items;
  for (size_t i = 0; i < v.children.size(); ++i) {
    GraphDataSelectorInputs in;
    in.variable = v.children[i];
    in.configuration = inputs_.configuration;
    in.otherVariables = inputs_.otherVariables;
    in.color = v.children[i].color;
    in.coordinatesType = inputs_.coordinatesType;
    in.layoutType = inputs_.layoutType;
    in.isChild = true;
    in.limits = inputs_.limits;
    items.push_back({std::move(in), childCallbacks(i)});
  }
  childColumn_->setItems(items);
}

// ---- keyed column ----

SelectorColumn::SelectorColumn(GraphSelectorServicesPtr services, bool dividers, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), dividers_(dividers) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

void SelectorColumn::setItems(const std::vector<Item>& items) {
  std::vector<std::string> keys;
  std::vector<GraphDataSelector*> selectors;
  std::vector<QWidget*> cells;
  std::vector<bool> reused(selectors_.size(), false);
  for (const auto& item : items) {
    const std::string& key = item.inputs.variable.key;
    size_t found = selectors_.size();
    for (size_t i = 0; i < selectors_.size(); ++i)
      if (!reused[i] && keys_[i] == key) {
        found = i;
        break;
      }
    if (found < selectors_.size()) {
      reused[found] = true;
      selectors_[found]->setInputs(item.inputs, item.callbacks);
      selectors.push_back(selectors_[found]);
      cells.push_back(cells_[found]);
    } else {
      auto* cell = new QWidget();
      cell->setObjectName(QStringLiteral("selectorCell"));
      auto* l = new QVBoxLayout(cell);
      l->setContentsMargins(dividers_ ? 8 : 0, dividers_ ? 8 : 4, dividers_ ? 8 : 0, dividers_ ? 8 : 4);
      l->setSpacing(0);
      auto* selector = new GraphDataSelector(item.inputs, item.callbacks, services_);
      l->addWidget(selector);
      if (dividers_) {
        l->addSpacing(10);
        l->addWidget(kestrunDivider());
      }
      selectors.push_back(selector);
      cells.push_back(cell);
    }
    keys.push_back(key);
  }
  for (size_t i = 0; i < selectors_.size(); ++i)
    if (!reused[i]) {
      column_->removeWidget(cells_[i]);
      cells_[i]->hide();
      cells_[i]->deleteLater();
    }
  for (QWidget* cell : cells) column_->removeWidget(cell);
  for (QWidget* cell : cells) column_->addWidget(cell);
  keys_ = std::move(keys);
  selectors_ = std::move(selectors);
  cells_ = std::move(cells);
}

}  // namespace kestrun
