#include "ui/features/home/dashboard_widget/performance/power_curve_dashboard_pane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/common/date_format.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/load/performance_widget_texts.h"
#include "core/features/training/power_curve/power_curve_chart_model.h"
#include "core/kernel/errors.h"
#include "core/kernel/guarded_zone.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/ui_rules/value_formatters.h"
#include "ui/features/home/dashboard_widget/performance/performance_pieces.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/power_curve/power_curve_chart.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr char32_t kNoPowerGlyph = 0xE1B4;  // zap

void clearPaneLayout(QLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    if (auto* inner = item->layout()) clearPaneLayout(inner);
    delete item;
  }
}

// Without a registered relational store every read fails with a state error (the pane shows its failure).
class MissingDatabaseSource final : public PowerCurvePaneSource {
  [[noreturn]] static void fail() { throw StateError("The relational database is not registered"); }

 public:
  double weightKg() override { fail(); }
  std::vector<std::string> getSportsWithData() override { fail(); }
  std::optional<std::string> getPrimarySportWithData() override { fail(); }
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string&) override { fail(); }
  std::vector<analytics::PowerRankingEntry> getRankings(int, const std::string&, std::optional<DateTime>,
                                                        std::optional<DateTime>) override {
    fail();
  }
  std::optional<int> backfillBestEfforts() override { fail(); }
};

}  // namespace

std::shared_ptr<PowerCurvePaneSource> registeredPowerCurvePaneSource() {
  auto& container = ServiceContainer::instance();
  auto database = container.tryFind<KestrunDatabase>();
  if (!database) return std::make_shared<MissingDatabaseSource>();
  return std::make_shared<RepositoryPowerCurvePaneSource>(database, container.tryFind<AbstractAthleteSettingsRepository>(),
                                                          container.tryFind<AbstractDuckDbService>());
}

QString powerRankingValueText(double watts, bool useWattsPerKg, double weightKg) {
  if (useWattsPerKg) return QString::fromStdString(fixedDecimals(weightKg > 0 ? watts / weightKg : watts, 2) + " W/kg");
  return QString::fromStdString(fixedDecimals(watts, 0) + " W");
}

// --- PowerRankingsList ---

PowerRankingsList::PowerRankingsList(std::vector<analytics::PowerRankingEntry> entries, bool useWattsPerKg,
                                     double weightKg, QString emptyText, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), useWattsPerKg_(useWattsPerKg), weightKg_(weightKg),
      emptyText_(std::move(emptyText)) {
  setCursor(entries_.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QSize PowerRankingsList::sizeHint() const {
  return {240, entries_.empty() ? 60 : static_cast<int>(entries_.size()) * (rowHeight() + 1)};
}

QStringList PowerRankingsList::rowTexts(size_t row) const {
  const auto& e = entries_.at(row);
  const std::string locale = isFinnish(this) ? "fi" : "en";
  const std::string pattern = width() >= 240 ? yearMonthDayPattern(locale) : monthDayPattern(locale);
  return {QStringLiteral("#%1").arg(e.rank), QString::fromStdString(formatDateTimePattern(e.sessionStartAt.toLocal(), pattern, locale)),
          powerRankingValueText(e.avgPowerW, useWattsPerKg_, weightKg_)};
}

void PowerRankingsList::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = appTheme();
    if (entries_.empty()) {
      p.setFont(theme.text.bodySmall.font());
      p.setPen(performanceSecondaryText());
      p.drawText(rect(), Qt::AlignCenter, emptyText_);
      return;
    }
    const QFont rankFont = theme.text.labelMedium.withWeight(700).font();
    const QFont dateFont = theme.text.bodySmall.font();
    QFont valueFont = theme.text.bodyMedium.withWeight(700).font();
    double y = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const auto texts = rowTexts(i);
      const QRectF row(0, y, width(), rowHeight());
      p.setPen(argb(theme.scheme.onSurface));
      p.setFont(rankFont);
      p.drawText(QRectF(row.left(), row.top(), 28, row.height()), Qt::AlignLeft | Qt::AlignVCenter, texts[0]);
      p.setFont(valueFont);
      const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(texts[2]) + 1;
      p.drawText(QRectF(row.right() - valueWidth, row.top(), valueWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter, texts[2]);
      p.setFont(dateFont);
      const double dateWidth = std::max(0.0, row.width() - 28 - 8 - 8 - valueWidth);
      p.drawText(QRectF(36, row.top(), dateWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetricsF(dateFont).elidedText(texts[1], Qt::ElideRight, dateWidth));
      y += rowHeight();
      if (i + 1 < entries_.size()) {
        p.fillRect(QRectF(0, y, width(), 1), withOpacity(argb(theme.dividerColor), 0.4));
        y += 1;
      }
    }
  });
}

void PowerRankingsList::mouseReleaseEvent(QMouseEvent* event) {
  runGuarded([&] {
    const int row = static_cast<int>(event->position().y()) / (rowHeight() + 1);
    if (row >= 0 && static_cast<size_t>(row) < entries_.size())
      openTrainingSessionDetailsById(entries_[static_cast<size_t>(row)].sessionId, this);
  });
}

// --- PowerCurveDashboardPane ---

PowerCurveDashboardPane::PowerCurveDashboardPane(PowerCurvePaneSettings settings, PowerCurvePaneController* controller,
                                                 QWidget* parent)
    : QWidget(parent),
      controller_(controller ? controller
                             : new PowerCurvePaneController(registeredPowerCurvePaneSource(), std::move(settings),
                                                            [](std::function<PowerCurveDashboardData()> job) {
                                                              return runOffUiThread(std::move(job));
                                                            })) {
  controller_->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  connect(controller_, &PowerCurvePaneController::changed, this, [this] { runGuarded([&] { rebuild(); }); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { runGuarded([&] { rebuild(); }); });
  rebuild();
  controller_->start();
}

void PowerCurveDashboardPane::rebuild() {
  clearPaneLayout(layout());
  duration_ = nullptr;
  range_ = nullptr;
  chart_ = nullptr;
  rankings_ = nullptr;
  message_.clear();
  const bool finnish = isFinnish(this);
  const auto texts = PowerPaneTexts::forLanguage(finnish);
  auto* column = static_cast<QVBoxLayout*>(layout());
  const auto look = controller_->look();
  if (look == PowerCurvePaneLook::loading) {
    auto* icon = new KestrunIconSvgAnimated(KestrunSvgVariant::bike, 120, this);
    column->addWidget(icon);
    column->setAlignment(icon, Qt::AlignCenter);
    return;
  }
  if (look == PowerCurvePaneLook::failure) {
    message_ = QString::fromStdString(texts.failure);
    column->addWidget(new PerformanceMessage(kNoPowerGlyph, message_, this));
    return;
  }
  const auto& settings = controller_->settings();
  const auto& data = *controller_->data();
  if (settings.showRankings) {
    auto* toolbar = new QWidget(this);
    auto* row = new FlowLayout(toolbar, 0, 8, 8);  // the two dropdowns wrap on a narrow tile
    std::vector<int> durations(analytics::kPowerCurveDurations.begin(), analytics::kPowerCurveDurations.end());
    KestrunDropdownButton::Options options;
    options.width = 120;
    options.hint = QString::fromStdString(texts.durationHint);
    duration_ = makeKestrunDropdown<int>(
        durations, controller_->rankingDurationSeconds(),
        [](const int& s) { return QString::fromStdString(formatPowerDurationLabel(s)); },
        [this](int s) { QMetaObject::invokeMethod(this, [this, s] { controller_->setRankingDuration(s); }, Qt::QueuedConnection); },
        options, toolbar);
    options.hint = QString::fromStdString(texts.rangeHint);
    std::vector<PowerRankingRange> ranges(std::begin(kPowerRankingRanges), std::end(kPowerRankingRanges));
    range_ = makeKestrunDropdown<PowerRankingRange>(
        ranges, controller_->rankingRange(),
        [finnish](const PowerRankingRange& r) { return QString::fromStdString(powerRankingRangeLabel(r, finnish)); },
        [this](PowerRankingRange r) {
          QMetaObject::invokeMethod(this, [this, r] { controller_->setRankingRange(r); }, Qt::QueuedConnection);
        },
        options, toolbar);
    row->addWidget(duration_);
    row->addWidget(range_);
    column->addWidget(toolbar);
  }
  if (look == PowerCurvePaneLook::nothingToShow) {
    message_ = QString::fromStdString(texts.noPowerData);
    auto* label = new PowerRankingsList({}, false, 0, message_, this);
    column->addWidget(label, 1);
    return;
  }
  if (settings.showRankings) {
    rankings_ = new PowerRankingsList(data.rankings, settings.useWattsPerKg, data.weightKg,
                                      QString::fromStdString(texts.noEfforts), this);
    if (data.rankings.empty()) message_ = QString::fromStdString(texts.noEfforts);
    rankings_->setMinimumHeight(rankings_->sizeHint().height());
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(rankings_);
    column->addWidget(scroll, 1);
    return;
  }
  const bool dark = appTheme().isDark();
  const Argb onSurface = appTheme().scheme.onSurface;
  std::vector<PowerCurveSeriesData> series{
      {texts.last90Days, dark ? 0xFF60A5FAu : 0xFF2563EBu, data.comparison.last90Days.points},
      {texts.allTime, withAlpha(onSurface, 0.55), data.comparison.allTime.points},
      {texts.previousSeason, withAlpha(onSurface, 0.25), data.comparison.previousSeason.points}};
  chart_ = new PowerCurveChart(std::move(series), settings.useWattsPerKg, data.weightKg, std::nullopt, this);
  column->addWidget(chart_, 1);
}

}  // namespace kestrun
