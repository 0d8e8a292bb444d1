#include "ui/features/home/dashboard_widget/performance/performance_widget_content.h"

#include <QVBoxLayout>

#include "core/widget_spec/data_presentations.h"
#include "ui/features/home/dashboard_widget/performance/pmc_widget_content.h"
#include "ui/features/home/dashboard_widget/performance/power_curve_dashboard_pane.h"

namespace kestrun {

PerformanceManagementPresentation performancePresentationOf(const KestrunWidgetSpecV2& specification) {
  if (const auto* p = specification.presentationAs<PerformanceManagementPresentation>()) return *p;
  return PerformanceManagementPresentation{};
}

PerformanceWidgetContent::PerformanceWidgetContent(const KestrunWidgetSpecV2& specification, bool, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  build(specification);
}

void PerformanceWidgetContent::build(const KestrunWidgetSpecV2& specification) {
  const auto presentation = performancePresentationOf(specification);
  if (presentation.mode == PerformanceWidgetMode::power) {
    power_ = new PowerCurveDashboardPane({presentation.sport, presentation.useWattsPerKg, presentation.showRankings},
                                         nullptr, this);
    layout()->addWidget(power_);
  } else {
    load_ = new PmcWidgetContent(nullptr, this);
    layout()->addWidget(load_);
  }
}

void PerformanceWidgetContent::setSpecification(const KestrunWidgetSpecV2& specification) {
  const auto presentation = performancePresentationOf(specification);
  const bool power = presentation.mode == PerformanceWidgetMode::power;
  if (power && power_) {
    power_->setSettings({presentation.sport, presentation.useWattsPerKg, presentation.showRankings});
    return;
  }
  if (!power && load_) return;
  delete load_;
  delete power_;
  load_ = nullptr;
  power_ = nullptr;
  build(specification);
}

}  // namespace kestrun
