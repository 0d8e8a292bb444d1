#include "ui/common_components/graph/mobile_graph_stats_frame.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr int kDividerHeight = 16;
constexpr double kTableShareOfHeight = 0.4;

// A left-aligned, underlined text that acts as a button.
class UnderlinedTextButton : public QAbstractButton {
 public:
  explicit UnderlinedTextButton(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override {
    const QFontMetrics m(labelFont());
    return {m.horizontalAdvance(text()) + 4, m.height() + 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(labelFont());
    p.setPen(QColor::fromRgba(appTheme().scheme.primary));
    p.drawText(rect().adjusted(0, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  static QFont labelFont() {
    QFont f = appTheme().text.labelSmall.withSize(11).font();
    f.setUnderline(true);
    return f;
  }
};

TextStyle headerStyle() { return appTheme().text.labelSmall.withSize(10).withWeight(500).withColor(appTheme().scheme.onSurface); }
TextStyle cellStyle() { return appTheme().text.bodySmall.withSize(11).withColor(appTheme().scheme.onSurface); }

}  // namespace

// ---- GraphStatsSwatch ----------------------------------------------------------------------------------------

GraphStatsSwatch::GraphStatsSwatch(GraphType type, QColor color, QWidget* parent)
    : QWidget(parent), type_(type), color_(color) {
  setFixedSize(sizeHint());
}

QSize GraphStatsSwatch::sizeHint() const {
  switch (type_) {
    case GraphType::bar:
    case GraphType::stackedBar:
    case GraphType::stackedBar100:
    case GraphType::point:
      return {8, 8};
    case GraphType::area:
    case GraphType::stackedArea:
    case GraphType::stackedArea100:
      return {16, 6};
    default:
      return {16, 2};
  }
}

void GraphStatsSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor c = color_;
  if (type_ == GraphType::area || type_ == GraphType::stackedArea || type_ == GraphType::stackedArea100) c.setAlphaF(0.55);
  p.setBrush(c);
  if (type_ == GraphType::point)
    p.drawEllipse(rect());
  else
    p.drawRect(rect());
}

// ---- MobileGraphStatsTable --------------------------------------------------------------------------------

MobileGraphStatsTable::MobileGraphStatsTable(std::vector<KestrunVariableWithData> variablesWithData, QWidget* parent)
    : QWidget(parent), series_(std::move(variablesWithData)), rows_(buildGraphStatsRows(series_)) {
  setObjectName(QStringLiteral("mobile-graph-stats-table"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  rebuild();
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &MobileGraphStatsTable::rebuild);
}

void MobileGraphStatsTable::setShowAll(bool showAll) {
  if (showAll == showAll_) return;
  showAll_ = showAll;
  rebuild();
}

void MobileGraphStatsTable::rebuild() {
  auto* outer = static_cast<QVBoxLayout*>(layout());
  delete body_;
  body_ = nullptr;
  toggle_ = nullptr;
  rowWidgets_.clear();
  if (rows_.empty()) {
    setVisible(false);
    return;
  }
  const bool fi = isFinnish(this);
  body_ = new QWidget(this);
  auto* grid = new QGridLayout(body_);
  grid->setContentsMargins(4, 0, 4, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, c == 0 ? 4 : 2);

  KestrunTextOptions dim;
  dim.opacity = 0.62;
  KestrunTextOptions dimRight = dim;
  dimRight.alignment = Qt::AlignRight | Qt::AlignVCenter;
  grid->addWidget(new KestrunText(fi ? "Sarja" : "Series", headerStyle, dim), 0, 0);
  grid->addWidget(new KestrunText("Min", headerStyle, dimRight), 0, 1);
  grid->addWidget(new KestrunText(fi ? "Ka." : "Avg", headerStyle, dimRight), 0, 2);
  grid->addWidget(new KestrunText(fi ? "Maks" : "Max", headerStyle, dimRight), 0, 3);
  grid->setRowMinimumHeight(1, 5);

  const auto colors = activeChartThemeColors(this);
  const size_t shown = showAll_ ? rows_.size() : std::min<size_t>(2, rows_.size());
  KestrunTextOptions right;
  right.alignment = Qt::AlignRight | Qt::AlignVCenter;
  for (size_t i = 0; i < shown; ++i) {
    const auto& row = rows_[i];
    const int r = static_cast<int>(i) + 2;
    auto* label = new QWidget(body_);
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The marker takes the colour the series is drawn in, as the chart's legend and tooltip do.
    line->addWidget(new GraphStatsSwatch(row.graphType, QColor::fromRgba(resolveSeriesColor(row.series.variable, colors))),
                    0, Qt::AlignVCenter);
    line->addWidget(new KestrunText(QString::fromStdString(graphStatsRowLabel(row)), cellStyle), 1);
    grid->addWidget(label, r, 0);
    const auto values = formattedGraphStats(row);
    for (int c = 0; c < 3; ++c)
      grid->addWidget(new KestrunText(QString::fromStdString(values[static_cast<size_t>(c)]), cellStyle, right), r, c + 1);
    rowWidgets_.push_back(label);
  }
  if (rows_.size() > 2) {
    const QString text = showAll_ ? (fi ? "Näytä vähemmän sarjoja" : "Show fewer series")
                                  : (fi ? "Näytä lisää sarjoja" : "Show more series");
    auto* button = new UnderlinedTextButton(text, body_);
    connect(button, &QAbstractButton::clicked, this, [this] { setShowAll(!showAll_); });
    grid->addWidget(button, static_cast<int>(shown) + 2, 0, 1, 4, Qt::AlignLeft);
    toggle_ = button;
  }
  outer->addWidget(body_);
  setVisible(true);
  updateGeometry();
  emit shownRowsChanged();
}

QStringList MobileGraphStatsTable::shownLabels() const {
  QStringList out;
  for (QWidget* w : rowWidgets_)
    if (auto* t = w->findChild<KestrunText*>()) out << t->text();
  return out;
}

std::vector<std::array<std::string, 3>> MobileGraphStatsTable::shownValues() const {
  std::vector<std::array<std::string, 3>> out;
  for (size_t i = 0; i < rowWidgets_.size(); ++i) out.push_back(formattedGraphStats(rows_[i]));
  return out;
}

std::vector<GraphStatsSwatch*> MobileGraphStatsTable::shownSwatches() const {
  std::vector<GraphStatsSwatch*> out;
  for (QWidget* w : rowWidgets_) out.push_back(w->findChild<GraphStatsSwatch*>());
  return out;
}

int MobileGraphStatsTable::preferredHeight() const { return body_ ? body_->sizeHint().height() : 0; }

// ---- MobileGraphStatsFrame -----------------------------------------------------------------------------------

MobileGraphStatsFrame::MobileGraphStatsFrame(QWidget* graph, std::vector<KestrunVariableWithData> variablesWithData,
                                             bool showStatistics, QWidget* parent)
    : QWidget(parent), graph_(graph) {
  setObjectName(QStringLiteral("mobile-graph-stats-frame"));
  graph_->setParent(this);
  graph_->show();
  if (!showStatistics) return;
  table_ = new MobileGraphStatsTable(std::move(variablesWithData));
  area_ = new QScrollArea(this);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setWidgetResizable(true);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->viewport()->setAutoFillBackground(false);
  area_->setWidget(table_);
  table_->setAutoFillBackground(false);
  connect(table_, &MobileGraphStatsTable::shownRowsChanged, this, &MobileGraphStatsFrame::relayout);
}

QSize MobileGraphStatsFrame::sizeHint() const {
  if (!table_) return graph_->sizeHint();
  return {graph_->sizeHint().width(), kUnboundedHeight};
}

void MobileGraphStatsFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void MobileGraphStatsFrame::relayout() {
  if (!table_ || table_->rows().empty()) {
    graph_->setGeometry(rect());
    if (area_) area_->hide();
    dividerTop_ = -1;
    return;
  }
  const int h = height() > 0 ? height() : kUnboundedHeight;
  const int tableHeight = std::min(table_->preferredHeight(), static_cast<int>(kTableShareOfHeight * h));
  const int chartHeight = std::max(0, h - kDividerHeight - tableHeight);
  graph_->setGeometry(0, 0, width(), chartHeight);
  dividerTop_ = chartHeight;
  area_->setGeometry(0, chartHeight + kDividerHeight, width(), tableHeight);
  area_->show();
  update();
}

void MobileGraphStatsFrame::paintEvent(QPaintEvent*) {
  if (dividerTop_ < 0) return;
  QPainter p(this);
  QColor c = QColor::fromRgba(appTheme().scheme.onSurface);
  c.setAlphaF(0.12);
  p.setPen(QPen(c, 1));
  const double y = dividerTop_ + kDividerHeight / 2.0;
  p.drawLine(QPointF(4, y), QPointF(width() - 4, y));
}

}  // namespace kestrun
