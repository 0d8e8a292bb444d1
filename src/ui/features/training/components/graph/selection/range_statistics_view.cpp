#include "ui/features/training/components/graph/selection/range_statistics_view.h"

#include <QLabel>
#include <algorithm>
#include <QVBoxLayout>

#include "core/features/training/components/graph/utils/samples_graph_notifier.h"
#include "core/ui_rules/color_utils.h"
#include "ui/features/training/components/graph/metric_line_chart/training_metric_line_chart_plot.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QWidget* statisticItem(const RangeStatistic& s, QWidget* parent) {
  auto* item = new QWidget(parent);
  item->setObjectName(QStringLiteral("statistic_") + QString::fromStdString(s.label));
  auto* column = new QVBoxLayout(item);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  const QColor text = argb(appTheme().scheme.onSurface);
  QString value = QStringLiteral("<b>%1</b>").arg(QString::fromStdString(s.value).toHtmlEscaped());
  if (!s.unit.empty())
    value += QStringLiteral(" <span style='font-size:11px;color:%1'>%2</span>")
                 .arg(withOpacity(text, 0.7).name(QColor::HexArgb), QString::fromStdString(s.unit).toHtmlEscaped());
  auto* valueLabel = new QLabel(value, item);
  valueLabel->setTextFormat(Qt::RichText);
  QFont big = valueLabel->font();
  big.setPointSizeF(big.pointSizeF() * 1.15);
  valueLabel->setFont(big);
  auto* label = new QLabel(QString::fromStdString(s.label), item);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  label->setFont(small);
  column->addWidget(valueLabel);
  column->addWidget(label);
  return item;
}

}  // namespace

RangeStatisticsFlow::RangeStatisticsFlow(const std::vector<RangeStatistic>& stats, QWidget* parent)
    : QWidget(parent), stats_(stats) {
  auto* flow = new FlowLayout(this, 0, 24, 16);
  for (const auto& s : stats_) flow->addWidget(statisticItem(s, this));
}

TrainingSessionSamplesGraph::TrainingSessionSamplesGraph(std::vector<MultiValueGraphRow> samples,
                                                         std::optional<AthleteSettings> athleteSettings, QString title,
                                                         DateTime startTime, DateTime endTime, QWidget* parent)
    : QWidget(parent),
      samples_(std::move(samples)),
      athleteSettings_(std::move(athleteSettings)),
      title_(std::move(title)),
      start_(startTime),
      end_(endTime),
      notifier_(std::make_unique<TrainingSessionSamplesGraphNotifier>()) {
  setObjectName(QStringLiteral("trainingSessionSamplesGraph"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  // Computed once: new inputs to a shown graph do not change them.
  available_ = RangeStatistics::variablesWithValues(samples_);
  connect(notifier_.get(), &TrainingSessionSamplesGraphNotifier::changed, this,
          &TrainingSessionSamplesGraph::onControllerChange);
  notifier_->initializeVariables(available_);
}

TrainingSessionSamplesGraph::~TrainingSessionSamplesGraph() { disconnect(notifier_.get(), nullptr, this, nullptr); }

std::vector<RangeStatistic> TrainingSessionSamplesGraph::calculateStatistics() const {
  return RangeStatistics::compute(samples_, notifier_->visibleVariables(), start_, end_);
}

void TrainingSessionSamplesGraph::onControllerChange() {
  while (auto* item = column_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  chips_ = nullptr;
  stats_ = nullptr;
  chart_ = nullptr;
  if (samples_.empty()) {
    auto* none = new QLabel(QStringLiteral("No sample data available"), this);
    none->setAlignment(Qt::AlignCenter);
    column_->addWidget(none, 1);
    return;
  }
  auto* title = new QLabel(title_, this);
  QFont heading = title->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  title->setFont(heading);
  column_->addWidget(title);

  chips_ = new QWidget(this);
  auto* flow = new FlowLayout(chips_, 0, 8, 8);
  for (const auto& key : notifier_->variables()) {
    const auto hidden = notifier_->hiddenVariables();
    const bool shown = std::find(hidden.begin(), hidden.end(), key) == hidden.end();
    const auto side = notifier_->sideOf(key) == YAxisSide::right ? YAxisSideChoice::right : YAxisSideChoice::left;
    auto* chip = new KestrunChipWithDropdown(
        QString::fromStdString(key), shown, [this, key](bool) { notifier_->toggleVariable(key); }, side,
        [this, key](YAxisSideChoice c) {
          notifier_->setVariableAxisSide(key, c == YAxisSideChoice::right ? YAxisSide::right : YAxisSide::left);
        },
        [](YAxisSideChoice c) { return c == YAxisSideChoice::right ? QStringLiteral("Right") : QStringLiteral("Left"); },
        chips_);
    chip->setObjectName(QStringLiteral("chip_") + QString::fromStdString(key));
    flow->addWidget(chip);
  }
  column_->addWidget(chips_);

  const auto stats = calculateStatistics();
  if (!stats.empty()) {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("samplesStatisticsCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#samplesStatisticsCard{background:%1;border:1px solid %2;border-radius:8px;}")
                            .arg(argb(appTheme().cardColor).name(), argb(appTheme().dividerColor).name()));
    auto* cardColumn = new QVBoxLayout(card);
    auto* heading2 = new QLabel(QStringLiteral("Statistics"), card);
    QFont bold = heading2->font();
    bold.setBold(true);
    heading2->setFont(bold);
    cardColumn->addWidget(heading2);
    stats_ = new RangeStatisticsFlow(stats, card);
    cardColumn->addWidget(stats_);
    column_->addWidget(card);
  }
  std::map<std::string, YAxisSide> sides = notifier_->variableAxisSides();
  MetricLineChartInputs in;
  in.rows = samples_;
  in.variables = notifier_->visibleVariables();
  in.axisSides = std::move(sides);
  in.colorOf = [](const std::string& key) { return getTrainingVariableColor(key); };
  in.startTime = samples_.front().timestamp;
  in.formatValue = &TrainingMultiValueGraph::formatTooltipValue;
  in.showLegend = true;
  chart_ = new TrainingMetricLineChartPlot(std::move(in), this);
  chart_->setMinimumHeight(240);
  column_->addWidget(chart_, 1);
}

SamplesGraphWrapper::SamplesGraphWrapper(std::vector<MultiValueGraphRow> samples,
                                         std::optional<AthleteSettings> athleteSettings, QString title,
                                         DateTime startTime, DateTime endTime, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("samplesGraphWrapper"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  graph_ = new TrainingSessionSamplesGraph(std::move(samples), std::move(athleteSettings), std::move(title), startTime,
                                           endTime, this);
  layout->addWidget(graph_);
}

}  // namespace kestrun
