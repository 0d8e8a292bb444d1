#include "ui/features/training/components/graph/selection/training_selection_stats_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

#include "core/features/training/components/graph/utils/range_statistics.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/notifiers/session_selection_notifier.h"
#include "core/kernel/guarded_zone.h"
#include "core/ui_rules/color_utils.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/components/graph/metric_line_chart/training_metric_line_chart_plot.h"
#include "ui/features/training/components/graph/selection/range_statistics_view.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr char32_t kScissorsGlyph = 0xE14E;
constexpr char32_t kMaximizeGlyph = 0xE112;

QString clockText(const DateTime& t, bool seconds) {
  char buf[16];
  if (seconds) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
  else std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour(), t.minute());
  return QString::fromLatin1(buf);
}

QString snapshotTitle(const DateTime& start, const DateTime& end, bool fi) {
  return (fi ? QStringLiteral("Tilannekuva - ") : QStringLiteral("Snapshot - ")) + clockText(start, true) +
         QStringLiteral(" to ") + clockText(end, true);
}

}  // namespace

bool openSelectedAreaInDetailView(TrainingMultiValueGraph& graph, const DateTime& start, const DateTime& end) {
  auto rows = RangeStatistics::rowsBetween(graph.rows(), start, end);
  if (rows.empty()) return false;
  auto windows = KestrunWindowManagerController::ensureRegistered();
  std::optional<AthleteSettings> athlete;
  if (auto* c = graph.inputs().controller) athlete = c->athleteSettings();
  const auto& session = graph.inputs().session;
  auto* content = new SamplesGraphWrapper(std::move(rows), athlete, snapshotTitle(start, end, false), start, end);
  windows->openInDetailView(content, QStringLiteral("Snapshot ") + clockText(session.startTime, false) +
                                         QStringLiteral(" - ") + QString::fromStdString(session.type));
  return true;
}

TrainingSelectionStatsCard::TrainingSelectionStatsCard(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings,
                                                       SessionSelectionNotifier& selection, QWidget* parent)
    : QWidget(parent), graph_(&graph), settings_(&settings), selection_(&selection) {
  setObjectName(QStringLiteral("selectionStatsCard"));
  setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&selection, &SessionSelectionNotifier::changed, this, &TrainingSelectionStatsCard::rebuild);
  connect(&settings, &GraphSettingsNotifier::changed, this, &TrainingSelectionStatsCard::rebuild);
  rebuild();
}

void TrainingSelectionStatsCard::rebuild() {
  delete body_;
  body_ = nullptr;
  mini_ = nullptr;
  stats_ = nullptr;
  open_ = clear_ = nullptr;
  hide();
  if (!graph_ || !settings_ || !selection_ || !selection_->hasSelection()) return;
  const DateTime start = *selection_->selectionStart();
  const DateTime end = *selection_->selectionEnd();
  const auto rows = RangeStatistics::rowsBetween(graph_->rows(), start, end);
  const auto visible = settings_->visibleMetrics();
  const auto stats = RangeStatistics::compute(rows, visible, start, end);
  if (stats.empty()) return;

  setStyleSheet(QStringLiteral("#selectionStatsCard{background:%1;border:1px solid %2;border-radius:8px;}")
                    .arg(argb(appTheme().cardColor).name(), argb(appTheme().dividerColor).name()));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("background:transparent;"));
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(10);

  const bool fi = isFinnish(this);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(snapshotTitle(start, end, fi), content);
  title->setWordWrap(true);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  header->addWidget(title, 1);
  KestrunIconButton::Options openOptions;
  openOptions.tooltip = fi ? QStringLiteral("Avaa yksityiskohtanäkymässä") : QStringLiteral("Open in detail view");
  QPointer<TrainingMultiValueGraph> g(graph_);
  auto* open = new KestrunIconButton(kMaximizeGlyph, [g, start, end] {
    // The selection stays.
    if (g) runGuarded([&] { openSelectedAreaInDetailView(*g, start, end); });
  }, openOptions, content);
  open->setObjectName(QStringLiteral("openInDetailView"));
  header->addWidget(open);
  QPointer<SessionSelectionNotifier> sel(selection_);
  auto* clear = new KestrunIconButton(glyph::close, [sel] { if (sel) sel->clearSelection(); }, {}, content);
  clear->setObjectName(QStringLiteral("clearSelection"));
  header->addWidget(clear);
  column->addLayout(header);
  open_ = open;
  clear_ = clear;

  mini_ = new TrainingMiniGraphPlot(
      rows, visible, start, [](const std::string& key) { return getTrainingVariableColor(key); }, graph_->yAxisSides(),
      &TrainingMultiValueGraph::formatTooltipValue, graph_->inputs().onCurrentTimeChanged, content);
  column->addWidget(mini_);
  stats_ = new RangeStatisticsFlow(stats, content);
  column->addWidget(stats_);
  scroll->setWidget(content);
  body_ = scroll;
  layout()->addWidget(scroll);
  show();
}

TrainingSelectionActions::TrainingSelectionActions(TrainingMultiValueGraph& graph, SessionSelectionNotifier& selection,
                                                   QWidget* parent)
    : QWidget(parent), graph_(&graph), selection_(&selection) {
  setObjectName(QStringLiteral("selectionActions"));
  setProperty("chartOverlay", true);  // the chart area sizes every other child to itself
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  const bool fi = isFinnish(parent);
  const auto add = [&](char32_t icon, const QString& tooltip, const char* name, std::function<void()> action) {
    KestrunIconButton::Options o;
    o.tooltip = tooltip;
    auto* b = new KestrunIconButton(icon, std::move(action), o, this);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
  };
  add(kScissorsGlyph, fi ? QStringLiteral("Leikkaa valinta") : QStringLiteral("Trim selection"), "trimSelection",
      [this] { trim(); });
  add(kMaximizeGlyph, fi ? QStringLiteral("Näytä yksityiskohtaisesti") : QStringLiteral("View in detail"), "viewInDetail",
      [this] { viewInDetail(); });
  add(glyph::close, fi ? QStringLiteral("Tyhjennä valinta") : QStringLiteral("Clear selection"), "clearSelectionAction",
      [this] { clear(); });
  connect(&selection, &SessionSelectionNotifier::changed, this, &TrainingSelectionActions::refresh);
  if (parent) parent->installEventFilter(this);
  refresh();
}

void TrainingSelectionActions::refresh() {
  setVisible(selection_ && selection_->hasSelection());
  place();
  raise();
}

void TrainingSelectionActions::place() {
  if (!parentWidget()) return;
  adjustSize();
  move(parentWidget()->width() - width() - 8, 8);
}

bool TrainingSelectionActions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    place();
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

void TrainingSelectionActions::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(argb(appTheme().dividerColor), 1));
  p.setBrush(argb(appTheme().cardColor));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void TrainingSelectionActions::trim() {
  if (!graph_ || !selection_ || !selection_->hasSelection()) return;
  const DateTime start = *selection_->selectionStart();
  const DateTime end = *selection_->selectionEnd();
  if (graph_->inputs().onTrim) runGuarded([&] { graph_->inputs().onTrim(graph_->inputs().session, start, end); });
  if (selection_) selection_->clearSelection();
}

void TrainingSelectionActions::viewInDetail() {
  if (!graph_ || !selection_ || !selection_->hasSelection()) return;
  const DateTime start = *selection_->selectionStart();
  const DateTime end = *selection_->selectionEnd();
  runGuarded([&] { openSelectedAreaInDetailView(*graph_, start, end); });
  if (selection_) selection_->clearSelection();
}

void TrainingSelectionActions::clear() {
  if (selection_) selection_->clearSelection();
}

}  // namespace kestrun
