#pragma once
// The content of a dashboard widget whose view is the performance view: the load mode (fitness, fatigue
// and form) unless the presentation asks for the power mode (curves or rankings). Only the presentation
// matters; another kind of presentation reads as the defaults. The content registry builds it for the
// `performanceManagement` view.
#include <QWidget>
#include <memory>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class PerformanceManagementPresentation;
class PmcWidgetContent;
class PowerCurveDashboardPane;

// The presentation of a specification read as the performance presentation (defaults for another kind).
PerformanceManagementPresentation performancePresentationOf(const KestrunWidgetSpecV2& specification);

class PerformanceWidgetContent : public QWidget {
  Q_OBJECT

 public:
  PerformanceWidgetContent(const KestrunWidgetSpecV2& specification, bool isFullScreen = false,
                           QWidget* parent = nullptr);

  // A changed specification: another mode replaces the content; in power mode a new sport or view loads
  // again and a new unit redraws; the load mode does not reload.
  void setSpecification(const KestrunWidgetSpecV2& specification);

  PmcWidgetContent* loadMode() const { return load_; }
  PowerCurveDashboardPane* powerMode() const { return power_; }

 private:
  void build(const KestrunWidgetSpecV2& specification);

  PmcWidgetContent* load_ = nullptr;
  PowerCurveDashboardPane* power_ = nullptr;
};

}  // namespace kestrun
