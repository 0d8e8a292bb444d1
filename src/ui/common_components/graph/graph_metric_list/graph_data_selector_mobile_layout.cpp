#include "ui/common_components/graph/graph_metric_list/graph_data_selector_mobile_layout.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common_components/graph/limits/graph_limit_editor_mobile.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/color_picker/kestrun_color_picker.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/filter_input/kestrun_filter_chip.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"
#include "ui/shared/widget_editor/filter_input_factory.h"
#include "ui/shared/widget_editor/kestrun_widget_time_range_picker_with_settings.h"

namespace kestrun {
namespace {


QString tr2(bool finnish, const char* en, const char* fi) { return QString::fromUtf8(finnish ? fi : en); }
QString sheetText(const std::string& s) { return QString::fromStdString(s); }

KestrunIconButton* rowButton(char32_t g, const QString& tooltip, std::function<void()> f, bool destructive = false) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = 18;
  o.destructive = destructive;
  auto* b = new KestrunIconButton(g, std::move(f), o);
  b->setObjectName(tooltip);
  return b;
}

class Clickable : public QWidget {
 public:
  explicit Clickable(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

class Swatch : public QAbstractButton {
 public:
  Swatch(ArgbColor color, bool selected, bool more) : color_(color), selected_(selected), more_(more) {
    setFixedSize(40, 40);
    setCheckable(!more);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = argb(appTheme().scheme.onSurface);
    const QPointF c = QRectF(rect()).center();
    if (more_) {
      p.setPen(QPen(withOpacity(text, 0.3), 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 15, 15);
      p.setFont(iconFont(16));
      p.setPen(withOpacity(text, 0.7));
      p.drawText(rect(), Qt::AlignCenter, glyphText(glyph::plus));
      return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(color_ | 0xFF000000u));
    p.drawEllipse(c, 15, 15);
    if (selected_) {
      p.setPen(QPen(text, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 19, 19);
    }
  }

 private:
  ArgbColor color_;
  bool selected_;
  bool more_;
};

}  // namespace

// ---- collapsible section ----

CollapsibleSection::CollapsibleSection(const QString& title, QList<QWidget*> children, bool isExpanded,
                                       std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), expanded_(isExpanded) {
  setObjectName(title);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  header_ = new Clickable(std::move(onToggle));
  header_->setObjectName(QStringLiteral("collapsibleHeader"));
  auto* h = new QHBoxLayout(header_);
  h->setContentsMargins(16, 12, 16, 8);
  h->addWidget(new ThemedLabel(title, [] { return appTheme().text.titleSmall.withWeight(600); }), 1);
  auto* indicator = new GlyphLabel(glyph::chevronDown, 20, withOpacity(argb(appTheme().scheme.onSurface), 0.6));
  // Half a turn while expanded.
  if (expanded_) indicator->setRotation(3.14159265358979);
  h->addWidget(indicator);
  col->addWidget(header_);
  if (expanded_) {
    IosSettingsSectionOptions o;
    col->addWidget(new IosSettingsSection(children, o));
  } else {
    for (QWidget* c : children) delete c;
  }
}

// ---- swatches ----

MetricColorSwatches::MetricColorSwatches(ArgbColor selectedColor, std::vector<ArgbColor> colors, const QString& moreLabel,
                                         std::function<void(ArgbColor)> onColorSelected, std::function<void()> onMoreColors,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("metricColorSwatches"));
  bool inPalette = false;
  for (ArgbColor c : colors) inPalette = inPalette || sameColor(c, selectedColor);
  if (!inPalette) shown_.push_back(selectedColor);
  shown_.insert(shown_.end(), colors.begin(), colors.end());
  auto* flow = new FlowLayout(this, 0, 6, 6);
  for (size_t i = 0; i < shown_.size(); ++i) {
    const bool selected = sameColor(shown_[i], selectedColor) && selected_ < 0;
    if (selected) selected_ = static_cast<int>(i);
    auto* s = new Swatch(shown_[i], selected, false);
    s->setAccessibleName(QColor::fromRgba(shown_[i]).name());
    const ArgbColor c = shown_[i];
    connect(s, &QAbstractButton::clicked, this, [onColorSelected, c] {
      if (onColorSelected) onColorSelected(c);
    });
    flow->addWidget(s);
  }
  auto* more = new Swatch(0, false, true);
  more->setToolTip(moreLabel);
  more->setAccessibleName(moreLabel);
  more->setObjectName(QStringLiteral("moreColors"));
  connect(more, &QAbstractButton::clicked, this, [onMoreColors] {
    if (onMoreColors) onMoreColors();
  });
  flow->addWidget(more);
}

// ---- sheet ----

EditMetricBottomSheet::EditMetricBottomSheet(Inputs inputs, GraphSelectorServicesPtr services, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), services_(std::move(services)), local_(inputs_.variable) {
  setObjectName(QStringLiteral("editMetricSheet"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 16);
  if (services_->customMetrics)
    connect(services_->customMetrics.get(), &CustomMetricNamesSource::changed, this, [this] { rebuild(); });
  rebuild();
}

std::vector<KestrunQuerableMetric> EditMetricBottomSheet::offeredMetrics() const {
  return withCustomMetrics(inputs_.querableMetrics, services_->customMetricNames());
}

void EditMetricBottomSheet::updateVariable(const KestrunVariable& variable) {
  local_ = variable;
  rebuild();
  runSelectorGuarded("sheet change", [&] {
    if (inputs_.onChanged) inputs_.onChanged(variable);
  });
}

void EditMetricBottomSheet::chooseMetric(const KestrunQuerableMetric& entry) {
  updateVariable(kestrun::chooseMetric(local_, entry, services_->choiceContext(), false));
}

void EditMetricBottomSheet::setCalculation(CalculationType type) { updateVariable(local_.copyWith({.calculationType = type})); }
void EditMetricBottomSheet::setAdvancedExpanded(bool open) { advancedExpanded_ = open; rebuild(); }
void EditMetricBottomSheet::setVisualizationsExpanded(bool open) { visualizationsExpanded_ = open; rebuild(); }
void EditMetricBottomSheet::setExtraVisualizationsExpanded(bool open) { extraVisualizationsExpanded_ = open; rebuild(); }
void EditMetricBottomSheet::setMetricSpecificSettingsExpanded(bool open) { metricSpecificSettingsExpanded_ = open; rebuild(); }
void EditMetricBottomSheet::showAllStyles() { showAllStyles_ = true; rebuild(); }

void EditMetricBottomSheet::useMetricSpecificTime() {
  updateVariable(local_.copyWith({.timeRange = metricSpecificStartRange(inputs_.timeRange, services_->now())}));
}

void EditMetricBottomSheet::clearMetricSpecificTime() {
  runSelectorGuarded("clear time range", [&] {
    if (inputs_.onClearTimeRange) inputs_.onClearTimeRange();
  });
  updateVariable(withoutTimeRange(local_));
}

std::vector<QString> EditMetricBottomSheet::trendLabels() const {
  std::vector<QString> out;
  for (auto* row : findChildren<FormRow*>(QStringLiteral("trendRow")))
    if (auto* box = row->findChild<KestrunCheckbox*>()) out.push_back(box->objectName());
  return out;
}

QWidget* EditMetricBottomSheet::sheetField(const QString& label, QWidget* control, QWidget* trailing) {
  auto* field = new QWidget();
  field->setObjectName(label);
  auto* col = new QVBoxLayout(field);
  col->setContentsMargins(16, 8, 16, 8);
  col->setSpacing(6);
  auto* head = new QHBoxLayout();
  head->addWidget(new ThemedLabel(label, [] {
                    const auto& t = appTheme();
                    return t.text.bodyMedium.withColor(withOpacity(argb(t.scheme.onSurface), 0.6).rgba());
                  }),
                  1);
  if (trailing) head->addWidget(trailing);
  col->addLayout(head);
  col->addWidget(control);
  return field;
}

QWidget* EditMetricBottomSheet::buildCalculate() {
  QPointer<EditMetricBottomSheet> self(this);
  const auto entry = selectedMetricEntry(offeredMetrics(), local_.metric);
  const auto options = calculationOptions(entry, local_.calculationType, inputs_.availableCalculationTypes);
  std::vector<CalculationType> quick;
  for (auto t : options)
    if (t != CalculationType::cumulative) quick.push_back(t);
  const CalculationType shown =
      local_.calculationType == CalculationType::cumulative ? CalculationType::sum : local_.calculationType;
  const bool hasCumulative = std::find(options.begin(), options.end(), CalculationType::cumulative) != options.end();
  const auto shownAt = std::find(quick.begin(), quick.end(), shown);
  QWidget* control = nullptr;
  if (quick.size() >= 2 && quick.size() <= 4 && shownAt != quick.end()) {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    QStringList labels;
    for (auto t : quick) labels << sheetText(calculationLabel(t, finnish_));
    auto* seg = new KestrunSegmentedControl(labels, static_cast<int>(shownAt - quick.begin()), [self, quick](int i) {
      if (self && i >= 0 && static_cast<size_t>(i) < quick.size()) self->setCalculation(quick[static_cast<size_t>(i)]);
    });
    seg->setObjectName(QStringLiteral("metric_sheet_calculate"));
    col->addWidget(seg);
    if (hasCumulative) {
      const bool running = local_.calculationType == CalculationType::cumulative;
      auto* row = new Clickable([self] {
        if (!self) return;
        self->setCalculation(self->local_.calculationType == CalculationType::cumulative ? CalculationType::sum
                                                                                          : CalculationType::cumulative);
      });
      row->setObjectName(QStringLiteral("metric_sheet_running_total"));
      row->setMinimumHeight(44);
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      rl->addWidget(new ThemedLabel(tr2(finnish_, "Running total", "Juokseva summa"), [] { return appTheme().text.bodyMedium; }), 1);
      auto* check = new KestrunCheckbox(running, [self](bool on) {
        if (self) self->setCalculation(on ? CalculationType::cumulative : CalculationType::sum);
      });
      check->setObjectName(QStringLiteral("runningTotalCheckbox"));
      rl->addWidget(check);
      col->addWidget(row);
    }
    control = box;
  } else {
    KestrunDropdownButton::Options o;
    o.hint = tr2(finnish_, "Calculate", "Laske");
    const bool fi = finnish_;
    control = makeKestrunDropdown<CalculationType>(
        options, local_.calculationType, [fi](const CalculationType& t) { return sheetText(calculationLabel(t, fi)); },
        [self](CalculationType t) {
          if (self) self->setCalculation(t);
        },
        o);
    control->setObjectName(QStringLiteral("metric_sheet_calculate_dropdown"));
  }
  return sheetField(tr2(finnish_, "Calculate", "Laske"), control);
}

QWidget* EditMetricBottomSheet::buildStyle() {
  QPointer<EditMetricBottomSheet> self(this);
  const GraphType t = local_.type;
  const bool quick = !showAllStyles_ && (t == GraphType::line || t == GraphType::bar || t == GraphType::point);
  if (quick) {
    const std::vector<GraphType> types{GraphType::line, GraphType::bar, GraphType::point};
    const int index = t == GraphType::line ? 0 : t == GraphType::bar ? 1 : 2;
    auto* seg = new KestrunSegmentedControl(
        {tr2(finnish_, "Line", "Viiva"), tr2(finnish_, "Bar", "Palkki"), tr2(finnish_, "Dots", "Pisteet")}, index,
        [self, types](int i) {
          if (self && i >= 0 && i < 3) self->updateVariable(self->local_.copyWith({.type = types[static_cast<size_t>(i)]}));
        });
    seg->setObjectName(QStringLiteral("metric_sheet_style"));
    auto* more = new KestrunTextButton(tr2(finnish_, "More styles", "Lis\u00E4\u00E4 tyylej\u00E4"), [self] {
      if (self) self->showAllStyles();
    });
    more->setObjectName(QStringLiteral("moreStyles"));
    return sheetField(tr2(finnish_, "Style", "Tyyli"), seg, more);
  }
  KestrunDropdownButton::Options o;
  o.hint = tr2(finnish_, "Style", "Tyyli");
  auto* d = makeKestrunDropdown<GraphType>(
      allGraphTypes(), t, [](const GraphType& g) { return sheetText(graphTypeLabel(g)); },
      [self](GraphType g) {
        if (self) self->updateVariable(self->local_.copyWith({.type = g}));
      },
      o);
  d->setObjectName(QStringLiteral("metric_sheet_style_dropdown"));
  return sheetField(tr2(finnish_, "Style", "Tyyli"), d);
}

void EditMetricBottomSheet::pickMoreColors(ArgbColor current, std::function<void(ArgbColor)> onPicked) {
  const bool fi = finnish_;
  auto pending = std::make_shared<ArgbColor>(current);
  const bool native = KestrunDialog::useNativePresentation(this);
  KestrunDialog::showBuilderIndexed(
      this,
      [pending, onPicked, fi, native](KestrunDialog::Closer close) -> QWidget* {
        KestrunColorPicker::Options o;
        o.showAlpha = true;
        o.width = 300;
        auto* picker = new KestrunColorPicker(*pending, o);
        picker->setObjectName(QStringLiteral("moreColorsPicker"));
        QObject::connect(picker, &KestrunColorPicker::colorChanged, picker,
                         [pending](uint32_t c) { *pending = ensureColorNotTransparent(c); });
        auto* scroll = new QScrollArea();
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(picker);
        scroll->setMinimumHeight(picker->sizeHint().height() + 4);
        auto* cancel = new KestrunTextButton(tr2(fi, "Cancel", "Peruuta"), [close] { close(std::nullopt); });
        auto* save = new KestrunButton(tr2(fi, "Save", "Tallenna"), [close, pending, onPicked] {
          runSelectorGuarded("more colors", [&] {
            if (onPicked) onPicked(*pending);
          });
          close(1);
        });
        save->setLeadingGlyph(glyph::check);
        const QString title = tr2(fi, "More colors", "Lis\u00E4\u00E4 v\u00E4rej\u00E4");
        if (!native) return new KestrunDialogChrome(true, scroll, title, {}, {cancel, save}, 800);
        auto* body = new QWidget();
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(scroll);
        auto* row = new QHBoxLayout();
        cancel->setShrinkWrap(false);
        save->setShrinkWrap(false);
        row->addWidget(cancel, 1);
        row->addWidget(save, 1);
        col->addLayout(row);
        return body;
      },
      tr2(fi, "More colors", "Lis\u00E4\u00E4 v\u00E4rej\u00E4"), false);
}

void EditMetricBottomSheet::rebuild() {
  finnish_ = isFinnish(this);
  QPointer<EditMetricBottomSheet> self(this);
  if (limitEditor_) limitEditor_->setParent(nullptr);
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  auto* l = new QVBoxLayout(content_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  column_->addWidget(content_);
  const bool box = inputs_.coordinatesType == CoordinatesType::box;
  const bool polar = inputs_.coordinatesType == CoordinatesType::polar;
  const bool child = inputs_.isChild;
  const bool parent = isCompositeParent(local_, child);
  const bool hasChildren = hidesParentName(local_, child);
  const bool fi = finnish_;

  if (!parent) {
    QuerableMetricsDropdownOptions o;
    o.label = QStringLiteral("Metric");
    o.showLabel = false;
    o.width = QuerableMetricsDropdownOptions::kFillWidth;
    const auto offered = offeredMetrics();
    o.items = offered;
    o.selectedMetric = selectedMetricEntry(offered, local_.metric);
    o.recents = services_->recents;
    const auto entry = o.selectedMetric;
    const std::string metric = local_.metric;
    o.triggerBuilder = [entry, metric, fi](std::function<void()> open) -> QWidget* {
      IosSettingsListTileOptions t;
      t.title = metric.empty() ? tr2(fi, "Choose a metric", "Valitse mittari") : sheetText(metricDisplayName(entry, metric));
      if (auto sub = metricSubtitle(entry, metric)) t.subtitle = sheetText(*sub);
      t.onTap = std::move(open);
      t.type = IosSettingsListTileType::navigation;
      t.minHeight = 44;
      auto* tile = new IosSettingsListTile(t);
      tile->setObjectName(QStringLiteral("metricTile"));
      return tile;
    };
    o.onSelected = [self](const KestrunQuerableMetric& m) {
      if (self) self->chooseMetric(m);
    };
    auto* picker = new QuerableMetricsDropdown2(std::move(o));
    picker->setObjectName(QStringLiteral("metricPicker"));
    l->addWidget(new IosSettingsSection({picker}));
  }
  if (!hasChildren) {
    auto* name = new KestrunSaveableTextField(
        sheetText(local_.name),
        [self](const QString& text) {
          if (self) self->updateVariable(self->local_.copyWith({.name = text.toStdString()}));
        },
        tr2(fi, "Display name", "N\u00E4ytt\u00F6nimi"), tr2(fi, "Use custom name", "K\u00E4yt\u00E4 omaa nime\u00E4"));
    name->setObjectName(QStringLiteral("displayNameField"));
    l->addWidget(new IosSettingsSection({name}));
  }
  QList<QWidget*> appearance;
  if (!parent) appearance << buildCalculate();
  if (box && !child) appearance << buildStyle();
  if (!polar && !child) {
    auto* axis = new KestrunSegmentedControl({tr2(fi, "Left", "Vasen"), tr2(fi, "Right", "Oikea")},
                                             local_.yAxisSide == YAxisSide::left ? 0 : 1, [self](int i) {
                                               if (self)
                                                 self->updateVariable(self->local_.copyWith(
                                                     {.yAxisSide = i == 0 ? YAxisSide::left : YAxisSide::right}));
                                             });
    axis->setObjectName(QStringLiteral("metric_sheet_axis"));
    appearance << sheetField(tr2(fi, "Axis", "Akseli"), axis);
  }
  if (!polar && !parent) {
    auto* swatches = new MetricColorSwatches(
        local_.color, std::vector<ArgbColor>(kMetricColorPalette.begin(), kMetricColorPalette.begin() + 6),
        tr2(fi, "More colors", "Lis\u00E4\u00E4 v\u00E4rej\u00E4"),
        [self](ArgbColor c) {
          if (self) self->updateVariable(self->local_.copyWith({.color = c}));
        },
        [self] {
          if (!self) return;
          self->pickMoreColors(self->local_.color, [self](ArgbColor c) {
            if (self) self->updateVariable(self->local_.copyWith({.color = c}));
          });
        });
    appearance << sheetField(tr2(fi, "Color", "V\u00E4ri"), swatches);
  }
  if (!appearance.isEmpty()) {
    IosSettingsSectionOptions o;
    o.header = tr2(fi, "Appearance", "Ulkoasu");
    auto* section = new IosSettingsSection(appearance, o);
    section->setObjectName(QStringLiteral("appearanceSection"));
    l->addWidget(section);
  }
  QList<QWidget*> advanced;
  if (!polar && !child) {
    KestrunDropdownButton::Options o;
    o.hint = o.label = tr2(fi, "X-axis side", "X-akselin puoli");
    auto* d = makeKestrunDropdown<XAxisSide>(
        {XAxisSide::bottom, XAxisSide::top}, local_.xAxisSide,
        [fi](const XAxisSide& s) { return s == XAxisSide::bottom ? tr2(fi, "Bottom", "Alhaalla") : tr2(fi, "Top", "Ylh\u00E4\u00E4ll\u00E4"); },
        [self](XAxisSide s) {
          if (self) self->updateVariable(self->local_.copyWith({.xAxisSide = s}));
        },
        o);
    d->setObjectName(QStringLiteral("metric_sheet_x_axis_side"));
    advanced << d;
  }
  if (!child && !parent && offersValueLabels(local_.type)) {
    KestrunDropdownButton::Options o;
    o.hint = o.label = QStringLiteral("Show values");
    auto* d = makeKestrunDropdown<GraphValueLabelMode>(
        {GraphValueLabelMode::off, GraphValueLabelMode::all, GraphValueLabelMode::extremes}, local_.valueLabelMode,
        [](const GraphValueLabelMode& m) { return sheetText(valueLabelModeLabel(m)); },
        [self](GraphValueLabelMode m) {
          if (self) self->updateVariable(self->local_.copyWith({.valueLabelMode = m}));
        },
        o);
    d->setObjectName(QStringLiteral("metric_sheet_show_values"));
    advanced << d;
  }
  if (!advanced.isEmpty())
    l->addWidget(new CollapsibleSection(tr2(fi, "Advanced", "Lis\u00E4asetukset"), advanced, advancedExpanded_, [self] {
      if (self) self->setAdvancedExpanded(!self->advancedExpanded_);
    }));
  if (!child && !parent) {
    QList<QWidget*> trends;
    const TrendOptions offered = trendOptions(local_.type, inputs_.coordinatesType);
    const auto add = [&](bool show, const QString& label, bool value,
                         std::function<KestrunVariable(const KestrunVariable&, bool)> set) {
      if (!show) return;
      auto* row = FormRow::checkbox(label, [self, set](bool on) {
        if (self) self->updateVariable(set(self->local_, on));
      }, value);
      row->setObjectName(QStringLiteral("trendRow"));
      if (auto* c = row->findChild<KestrunCheckbox*>()) c->setObjectName(label);
      trends << row;
    };
    add(offered.average, QStringLiteral("Show average"), local_.showAverage,
        [](const KestrunVariable& x, bool on) { return x.copyWith({.showAverage = on}); });
    add(offered.movingAverage, QStringLiteral("Show moving average"), local_.showMovingAverage,
        [](const KestrunVariable& x, bool on) { return x.copyWith({.showMovingAverage = on}); });
    add(offered.linearTrend, QStringLiteral("Show linear trendline"), local_.showLinearTrend,
        [](const KestrunVariable& x, bool on) { return x.copyWith({.showLinearTrend = on}); });
    l->addWidget(new CollapsibleSection(QStringLiteral("Trends"), trends, visualizationsExpanded_, [self] {
      if (self) self->setVisualizationsExpanded(!self->visualizationsExpanded_);
    }));
  }
  if (!child && supportsParentOnlyOverlays(local_.type)) {
    QList<QWidget*> extra;
    if (extraVisualizationsExpanded_) {
      if (!limitEditor_)
        limitEditor_ = new GraphLimitEditorMobile(
            local_.limits,
            [self](const std::vector<GraphLimit>& limits) {
              if (self) self->updateVariable(self->local_.copyWith({.limits = limits}));
            },
            services_->limits);
      else
        limitEditor_->setLimits(local_.limits);
      extra << limitEditor_;
    } else if (limitEditor_) {
      limitEditor_->deleteLater();
      limitEditor_ = nullptr;
    }
    l->addWidget(new CollapsibleSection(QStringLiteral("Extra visualizations"), extra, extraVisualizationsExpanded_, [self] {
      if (self) self->setExtraVisualizationsExpanded(!self->extraVisualizationsExpanded_);
    }));
  }
  if (!parent) {
    QList<QWidget*> rows;
    if (hasFilterInput()) {
      auto* head = new QWidget();
      auto* hl = new QHBoxLayout(head);
      hl->setContentsMargins(0, 0, 0, 0);
      hl->addWidget(new ThemedLabel(QStringLiteral("Metric specific filters"), [] { return appTheme().text.bodyMedium; }), 1);
      hl->addWidget(new KestrunTextButton(QStringLiteral("Use Global Filters"), [self] {
        if (self) self->updateVariable(self->local_.copyWith({.filters = std::vector<KestrunFilter>{}}));
      }));
      rows << head;
      if (QWidget* input = createFilterInput(local_.filters, [self](const std::vector<KestrunFilter>& f) {
            if (self) self->updateVariable(self->local_.copyWith({.filters = f}));
          }))
        rows << input;
      if (!local_.filters.empty()) {
        auto* chips = new QWidget();
        auto* flow = new FlowLayout(chips, 0, 6, 6);
        for (size_t i = 0; i < local_.filters.size(); ++i)
          flow->addWidget(new KestrunFilterChip(local_.filters[i], [self, i] {
            if (!self || i >= self->local_.filters.size()) return;
            auto f = self->local_.filters;
            f.erase(f.begin() + static_cast<std::ptrdiff_t>(i));
            self->updateVariable(self->local_.copyWith({.filters = f}));
          }));
        rows << chips;
      }
    }
    if (!local_.timeRange) {
      auto* use = new Clickable([self] {
        if (self) self->useMetricSpecificTime();
      });
      use->setObjectName(QStringLiteral("useMetricSpecificTime"));
      auto* ul = new QHBoxLayout(use);
      ul->setContentsMargins(0, 8, 0, 8);
      ul->addWidget(new ThemedLabel(QStringLiteral("Use metric specific time"), [] { return appTheme().text.bodyMedium; }), 1);
      ul->addWidget(new GlyphLabel(glyph::calendar, 18));
      rows << use;
    } else {
      auto* line = new QWidget();
      auto* ll = new QHBoxLayout(line);
      ll->setContentsMargins(0, 0, 0, 0);
      ll->addWidget(new ThemedLabel(QStringLiteral("Metric specific time range"), [] { return appTheme().text.bodyMedium; }), 1);
      ll->addWidget(rowButton(glyph::close, QStringLiteral("Clear metric specific time range"), [self] {
        if (self) self->clearMetricSpecificTime();
      }, true));
      rows << line;
      auto* picker = new KestrunWidgetTimeRangePickerWithSettings(
          *local_.timeRange,
          [self](const KestrunTimeRange& r) {
            if (self) self->updateVariable(self->local_.copyWith({.timeRange = r}));
          },
          services_->clock);
      rows << picker;
    }
    l->addWidget(new CollapsibleSection(QStringLiteral("Metric specific Settings"), rows, metricSpecificSettingsExpanded_, [self] {
      if (self) self->setMetricSpecificSettingsExpanded(!self->metricSpecificSettingsExpanded_);
    }));
  }
  auto* remove = new KestrunTextIconButton(glyph::trash, tr2(fi, "Remove metric", "Poista mittari"), [self] {
    if (!self) return;
    auto onRemove = self->inputs_.onRemove;
    if (self->close_) self->close_();
    runSelectorGuarded("remove", [&] {
      if (onRemove) onRemove();
    });
  });
  remove->setObjectName(QStringLiteral("sheetRemoveMetric"));
  auto* removeRow = new QHBoxLayout();
  removeRow->addStretch(1);
  removeRow->addWidget(remove);
  removeRow->addStretch(1);
  l->addLayout(removeRow);
}

// ---- row ----

GraphDataSelectorMobileLayout::GraphDataSelectorMobileLayout(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                                                             GraphSelectorServicesPtr services, QWidget* parent)
    : GraphSelectorForm(std::move(inputs), std::move(callbacks), std::move(services), parent), local_(inputs_.variable) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  refresh();
}

QString GraphDataSelectorMobileLayout::displayName() const { return sheetText(variableDisplayName(local_, inputs_.isChild)); }

void GraphDataSelectorMobileLayout::refresh() {
  if (!(inputs_.variable == local_)) local_ = inputs_.variable;
  QPointer<GraphDataSelectorMobileLayout> self(this);
  if (row_) {
    row_->hide();
    row_->deleteLater();
  }
  row_ = new QWidget(this);
  row_->setObjectName(QStringLiteral("mobileMetricRow"));
  auto* l = new QHBoxLayout(row_);
  l->setContentsMargins(4, 2, 4, 2);
  l->setSpacing(4);
  auto* number = new ThemedLabel(QString::number(local_.position + 1), [] { return appTheme().text.labelLarge; });
  number->setObjectName(QStringLiteral("metricNumber"));
  l->addWidget(number);
  l->addWidget(rowButton(glyph::arrowUp, QStringLiteral("Move up"), [self] {
    if (self && self->callbacks_.onMoveUp) runSelectorGuarded("move up", self->callbacks_.onMoveUp);
  }));
  l->addWidget(rowButton(glyph::arrowDown, QStringLiteral("Move down"), [self] {
    if (self && self->callbacks_.onMoveDown) runSelectorGuarded("move down", self->callbacks_.onMoveDown);
  }));
  l->addWidget(rowButton(glyph::trash, QStringLiteral("Remove variable"), [self] {
    if (self && self->callbacks_.onRemove) runSelectorGuarded("remove", [&] { self->callbacks_.onRemove(self->local_); });
  }, true));
  auto* name = new ThemedLabel(displayName(), [] { return appTheme().text.bodyLarge; });
  name->setObjectName(QStringLiteral("mobileMetricName"));
  name->setElide(true);
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(name, 1);
  l->addWidget(rowButton(glyph::pencil, QStringLiteral("Edit metric"), [self] {
    if (self) self->showEditBottomSheet();
  }));
  column_->addWidget(row_);
}

void GraphDataSelectorMobileLayout::fromSheet(const KestrunVariable& variable) {
  local_ = variable;
  if (auto* name = row_->findChild<ThemedLabel*>(QStringLiteral("mobileMetricName"))) name->setText(displayName());
  changeVariable(variable);
}

void GraphDataSelectorMobileLayout::showEditBottomSheet() {
  QPointer<GraphDataSelectorMobileLayout> self(this);
  const bool fi = isFinnish(this);
  auto closer = std::make_shared<KestrunDialog::Closer>();
  KestrunPageSheetOptions o;
  o.title = tr2(fi, "Edit metric", "Muokkaa mittaria");
  o.showCloseButton = false;
  o.initialHeightRatio = 0.85;
  o.maxHeightRatio = 0.95;
  auto* done = new KestrunTextButton(tr2(fi, "Done", "Valmis"), [closer] {
    if (*closer) (*closer)(std::nullopt);
  });
  done->setObjectName(QStringLiteral("sheetDone"));
  o.trailing = done;
  EditMetricBottomSheet::Inputs in;
  in.variable = local_;
  in.querableMetrics = catalogueMetricChoices(services_->readCatalogue(), inputs_.configuration.xAxisType);
  in.availableCalculationTypes = calculationChoices();
  in.coordinatesType = inputs_.coordinatesType;
  in.isChild = inputs_.isChild;
  in.timeRange = inputs_.timeRange;
  in.onClearTimeRange = [self] {
    if (self) self->clearOwnTimeRange();
  };
  in.onRemove = [self] {
    if (self && self->callbacks_.onRemove) self->callbacks_.onRemove(self->local_);
  };
  in.onChanged = [self](const KestrunVariable& v) {
    if (self) self->fromSheet(v);
  };
  auto services = services_;
  KestrunDialog::showPageSheetIndexed(
      this,
      [self, closer, in, services](KestrunDialog::Closer close) -> QWidget* {
        *closer = close;
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("editMetricScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* sheet = new EditMetricBottomSheet(in, services);
        sheet->setOnClose([close] { close(std::nullopt); });
        scroll->setWidget(sheet);
        if (self) self->sheet_ = sheet;
        return scroll;
      },
      o);
}

}  // namespace kestrun
