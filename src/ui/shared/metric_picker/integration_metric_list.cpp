#include "ui/shared/metric_picker/integration_metric_list.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <cmath>
#include <QVBoxLayout>

#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "core/ui_rules/metric_picker/ordering_selector_controller.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/kestrun_text_styles.h"
#include "ui/shared/small_widgets/small_widgets.h"

namespace kestrun {
namespace {

Argb mutedText() { return withAlpha(appTheme().scheme.onSurface, 0.6); }

QWidget* metricRow(const IntegrationMetricRow& row) {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("integrationMetricRow"));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 4, 0, 4);
  col->setSpacing(2);
  auto* line = new QHBoxLayout();
  line->setSpacing(8);
  auto* description =
      new ThemedLabel(QString::fromStdString(row.metric.description), [] { return appTheme().text.bodyMedium; });
  description->setWordWrap(true);
  // As wide as its text when that fits (the badge and check follow it), wrapping when it does not.
  description->setMaximumWidth(static_cast<int>(std::ceil(QFontMetricsF(appTheme().text.bodyMedium.font())
                                                              .horizontalAdvance(QString::fromStdString(row.metric.description)))) + 2);
  description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  line->addWidget(description, 100);
  if (row.metric.producedByKestrun) line->addWidget(new KestrunProducedBadge(false), 0, Qt::AlignTop);
  if (row.isAvailable) {
    // The toolkit's green accent in the dark theme, its green in the light one.
    auto* check = new GlyphLabel(glyph::check, 14, argb(appTheme().isDark() ? 0xFF69F0AE : 0xFF43A047));
    check->setObjectName(QStringLiteral("availableCheck"));
    check->setToolTip(QStringLiteral("Available in your data"));
    line->addWidget(check, 0, Qt::AlignTop);
  }
  line->addStretch(1);
  col->addLayout(line);
  col->addWidget(new ThemedLabel(QString::fromStdString(row.metric.variable),
                                 [] { return KestrunTextStyles::dataSmall().withColor(mutedText()); }));
  return box;
}

}  // namespace

IntegrationMetricList::IntegrationMetricList(std::string integration, QueryableMetricsProvider* provider, QWidget* parent)
    : QWidget(parent), integration_(std::move(integration)), provider_(provider ? provider : &QueryableMetricsProvider::instance()) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  connect(provider_, &QueryableMetricsProvider::changed, this, &IntegrationMetricList::rebuild);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &IntegrationMetricList::rebuild);
  if (!provider_->isInitialized()) provider_->initialize();
  rebuild();
}

int IntegrationMetricList::rowCount() const { return rows_; }
int IntegrationMetricList::availableCount() const { return available_; }

void IntegrationMetricList::rebuild() {
  delete body_;
  body_ = new QWidget();
  auto* col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  const auto rows = integrationMetricRows(integration_, [this](std::string_view key) { return provider_->isAvailable(key); });
  rows_ = static_cast<int>(rows.size());
  available_ = 0;
  if (rows.empty()) {
    col->addWidget(new ThemedLabel(QStringLiteral("No metrics available for this integration."),
                                   [] { return appTheme().text.bodySmall.withColor(mutedText()); }));
  }
  for (const auto& row : rows) {
    available_ += row.isAvailable;
    col->addWidget(metricRow(row));
  }
  layout()->addWidget(body_);
  body_->show();
}

}  // namespace kestrun
