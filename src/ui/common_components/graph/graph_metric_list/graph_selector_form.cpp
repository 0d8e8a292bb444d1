#include "ui/common_components/graph/graph_metric_list/graph_selector_form.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/color_picker/kestrun_color_picker.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/popover/kestrun_popover.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/filter_input/kestrun_filter_chip.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"
#include "ui/shared/widget_editor/filter_input_factory.h"
#include "ui/shared/widget_editor/kestrun_widget_time_range_picker_with_settings.h"

namespace kestrun {
namespace {

QString formText(const std::string& s) { return QString::fromStdString(s); }

// The colour box of the rows: filled with the current colour, a tap opens the colour dialog.
class ColorSwatch : public QWidget {
 public:
  ColorSwatch(ArgbColor color, int w, int h, std::function<void()> onTap) : color_(color), onTap_(std::move(onTap)) {
    setFixedSize(w, h);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Change color"));
    setObjectName(QStringLiteral("colorSwatch"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(argb(appTheme().dividerColor), 1));
    p.setBrush(QColor::fromRgba(color_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  ArgbColor color_;
  std::function<void()> onTap_;
};

}  // namespace

void runSelectorGuarded(const char* what, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    getLogger().error(std::string("Metric selector: ") + what + " failed", e.what());
  }
}

QWidget* makeSelectorGroup(const QString& title, const QList<QWidget*>& controls, QWidget* footer) {
  auto* group = new SurfaceFrame();
  group->setObjectName(QStringLiteral("selectorGroup"));
  group->setStyleResolver([] { return SurfaceStyle{Qt::transparent, argb(appTheme().dividerColor), 1, 8}; });
  auto* col = new QVBoxLayout(group);
  col->setContentsMargins(10, 8, 10, 10);
  col->setSpacing(8);
  auto* heading = new ThemedLabel(title.toUpper(), [] { return appTheme().text.labelSmall; });
  heading->setObjectName(QStringLiteral("selectorGroupTitle"));
  col->addWidget(heading);
  auto* row = new QWidget();
  auto* flow = new FlowLayout(row, 0, 8, 8);
  for (QWidget* c : controls) flow->addWidget(c);
  col->addWidget(row);
  if (footer) col->addWidget(footer);
  return group;
}

GraphSelectorForm::GraphSelectorForm(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                                     GraphSelectorServicesPtr services, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      callbacks_(std::move(callbacks)),
      services_(services ? std::move(services) : defaultGraphSelectorServices()),
      currentColor_(ensureColorNotTransparent(inputs_.color)),
      pickerColor_(currentColor_) {}

void GraphSelectorForm::setInputs(const GraphDataSelectorInputs& inputs, const GraphDataSelectorCallbacks& callbacks) {
  if (inputs.color != inputs_.color) {
    currentColor_ = ensureColorNotTransparent(inputs.color);
    pickerColor_ = currentColor_;
  }
  inputs_ = inputs;
  callbacks_ = callbacks;
  refresh();
}

void GraphSelectorForm::changeVariable(const KestrunVariable& variable) {
  runSelectorGuarded("change", [&] {
    if (callbacks_.onVariableChanged) callbacks_.onVariableChanged(variable);
  });
}

std::vector<KestrunQuerableMetric> GraphSelectorForm::metricChoices() const {
  return withCustomMetrics(catalogueMetricChoices(services_->readCatalogue(), inputs_.configuration.xAxisType),
                           services_->customMetricNames());
}

std::vector<CalculationType> GraphSelectorForm::calculationChoices() const {
  return availableCalculationTypes(inputs_.configuration.xAxisType);
}

void GraphSelectorForm::chooseMetric(const KestrunQuerableMetric& entry) {
  changeVariable(kestrun::chooseMetric(inputs_.variable, entry, services_->choiceContext(), keepsColorOnMetricChoice()));
}

void GraphSelectorForm::setOwnTimeRange() {
  changeVariable(inputs_.variable.copyWith({.timeRange = metricSpecificStartRange(inputs_.timeRange, services_->now())}));
}

void GraphSelectorForm::changeOwnTimeRange(const KestrunTimeRange& range) {
  if (logsTimeRangeChanges()) getLogger().debug("onChanged time range: " + range.toString());
  changeVariable(inputs_.variable.copyWith({.timeRange = range}));
}

void GraphSelectorForm::clearOwnTimeRange() {
  runSelectorGuarded("clear time range", [&] {
    if (callbacks_.onClearTimeRange) callbacks_.onClearTimeRange();
  });
}

void GraphSelectorForm::removeFilterAt(size_t index) {
  auto filters = inputs_.variable.filters;
  if (index >= filters.size()) return;
  filters.erase(filters.begin() + static_cast<std::ptrdiff_t>(index));
  changeVariable(inputs_.variable.copyWith({.filters = std::move(filters)}));
}

void GraphSelectorForm::changePickerColor(ArgbColor color) { pickerColor_ = ensureColorNotTransparent(color); }

void GraphSelectorForm::saveColor() {
  currentColor_ = pickerColor_;
  changeVariable(inputs_.variable.copyWith({.color = pickerColor_}));
}

void GraphSelectorForm::openColorDialog() {
  QPointer<GraphSelectorForm> self(this);
  const bool native = KestrunDialog::useNativePresentation(this);
  pickerColor_ = currentColor_;
  const ArgbColor start = pickerColor_;
  KestrunDialog::showBuilderIndexed(
      this,
      [self, native, start](KestrunDialog::Closer close) -> QWidget* {
        KestrunColorPicker::Options o;
        o.showAlpha = true;
        o.width = 300;
        auto* picker = new KestrunColorPicker(start, o);
        picker->setObjectName(QStringLiteral("metricColorPicker"));
        QObject::connect(picker, &KestrunColorPicker::colorChanged, picker, [self](uint32_t c) {
          if (self) self->changePickerColor(c);
        });
        auto* cancel = new KestrunTextButton(QStringLiteral("Cancel"), [close] { close(std::nullopt); });
        auto* save = new KestrunButton(QStringLiteral("Save"), [self, close] {
          if (self) self->saveColor();
          close(1);
        });
        save->setLeadingGlyph(glyph::check);
        if (!native) return new KestrunDialogChrome(true, picker, QStringLiteral("Select a color"), {}, {cancel, save}, 800);
        auto* body = new QWidget();
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(picker);
        auto* row = new QHBoxLayout();
        cancel->setShrinkWrap(false);
        save->setShrinkWrap(false);
        row->addWidget(cancel, 1);
        row->addWidget(save, 1);
        col->addLayout(row);
        return body;
      },
      QStringLiteral("Select a color"), false);
}

void GraphSelectorForm::toggleFilterPopover(QWidget* anchor) {
  if (filterPopover_) {
    filterPopover_->close();
    return;
  }
  QPointer<GraphSelectorForm> self(this);
  auto* popover = new KestrunPopover(this);
  popover->setObjectName(QStringLiteral("metricFilterPopover"));
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  if (QWidget* input = createFilterInput(inputs_.variable.filters, [self](const std::vector<KestrunFilter>& filters) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.filters = filters}));
      }))
    col->addWidget(input);
  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  QPointer<KestrunPopover> guard(popover);
  actions->addWidget(new KestrunTextButton(QStringLiteral("Use global filters"), [self, guard] {
    if (self) self->changeVariable(self->inputs_.variable.copyWith({.filters = std::vector<KestrunFilter>{}}));
    if (guard) guard->close();
  }));
  actions->addWidget(new KestrunButton(QStringLiteral("Apply"), [guard] {
    if (guard) guard->close();
  }));
  col->addLayout(actions);
  auto* l = new QVBoxLayout(popover);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new KestrunTitledPopoverBody(QStringLiteral("Metric specific Filters"), body, [guard] {
    if (guard) guard->close();
  }));
  filterPopover_ = popover;
  popover->showBelow(anchor ? anchor : this, 540);
}

QuerableMetricsDropdown2* GraphSelectorForm::makeMetricPicker(double width, bool showLabel) {
  QPointer<GraphSelectorForm> self(this);
  QuerableMetricsDropdownOptions o;
  o.label = QStringLiteral("Metric");
  o.showLabel = showLabel;
  o.width = width;
  const auto choices = metricChoices();
  o.items = choices;
  o.selectedMetric = selectedMetricEntry(choices, inputs_.variable.metric);
  o.recents = services_->recents;
  o.onSelected = [self](const KestrunQuerableMetric& m) {
    if (self) runSelectorGuarded("metric choice", [&] { self->chooseMetric(m); });
  };
  auto* picker = new QuerableMetricsDropdown2(std::move(o));
  picker->setObjectName(QStringLiteral("metricPicker"));
  return picker;
}

KestrunDropdownButton* GraphSelectorForm::makeCalculationDropdown(const QString& hint, const QString& label, double width) {
  QPointer<GraphSelectorForm> self(this);
  KestrunDropdownButton::Options o;
  o.hint = hint;
  o.label = label;
  o.width = width;
  auto* d = makeKestrunDropdown<CalculationType>(
      calculationChoices(), inputs_.variable.calculationType,
      [](const CalculationType& t) { return formText(std::string(toName(t))); },
      [self](CalculationType t) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.calculationType = t}));
      },
      o);
  d->setObjectName(QStringLiteral("calculationDropdown"));
  return d;
}

KestrunDropdownButton* GraphSelectorForm::makeGraphTypeDropdown(double width) {
  QPointer<GraphSelectorForm> self(this);
  KestrunDropdownButton::Options o;
  o.hint = QStringLiteral("Graph type");
  o.label = QStringLiteral("Visualization");
  o.width = width;
  auto* d = makeKestrunDropdown<GraphType>(
      allGraphTypes(), inputs_.variable.type, [](const GraphType& t) { return formText(graphTypeLabel(t)); },
      [self](GraphType t) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.type = t}));
      },
      o);
  d->setObjectName(QStringLiteral("graphTypeDropdown"));
  return d;
}

KestrunDropdownButton* GraphSelectorForm::makeValueLabelDropdown(const QString& label, double width) {
  QPointer<GraphSelectorForm> self(this);
  KestrunDropdownButton::Options o;
  o.hint = QStringLiteral("Show values");
  o.label = label;
  o.width = width;
  auto* d = makeKestrunDropdown<GraphValueLabelMode>(
      {GraphValueLabelMode::off, GraphValueLabelMode::all, GraphValueLabelMode::extremes}, inputs_.variable.valueLabelMode,
      [](const GraphValueLabelMode& m) { return formText(valueLabelModeLabel(m)); },
      [self](GraphValueLabelMode m) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.valueLabelMode = m}));
      },
      o);
  d->setObjectName(QStringLiteral("valueLabelDropdown"));
  return d;
}

KestrunDropdownButton* GraphSelectorForm::makeYAxisDropdown(double width) {
  QPointer<GraphSelectorForm> self(this);
  KestrunDropdownButton::Options o;
  o.hint = QStringLiteral("Y-Axis Side");
  o.label = QStringLiteral("Y-Axis");
  o.width = width;
  auto* d = makeKestrunDropdown<YAxisSide>(
      {YAxisSide::left, YAxisSide::right}, inputs_.variable.yAxisSide, [](const YAxisSide& s) { return formText(yAxisSideLabel(s)); },
      [self](YAxisSide s) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.yAxisSide = s}));
      },
      o);
  d->setObjectName(QStringLiteral("yAxisDropdown"));
  return d;
}

KestrunDropdownButton* GraphSelectorForm::makeXAxisDropdown(double width) {
  QPointer<GraphSelectorForm> self(this);
  KestrunDropdownButton::Options o;
  o.hint = QStringLiteral("X-Axis Side");
  o.label = QStringLiteral("X-Axis");
  o.width = width;
  auto* d = makeKestrunDropdown<XAxisSide>(
      {XAxisSide::bottom, XAxisSide::top}, inputs_.variable.xAxisSide, [](const XAxisSide& s) { return formText(xAxisSideLabel(s)); },
      [self](XAxisSide s) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.xAxisSide = s}));
      },
      o);
  d->setObjectName(QStringLiteral("xAxisDropdown"));
  return d;
}

QWidget* GraphSelectorForm::makeNameField(double width) {
  QPointer<GraphSelectorForm> self(this);
  auto* field = new KestrunSaveableTextField(
      formText(inputs_.variable.name),
      [self](const QString& text) {
        if (self) self->changeVariable(self->inputs_.variable.copyWith({.name = text.toStdString()}));
      },
      QStringLiteral("Display Name"), QStringLiteral("Use custom name"),
      width > 0 ? std::optional<double>(width) : std::nullopt);
  field->setObjectName(QStringLiteral("displayNameField"));
  return field;
}

QWidget* GraphSelectorForm::makeTimeRangePicker() {
  if (!inputs_.variable.timeRange) return nullptr;
  QPointer<GraphSelectorForm> self(this);
  auto* picker = new KestrunWidgetTimeRangePickerWithSettings(
      *inputs_.variable.timeRange,
      [self](const KestrunTimeRange& r) {
        if (self) runSelectorGuarded("time range", [&] { self->changeOwnTimeRange(r); });
      },
      services_->clock);
  picker->setObjectName(QStringLiteral("metricTimeRangePicker"));
  return picker;
}

QWidget* GraphSelectorForm::makeFilterChips() {
  if (inputs_.variable.filters.empty() || !hasFilterInput()) return nullptr;
  QPointer<GraphSelectorForm> self(this);
  auto* chips = new QWidget();
  chips->setObjectName(QStringLiteral("metricFilterChips"));
  auto* flow = new FlowLayout(chips, 0, 6, 6);
  for (size_t i = 0; i < inputs_.variable.filters.size(); ++i)
    flow->addWidget(new KestrunFilterChip(inputs_.variable.filters[i], [self, i] {
      if (self) self->removeFilterAt(i);
    }));
  return chips;
}

QWidget* GraphSelectorForm::makeSwatch(int width, int height) {
  QPointer<GraphSelectorForm> self(this);
  return new ColorSwatch(currentColor_, width, height, [self] {
    if (self) self->openColorDialog();
  });
}

}  // namespace kestrun
