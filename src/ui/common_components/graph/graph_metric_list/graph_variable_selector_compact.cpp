#include "ui/common_components/graph/graph_metric_list/graph_variable_selector_compact.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/common_components/graph/limits/graph_limit_editor.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"
#include "ui/shared/widget_editor/filter_input_factory.h"

namespace kestrun {
namespace {


KestrunIconButton* small(char32_t g, const QString& tooltip, std::function<void()> f, bool destructive = false) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = 16;
  o.destructive = destructive;
  auto* b = new KestrunIconButton(g, std::move(f), o);
  b->setObjectName(tooltip);
  return b;
}

// A tappable line: icon and text.
class TapRow : public QWidget {
 public:
  TapRow(char32_t g, const QString& text, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("tapRow"));
    setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 4, 0, 4);
    l->addWidget(new GlyphLabel(g, 16, argb(appTheme().scheme.onSurfaceVariant)));
    l->addWidget(new ThemedLabel(text, [] { return appTheme().text.bodyMedium; }), 1);
  }

 void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QWidget* group(const QString& title, const QList<QWidget*>& rows) {
  auto* g = new QWidget();
  g->setObjectName(title.isEmpty() ? QStringLiteral("compactGroup") : title);
  auto* l = new QVBoxLayout(g);
  l->setContentsMargins(0, 4, 0, 4);
  l->setSpacing(8);
  if (!title.isEmpty()) l->addWidget(new ThemedLabel(title, [] { return appTheme().text.titleSmall; }));
  for (QWidget* r : rows) l->addWidget(r);
  return g;
}

}  // namespace

GraphVariableSelectorCompact::GraphVariableSelectorCompact(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                                                           GraphSelectorServicesPtr services, QWidget* parent)
    : GraphSelectorForm(std::move(inputs), std::move(callbacks), std::move(services), parent) {
  setAttribute(Qt::WA_StyledBackground, false);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(8, 6, 8, 6);
  column_->setSpacing(0);
  collapseAnim_ = new QVariantAnimation(this);
  collapseAnim_->setDuration(250);
  collapseAnim_->setEasingCurve(QEasingCurve::InOutCubic);
  collapseAnim_->setStartValue(0.0);
  collapseAnim_->setEndValue(1.0);
  connect(collapseAnim_, &QVariantAnimation::valueChanged, this, [this] { applyCollapse(); });
  connect(collapseAnim_, &QVariantAnimation::finished, this, [this] { applyCollapse(); });
  bodyClip_ = new QWidget(this);
  bodyClip_->setObjectName(QStringLiteral("compactBody"));
  auto* clip = new QVBoxLayout(bodyClip_);
  clip->setContentsMargins(0, 0, 0, 0);
  clip->setAlignment(Qt::AlignTop);
  refresh();
  applyCollapse();
}

double GraphVariableSelectorCompact::collapseValue() const {
  return collapseAnim_->state() == QAbstractAnimation::Running ? collapseAnim_->currentValue().toDouble()
                                                                : (collapsed_ ? 0.0 : 1.0);
}

void GraphVariableSelectorCompact::refresh() {
  if (header_) {
    header_->hide();
    header_->deleteLater();
  }
  header_ = buildCollapsedHeader();
  column_->insertWidget(0, header_);
  if (body_) {
    if (limitEditor_) limitEditor_->setParent(nullptr);  // kept across the re-render
    body_->hide();
    body_->deleteLater();
  }
  body_ = buildExpandedContent();
  bodyClip_->layout()->addWidget(body_);
  if (column_->indexOf(bodyClip_) < 0) column_->addWidget(bodyClip_);
  applyCollapse();
}

QString GraphVariableSelectorCompact::titleText() const {
  return QString::fromStdString(compactSelectorTitle(inputs_.variable, inputs_.isChild));
}

QWidget* GraphVariableSelectorCompact::buildCollapsedHeader() {
  QPointer<GraphVariableSelectorCompact> self(this);
  auto* h = new QWidget();
  h->setObjectName(QStringLiteral("compactHeader"));
  auto* l = new QHBoxLayout(h);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  auto* number = new ThemedLabel(QString::number(inputs_.variable.position + 1), [] { return appTheme().text.labelLarge; });
  number->setFixedWidth(24);
  number->setAlignment(Qt::AlignCenter);
  l->addWidget(number);
  l->addWidget(small(glyph::arrowUp, QStringLiteral("Move up"), [self] {
    if (self && self->callbacks_.onMoveUp) runSelectorGuarded("move up", self->callbacks_.onMoveUp);
  }));
  l->addWidget(small(glyph::arrowDown, QStringLiteral("Move down"), [self] {
    if (self && self->callbacks_.onMoveDown) runSelectorGuarded("move down", self->callbacks_.onMoveDown);
  }));
  auto* title = new ThemedLabel(titleText(), [] { return appTheme().text.bodyMedium.withWeight(600); });
  title->setObjectName(QStringLiteral("compactTitle"));
  title->setElide(true);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(title, 1);
  if (!compositeParent()) l->addWidget(makeSwatch(24, 20));
  l->addWidget(small(glyph::copy, QStringLiteral("Copy metric"), [self] {
    if (self && self->callbacks_.onCopy) runSelectorGuarded("copy", [&] { self->callbacks_.onCopy(self->inputs_.variable); });
  }));
  l->addWidget(small(glyph::trash, QStringLiteral("Remove metric"), [self] {
    if (self && self->callbacks_.onRemove) runSelectorGuarded("remove", [&] { self->callbacks_.onRemove(self->inputs_.variable); });
  }, true));
  auto* toggle = small(collapsed_ ? glyph::chevronDown : glyph::chevronUp,
                       collapsed_ ? QStringLiteral("Expand") : QStringLiteral("Collapse"), [self] {
                         if (self) self->toggleCollapse();
                       });
  toggle->setObjectName(QStringLiteral("collapseToggle"));
  l->addWidget(toggle);
  return h;
}

QWidget* GraphVariableSelectorCompact::buildExpandedContent() {
  QPointer<GraphVariableSelectorCompact> self(this);
  auto* body = new QWidget();
  auto* l = new QVBoxLayout(body);
  l->setContentsMargins(0, 6, 0, 6);
  l->setSpacing(8);
  l->addWidget(kestrunDivider([] { return withOpacity(argb(appTheme().dividerColor), 0.3); }));
  const auto& v = inputs_.variable;
  QList<QWidget*> basics;
  if (!hideName()) basics << makeNameField(-1);
  if (!compositeParent()) {
    basics << makeMetricPicker(QuerableMetricsDropdownOptions::kFillWidth, true);
    basics << makeCalculationDropdown(QStringLiteral("Select calculation type"), QStringLiteral("Calculation Type"), -1);
  }
  if (inputs_.coordinatesType == CoordinatesType::box && !inputs_.isChild) basics << makeGraphTypeDropdown(-1);
  if (inputs_.coordinatesType != CoordinatesType::polar && !inputs_.isChild) {
    auto* axes = new QWidget();
    auto* al = new QHBoxLayout(axes);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(makeYAxisDropdown(-1), 1);
    al->addWidget(makeXAxisDropdown(-1), 1);
    basics << axes;
  }
  if (!compositeParent()) {
    auto* color = makeLimitColorButton(currentColor_, [self] {
      if (self) self->openColorDialog();
    }, true);
    color->setObjectName(QStringLiteral("compactColorButton"));
    color->setLeadingGlyph(glyph::palette);
    basics << color;
  }
  if (!inputs_.isChild && !compositeParent() && offersValueLabels(v.type))
    basics << makeValueLabelDropdown(QStringLiteral("Show values"), -1);
  l->addWidget(group({}, basics));
  if (!inputs_.isChild) {
    QList<QWidget*> trends;
    const TrendOptions offered = trendOptions(v.type, inputs_.coordinatesType);
    const auto add = [&](bool show, const QString& label, bool value,
                         std::function<KestrunVariable(const KestrunVariable&, bool)> set) {
      if (!show) return;
      auto* box = new KestrunCheckbox(value, [self, set](bool on) {
        if (self) self->changeVariable(set(self->inputs_.variable, on));
      }, label);
      box->setObjectName(label);
      trends << box;
    };
    add(offered.average, QStringLiteral("Show average"), v.showAverage,
        [](const KestrunVariable& x, bool on) { return x.copyWith({.showAverage = on}); });
    add(offered.movingAverage, QStringLiteral("Show moving average"), v.showMovingAverage,
        [](const KestrunVariable& x, bool on) { return x.copyWith({.showMovingAverage = on}); });
    add(offered.linearTrend, QStringLiteral("Show linear trendline"), v.showLinearTrend,
        [](const KestrunVariable& x, bool on) { return x.copyWith({.showLinearTrend = on}); });
    l->addWidget(group(QStringLiteral("Trends"), trends));
  }
  if (supportsParentOnlyOverlays(v.type) && !inputs_.isChild) {
    if (!limitEditor_)
      limitEditor_ = new GraphLimitEditor(
          inputs_.limits,
          [self](const std::vector<GraphLimit>& limits) {
            if (self) self->changeVariable(self->inputs_.variable.copyWith({.limits = limits}));
          },
          services_->limits);
    else
      limitEditor_->setLimits(inputs_.limits);
    l->addWidget(group(QStringLiteral("Extra Visualizations"), {limitEditor_}));
  } else if (limitEditor_) {
    limitEditor_->deleteLater();
    limitEditor_ = nullptr;
  }
  if (!compositeParent()) {
    QList<QWidget*> rows;
    if (!v.timeRange) {
      rows << new TapRow(glyph::calendar, QStringLiteral("Use metric specific time"), [self] {
        if (self) self->setOwnTimeRange();
      });
    } else {
      auto* line = new QWidget();
      auto* ll = new QHBoxLayout(line);
      ll->setContentsMargins(0, 0, 0, 0);
      ll->addWidget(new ThemedLabel(QStringLiteral("Metric specific time range"), [] { return appTheme().text.bodyMedium; }), 1);
      ll->addWidget(small(glyph::close, QStringLiteral("Clear metric specific time range"), [self] {
        if (self) self->clearOwnTimeRange();
      }, true));
      rows << line;
      if (QWidget* picker = makeTimeRangePicker()) rows << picker;
    }
    if (hasFilterInput()) {
      const size_t n = v.filters.size();
      auto* filterRow = new TapRow(n ? glyph::filter : glyph::filterPlus,
                                   n ? QStringLiteral("Metric specific filters (%1)").arg(n)
                                     : QStringLiteral("Add metric specific filters"),
                                   {});
      filterRow->setObjectName(QStringLiteral("filterRow"));
      filterRow->setOnTap([self, filterRow] {
        if (self) self->toggleFilterPopover(filterRow);
      });
      rows << filterRow;
      if (QWidget* chips = makeFilterChips()) rows << chips;
    }
    l->addWidget(group(QStringLiteral("Metric specific Settings"), rows));
  }
  return body;
}

void GraphVariableSelectorCompact::toggleCollapse() {
  collapsed_ = !collapsed_;
  if (auto* toggle = findChild<KestrunIconButton*>(QStringLiteral("collapseToggle"))) {
    toggle->setGlyph(collapsed_ ? glyph::chevronDown : glyph::chevronUp);
    toggle->setToolTip(collapsed_ ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
  }
  if (shouldReduceMotion(this)) {
    applyCollapse();
    return;
  }
  collapseAnim_->setDirection(collapsed_ ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
  if (collapseAnim_->state() != QAbstractAnimation::Running) collapseAnim_->start();
}

void GraphVariableSelectorCompact::applyCollapse() {
  const double value = collapseValue();
  const int full = body_ ? body_->sizeHint().height() : 0;
  bodyClip_->setMaximumHeight(value >= 1.0 ? QWIDGETSIZE_MAX : qRound(full * value));
  bodyClip_->setVisible(value > 0.0);
}

void GraphVariableSelectorCompact::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(argb(appTheme().dividerColor), 0.3), 1));
  p.setBrush(argb(appTheme().cardColor));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace kestrun
