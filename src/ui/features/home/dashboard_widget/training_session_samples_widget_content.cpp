#include "ui/shared/l10n/app_language.h"
#include "ui/features/home/dashboard_widget/training_session_samples_widget_content.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/ui_rules/brightness.h"
#include "core/graph/plot/models/plot_spec.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

namespace {

Argb sessionColor(size_t index) {
  switch (index % 5) {
    case 0: return appTheme().scheme.primary;
    case 1: return 0xFFE8772Eu;
    case 2: return 0xFF2EA37Au;
    case 3: return 0xFF9B59D0u;
    default: return withAlpha(appTheme().scheme.onSurface, 0.6);
  }
}

QColor qcolor(Argb c) { return argb(c); }

QVBoxLayout* column(QWidget* w, int spacing = 0) {
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return col;
}

// An icon of 20 above the text, both muted.
QWidget* message(const QString& text, char32_t icon) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("samplesMessage"));
  auto* col = column(box, 4);
  col->addStretch(1);
  auto* glyphView = new GlyphLabel(icon, 20);
  glyphView->setColor(qcolor(withAlpha(appTheme().scheme.onSurface, 0.55)));
  col->addWidget(glyphView, 0, Qt::AlignHCenter);
  KestrunTextOptions o;
  o.alignment = Qt::AlignCenter;
  o.maxLines = 0;
  auto* label = new KestrunText(text, [] {
    return appTheme().text.bodySmall.withColor(withAlpha(appTheme().scheme.onSurface, 0.55));
  }, o);
  label->setObjectName(QStringLiteral("samplesMessageText"));
  col->addWidget(label);
  col->addStretch(1);
  return box;
}

// One variable's chart: a line per session (and its dashed mean), y labels left, time labels below, a
// tooltip near the pointer with each line's nearest point.
class SamplesChart : public QWidget {
 public:
  SamplesChart(const std::string& variable, const SessionSamplesLoadResult& result, bool showAverages)
      : variable_(variable) {
    setObjectName(QStringLiteral("samplesChart"));
    std::vector<ChartLineSeries> lines;
    std::vector<double> ys;
    double minX = 0, maxX = 0;
    bool first = true;
    for (size_t i = 0; i < result.series.size(); ++i) {
      const auto* spots = result.series[i].spots(variable);
      if (!spots || spots->empty()) continue;
      ChartLineSeries line;
      line.color = sessionColor(i);
      line.width = 1.5;
      double sum = 0;
      for (const auto& p : *spots) {
        line.points.push_back({p.x, p.y});
        ys.push_back(p.y);
        sum += p.y;
        minX = first ? p.x : std::min(minX, p.x);
        maxX = first ? p.x : std::max(maxX, p.x);
        first = false;
      }
      line.markXOrder();
      lines.push_back(line);
      if (showAverages) {
        ChartLineSeries mean;
        mean.color = withAlpha(sessionColor(i), 0.6);
        mean.width = 1;
        mean.dash = DashPattern{4, 3};
        const double y = sum / static_cast<double>(spots->size());
        mean.points = {{spots->front().x, y}, {spots->back().x, y}};
        averages_.push_back(mean);
      }
    }
    lines_ = lines;
    const auto yRange = samplesYRange(variable, ys);
    if (lines.empty() || !yRange) {
      setFixedSize(0, 0);
      return;
    }
    minX_ = minX;
    maxX_ = maxX > minX ? maxX : minX + 1;
    minY_ = yRange->first;
    maxY_ = yRange->second;
    canvas_ = new PlotCanvas(this);
    canvas_->setMouseTracking(true);
    canvas_->installEventFilter(this);
    tip_ = new QLabel(this);
    tip_->setObjectName(QStringLiteral("samplesTooltip"));
    tip_->hide();
    tip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  bool isEmpty() const { return canvas_ == nullptr; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!canvas_) return;
    canvas_->setGeometry(rect());
    canvas_->setSpec(specFor(size()));
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseMove) showTip(static_cast<QMouseEvent*>(e)->position());
    if (e->type() == QEvent::Leave) tip_->hide();
    return false;
  }

 private:
  PlotSpec specFor(const QSize& size) const {
    PlotLayer layer;
    std::vector<ChartLineSeries> all = lines_;
    all.insert(all.end(), averages_.begin(), averages_.end());
    layer.setLines(all);
    layer.minX = minX_;
    layer.maxX = maxX_;
    layer.minY = minY_;
    layer.maxY = maxY_;
    const Argb muted = withAlpha(appTheme().scheme.onSurface, 0.6);
    (void)muted;
    ChartTextStyle style;
    style.fontSize = 10;
    const double yStep = samplesNiceStep(std::max(size.height() / 40, 2), maxY_ - minY_);
    layer.titles.left.show = true;
    layer.titles.left.reservedSize = 36;
    layer.titles.left.style = style;
    layer.titles.left.interval = yStep;
    layer.titles.left.label = [v = variable_](double value, const AxisTitlePosition&) {
      return std::optional(ChartAxisLabel{samplesFormatAxisValue(v, value)});
    };
    if (size.height() >= 70) {
      layer.titles.bottom.show = true;
      layer.titles.bottom.reservedSize = 18;
      layer.titles.bottom.style = style;
      layer.titles.bottom.interval = samplesTimeStep(std::max(size.width() / 70, 2), maxX_ - minX_);
      layer.titles.bottom.label = [](double value, const AxisTitlePosition&) {
        ChartAxisLabel label{samplesFormatClock(value)};
        label.fitInside = true;
        return std::optional(label);
      };
    }
    layer.grid = ChartGridStyle::subtle(appTheme().scheme.onSurface);
    layer.grid.color = withAlpha(appTheme().scheme.onSurface, 0.08);
    layer.grid.lineWidth = 1;
    layer.grid.horizontalInterval = yStep;
    PlotSpec spec;
    spec.layers.push_back(std::move(layer));
    spec.clip = true;
    return spec;
  }

  void showTip(const QPointF& pos) {
    const QRectF plot = canvas_->plotRect();
    if (plot.width() <= 0) return;
    QStringList rows;
    for (const auto& line : lines_) {
      const PlotPoint* best = nullptr;
      double bestDistance = 10;
      for (const auto& p : line.points) {
        const double px = plot.left() + (p.x - minX_) / (maxX_ - minX_) * plot.width();
        if (std::abs(px - pos.x()) <= bestDistance) {
          bestDistance = std::abs(px - pos.x());
          best = &p;
        }
      }
      if (best)
        rows << QString("<span style='color:%1; font-size:11px; font-weight:600'>%2&nbsp;&nbsp;%3</span>")
                    .arg(qcolor(line.color).name(), QString::fromStdString(samplesFormatClock(best->x)),
                         QString::fromStdString(samplesFormatValue(variable_, best->y)));
    }
    if (rows.isEmpty()) {
      tip_->hide();
      return;
    }
    const Argb surface = appTheme().scheme.surfaceContainerHighest;
    tip_->setStyleSheet(QString("#samplesTooltip { background: %1; border-radius: 6px; padding: 4px 6px; }").arg(qcolor(surface).name()));
    tip_->setText(rows.join("<br>"));
    tip_->adjustSize();
    QPoint at = pos.toPoint() + QPoint(12, -tip_->height() - 4);
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - tip_->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - tip_->height())));
    tip_->move(at);
    tip_->show();
    tip_->raise();
  }

  std::string variable_;
  std::vector<ChartLineSeries> lines_, averages_;
  double minX_ = 0, maxX_ = 1, minY_ = 0, maxY_ = 1;
  PlotCanvas* canvas_ = nullptr;
  QLabel* tip_ = nullptr;
};

// Per session a 10 x 3 swatch and its start ("MMM d HH:mm"), wrapping.
class SessionLegend : public QWidget {
 public:
  explicit SessionLegend(const SessionSamplesLoadResult& result) {
    setObjectName(QStringLiteral("samplesLegend"));
    for (size_t i = 0; i < result.series.size(); ++i) {
      const DateTime start = result.series[i].sessionStart.toLocal();
      const QDateTime local = QDateTime::fromMSecsSinceEpoch(start.millisecondsSinceEpoch());
      items_.push_back({sessionColor(i), QLocale().toString(local.date(), "MMM d") + " " + local.toString("HH:mm")});
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return layoutRows(w) * (lineHeight() + 2); }
  QSize sizeHint() const override { return {200, heightForWidth(std::max(width(), 200))}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = appTheme().text.labelSmall.font();
    p.setFont(font);
    const QFontMetrics fm(font);
    int x = 0, y = 0;
    for (const auto& [color, text] : items_) {
      const int w = itemWidth(fm, text);
      if (x > 0 && x + w > width()) {
        x = 0;
        y += lineHeight() + 2;
      }
      p.setPen(Qt::NoPen);
      p.setBrush(qcolor(color));
      p.drawRoundedRect(QRectF(x, y + (lineHeight() - 3) / 2.0, 10, 3), 2, 2);
      p.setPen(qcolor(withAlpha(appTheme().scheme.onSurface, 0.7)));
      p.drawText(QRect(x + 14, y, w - 14, lineHeight()), Qt::AlignVCenter | Qt::AlignLeft, text);
      x += w + 12;
    }
  }

 private:
  int lineHeight() const { return QFontMetrics(appTheme().text.labelSmall.font()).height(); }
  static int itemWidth(const QFontMetrics& fm, const QString& text) { return 14 + fm.horizontalAdvance(text) + 1; }
  int layoutRows(int width) const {
    const QFontMetrics fm(appTheme().text.labelSmall.font());
    int rows = items_.empty() ? 0 : 1, x = 0;
    for (const auto& item : items_) {
      const int w = itemWidth(fm, item.second);
      if (x > 0 && x + w > width) {
        ++rows;
        x = 0;
      }
      x += w + 12;
    }
    return rows;
  }
  std::vector<std::pair<Argb, QString>> items_;
};

}  // namespace

TrainingSessionSamplesWidgetContent::Loader TrainingSessionSamplesWidgetContent::storeLoader() {
  return [](const KestrunWidgetSpecV2& spec) {
    auto database = ServiceContainer::instance().tryFind<KestrunDatabase>();
    if (!database) return loadSessionSamples(spec, nullptr, clock());
    const auto source = SessionSamplesSource::fromDatabase(*database);
    return loadSessionSamples(spec, &source, clock());
  };
}

TrainingSessionSamplesWidgetContent::TrainingSessionSamplesWidgetContent(const KestrunWidgetSpecV2& spec,
                                                                         WidgetContentCallbacks callbacks, Loader loader,
                                                                         QWidget* parent)
    : QWidget(parent), spec_(spec), callbacks_(std::move(callbacks)), loader_(loader ? std::move(loader) : storeLoader()) {
  setObjectName(QStringLiteral("trainingSessionSamplesWidgetContent"));
  column(this);
  rebuild();
  load();
}

void TrainingSessionSamplesWidgetContent::setSpec(const KestrunWidgetSpecV2& spec) {
  const bool reload = samplesNeedReload(spec_, spec);
  spec_ = spec;
  if (reload) load();
}

void TrainingSessionSamplesWidgetContent::selectVariable(const std::string& variable) {
  selected_ = variable;
  builtForHeight_ = -1;
  rebuild();
}

void TrainingSessionSamplesWidgetContent::load() {
  const uint64_t generation = ++generation_;
  const auto spec = spec_;
  const auto loader = loader_;
  QFuture<SessionSamplesLoadResult> future;
  if (auto pool = ServiceContainer::instance().tryFind<WorkerPool>(); pool && pool->isRunning())
    future = pool->run([loader, spec] { return loader(spec); });
  else
    future = QtConcurrent::run([loader, spec] { return loader(spec); });
  QPointer<TrainingSessionSamplesWidgetContent> self = this;
  loaded_ = future.then(this, [self, generation](SessionSamplesLoadResult result) {
    if (!self || generation != self->generation_) return;  // a newer load is running
    self->result_ = std::move(result);
    self->builtForHeight_ = -1;
    self->rebuild();
  });
}

std::vector<std::string> TrainingSessionSamplesWidgetContent::availableVariables() const {
  if (!result_) return {};
  return availableSamplesVariables(*result_, samplesPresentationOf(spec_).sampleVariables);
}

std::optional<std::string> TrainingSessionSamplesWidgetContent::shownVariable() const {
  const auto available = availableVariables();
  if (available.empty()) return std::nullopt;
  if (selected_ && std::find(available.begin(), available.end(), *selected_) != available.end()) return selected_;
  return available.front();
}

void TrainingSessionSamplesWidgetContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (result_ && builtForHeight_ != height()) rebuild();
}

void TrainingSessionSamplesWidgetContent::rebuild() {
  if (body_) {
    body_->hide();
    body_->deleteLater();
    body_ = nullptr;
  }
  charts_ = 0;
  chips_ = legend_ = false;
  QWidget* next = nullptr;
  if (!result_) {
    face_ = Face::loading;
    next = new QWidget;
    auto* col = column(next);
    col->addStretch(1);
    col->addWidget(new KestrunSpinner(KestrunSpinnerSize::medium), 0, Qt::AlignCenter);
    col->addStretch(1);
  } else if (result_->failed) {
    face_ = Face::failed;
    next = message(isFinnish(this) ? QStringLiteral("Harjoitusnäytteiden lataus epäonnistui")
                             : QStringLiteral("Could not load session samples"),
                   glyph::circleAlert);
  } else if (const auto available = availableVariables(); available.empty()) {
    face_ = Face::empty;
    next = message(isFinnish(this) ? QStringLiteral("Näille harjoituksille ei ole näytteitä")
                             : QStringLiteral("No samples for these sessions"),
                   glyph::activity);
  } else {
    face_ = Face::charts;
    builtForHeight_ = height();
    const auto presentation = samplesPresentationOf(spec_);
    const auto layout = samplesLayoutFor(height(), available.size(), presentation.showMultipleGraphs);
    const std::string shown = *shownVariable();
    next = new QWidget;
    auto* col = column(next);
    if (layout.chips) {
      chips_ = true;
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("samplesChips"));
      row->setFixedHeight(26);
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      rl->setSpacing(6);
      const QColor primary = qcolor(appTheme().scheme.primary);
      const QColor onSurface = qcolor(appTheme().scheme.onSurface);
      for (const auto& variable : available) {
        auto* chip = new QPushButton(QString::fromStdString(samplesVariableLabel(variable, isFinnish(this))));
        chip->setObjectName(QString::fromStdString("samplesChip_" + variable));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(26);
        const bool selected = variable == shown;
        QColor bg = selected ? primary : onSurface;
        bg.setAlphaF(selected ? 0.14f : 0.05f);
        QColor fg = selected ? primary : onSurface;
        if (!selected) fg.setAlphaF(0.7f);
        chip->setFont(appTheme().text.labelSmall.withWeight(600).font());
        chip->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 13px; padding: 0 10px; }")
                                .arg(bg.name(QColor::HexArgb), fg.name(QColor::HexArgb)));
        connect(chip, &QPushButton::clicked, this, [this, variable] { selectVariable(variable); });
        rl->addWidget(chip);
      }
      rl->addStretch(1);
      col->addWidget(row);
      col->addSpacing(6);
    }
    const int chartArea = height() - (layout.chips ? 32 : 0) - (layout.legend ? 24 : 0);
    if (layout.multipleCharts) {
      for (const auto& variable : available) col->addWidget(chartFor(variable, true, chartArea / int(available.size())), 1);
    } else {
      col->addWidget(chartFor(shown, !layout.chips, chartArea), 1);
    }
    if (layout.legend) {
      legend_ = true;
      col->addSpacing(4);
      col->addWidget(new SessionLegend(*result_));
    }
  }
  body_ = next;
  layout()->addWidget(next);
}

QWidget* TrainingSessionSamplesWidgetContent::chartFor(const std::string& variable, bool titled, int) {
  auto* box = new QWidget;
  auto* col = column(box, 2);
  if (titled) {
    auto* title = new KestrunText(QString::fromStdString(samplesVariableLabel(variable, isFinnish(this))),
                                  [] { return appTheme().text.labelMedium.withWeight(600); });
    title->setObjectName(QStringLiteral("samplesChartTitle"));
    col->addWidget(title);
  }
  auto* chart = new SamplesChart(variable, *result_, samplesPresentationOf(spec_).showAverages);
  if (!chart->isEmpty()) ++charts_;
  col->addWidget(chart, 1);
  return box;
}

}  // namespace kestrun
