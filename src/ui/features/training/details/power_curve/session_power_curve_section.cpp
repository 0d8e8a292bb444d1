#include "ui/features/training/details/power_curve/session_power_curve_section.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "core/kernel/guarded_zone.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/power_curve/power_curve_chart.h"
#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

void clearSectionLayout(QLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    if (auto* inner = item->layout()) clearSectionLayout(inner);
    delete item;
  }
}

// A small rounded pill: the label and ": ", then the value in bold.
class SessionMetricPill : public QWidget {
 public:
  SessionMetricPill(QString label, QString value, QWidget* parent) : QWidget(parent), label_(std::move(label)), value_(std::move(value)) {}
  QSize sizeHint() const override {
    const auto& t = appTheme().text;
    const double w = QFontMetricsF(t.bodySmall.font()).horizontalAdvance(label_ + ": ") +
                     QFontMetricsF(t.bodySmall.withWeight(700).font()).horizontalAdvance(value_);
    return {static_cast<int>(std::ceil(w)) + 24, 32};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    runGuarded([&] {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(argb(appTheme().scheme.surfaceContainerHighest));
      p.drawRoundedRect(rect(), 8, 8);
      const auto& t = appTheme().text;
      const QFont plain = t.bodySmall.font();
      const QFont bold = t.bodySmall.withWeight(700).font();
      const QString head = label_ + ": ";
      p.setPen(argb(appTheme().scheme.onSurface));
      p.setFont(plain);
      p.drawText(QRectF(12, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, head);
      p.setFont(bold);
      p.drawText(QRectF(12 + QFontMetricsF(plain).horizontalAdvance(head), 0, width(), height()),
                 Qt::AlignLeft | Qt::AlignVCenter, value_);
    });
  }

 private:
  QString label_, value_;
};

class MissingDatabaseSessionSource final : public SessionPowerCurveSource {
  [[noreturn]] static void fail() { throw StateError("The relational database is not registered"); }

 public:
  analytics::PowerCurveSummary getSessionCurve(const std::string&, const std::string&) override { fail(); }
  void upsertSessionBestEfforts(const TrainingSession&) override { fail(); }
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string&) override { fail(); }
};

std::shared_ptr<SessionPowerCurveSource> registeredSessionPowerCurveSource() {
  auto database = ServiceContainer::instance().tryFind<KestrunDatabase>();
  if (!database) return std::make_shared<MissingDatabaseSessionSource>();
  return std::make_shared<RepositorySessionPowerCurveSource>(database);
}

}  // namespace

QString sessionPowerPillValue(const std::optional<double>& value, const char* unit) {
  if (!value || !std::isfinite(*value)) return QStringLiteral("-");
  return QString::number(std::llround(*value)) + " " + unit;
}

SessionPowerCurveSection::SessionPowerCurveSection(std::string sessionId, std::string sportType, double weightKg,
                                                   std::shared_ptr<const TrainingSession> session,
                                                   SessionPowerCurveController* controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller ? controller
                             : new SessionPowerCurveController(registeredSessionPowerCurveSource(),
                                                               [](std::function<SessionPowerCurveData()> job) {
                                                                 return runOffUiThread(std::move(job));
                                                               })),
      weightKg_(weightKg) {
  controller_->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  connect(controller_, &SessionPowerCurveController::changed, this, [this] { runGuarded([&] { rebuild(); }); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { runGuarded([&] { rebuild(); }); });
  controller_->setSession(sessionId, sportType, std::move(session));
  rebuild();
}

void SessionPowerCurveSection::setInputs(std::string sessionId, std::string sportType, double weightKg,
                                         std::shared_ptr<const TrainingSession> session) {
  const bool redraw = weightKg != weightKg_;
  weightKg_ = weightKg;
  const auto look = controller_->look();
  controller_->setSession(sessionId, sportType, std::move(session));
  if (redraw && controller_->look() == look) rebuild();
}

QString SessionPowerCurveSection::errorText() const { return error_; }

QStringList SessionPowerCurveSection::pillTexts() const { return pills_; }

void SessionPowerCurveSection::rebuild() {
  clearSectionLayout(layout());
  error_.clear();
  pills_.clear();
  chart_ = nullptr;
  unit_ = nullptr;
  auto* column = static_cast<QVBoxLayout*>(layout());
  switch (controller_->look()) {
    case SessionPowerCurveLook::loading: {
      auto* spinner = new KestrunSpinner(KestrunSpinnerSize::medium, std::nullopt, std::nullopt, this);
      column->addWidget(spinner, 0, Qt::AlignCenter);
      return;
    }
    case SessionPowerCurveLook::failure:
      error_ = QString::fromUtf8(kSessionPowerCurveFailure);
      column->addWidget(new KestrunErrorText(error_, this));
      return;
    case SessionPowerCurveLook::empty: return;
    case SessionPowerCurveLook::content: break;
  }
  const auto& data = *controller_->data();
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new ThemedLabel(QStringLiteral("POWER CURVE"), [] {
    auto style = appTheme().text.titleSmall;
    style.letterSpacing = 0.5;
    return style.withColor(appTheme().scheme.onSurface);
  }, header));
  row->addStretch(1);
  unit_ = new KestrunSegmentedControl({QStringLiteral("W"), QStringLiteral("W/kg")}, controller_->showWattsPerKg() ? 1 : 0,
                                      [this](int i) {
                                        QMetaObject::invokeMethod(this, [this, i] { controller_->setShowWattsPerKg(i == 1); },
                                                                  Qt::QueuedConnection);
                                      },
                                      header);
  row->addWidget(unit_);
  column->addWidget(header);
  column->addSpacing(12);

  auto* pills = new QWidget(this);
  auto* flow = new FlowLayout(pills, 0, 16, 8);
  const auto& summary = data.session;
  const std::optional<double> cp = summary.cpModel ? std::optional<double>(summary.cpModel->cp) : std::nullopt;
  const std::optional<double> wPrime = summary.cpModel ? std::optional<double>(summary.cpModel->wPrime) : std::nullopt;
  for (const auto& [label, value] : {std::pair{QStringLiteral("eFTP"), sessionPowerPillValue(summary.eftp, "W")},
                                     std::pair{QStringLiteral("CP"), sessionPowerPillValue(cp, "W")},
                                     std::pair{QStringLiteral("W'"), sessionPowerPillValue(wPrime, "J")}}) {
    flow->addWidget(new SessionMetricPill(label, value, pills));
    pills_ << label + ": " + value;
  }
  column->addWidget(pills);
  column->addSpacing(16);

  std::vector<PowerCurveSeriesData> series{
      {"Session", appTheme().scheme.primary, summary.points},
      {"All-Time", 0xFF607D8Bu, data.comparison.allTime.points},
      {"Last 90d", 0xFFFF9800u, data.comparison.last90Days.points},
      {"Prev Season", 0xFF4CAF50u, data.comparison.previousSeason.points}};
  chart_ = new PowerCurveChart(std::move(series), controller_->showWattsPerKg(), weightKg_, 340.0, this);
  column->addWidget(chart_);
}

}  // namespace kestrun
