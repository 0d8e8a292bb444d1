#include "ui/features/home/dashboard_widget/kestrun_widget_content_v2.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/common/data_points.h"
#include "core/kernel/errors.h"
#include "core/kernel/guarded_zone.h"
#include "core/kernel/service_container.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/dashboard_widget/full_screen_dialog.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"
#include "ui/features/home/dashboard_widget/training_session_samples_widget_content.h"
#include "ui/features/home/dashboard_widget/widget_contents.h"
#include "ui/features/home/dashboard_widget/performance/performance_widget_content.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

QWidget* WidgetContentRegistry::buildWidgetContent(const KestrunWidgetSpecV2& spec, const WidgetContentCallbacks& callbacks,
                                                   const std::optional<std::string>& controllerTag, DashboardHost* host,
                                                   bool isFullScreen) {
  switch (spec.view()) {
    case WidgetView::chart:
      return new GraphWidgetContent(spec, host, controllerTag, nullptr);
    case WidgetView::statCard: return new QueryValueWidgetContent(spec);
    case WidgetView::progressBar: return new ProgressBarWidgetContent(spec);
    case WidgetView::progressCalendar:
    case WidgetView::basicCalendar: return new CalendarWidgetContent(spec, isFullScreen);
    case WidgetView::table: return new ListWidgetContent(spec, isFullScreen, callbacks, host);
    case WidgetView::clockGraph: return new ClockGraphWidgetContent(spec);
    case WidgetView::sessionMap: return new SessionMapWidgetContent(spec, callbacks, controllerTag);
    case WidgetView::trainingSessionSamples: return new TrainingSessionSamplesWidgetContent(spec, callbacks);
    case WidgetView::trainingSessionTemplate: return new TrainingSessionTemplateWidgetContent(spec);
    case WidgetView::recentTraining:
    case WidgetView::recentSleep: return new RecentWidgetContent(spec, host);
    case WidgetView::note: return new NoteWidgetContent(spec);
    case WidgetView::markdown: return new MarkdownWidgetContent(spec);
    case WidgetView::performanceManagement: return new PerformanceWidgetContent(spec, isFullScreen);
    case WidgetView::readiness: {
      // The readiness content takes no specification.
      const auto& readiness = dashboardWidgetNeighbours().readinessContent;
      if (QWidget* content = readiness ? readiness() : nullptr) return content;
      return new QWidget;
    }
  }
  return new QWidget;
}

namespace {

void openSessionById(const std::string& id, QWidget* context) { openTrainingSessionDetailsById(id, context); }

}  // namespace

QFuture<void> openWidgetSubDataPointInDetail(const KestrunWidgetSpecV2& spec, const Json& dataPoint, QWidget* context) {
  QFuture<void> done = QtFuture::makeReadyFuture();
  runGuarded([&] {
    auto windows = ServiceContainer::instance().tryFind<KestrunWindowManagerController>();
    if (!windows || !context) throw StateError("No window manager or navigator context for the widget's drill-down");
    const auto id = getIdFromDataPoint(dataPoint);
    const WidgetView view = spec.view();
    if (view == WidgetView::table) {
      if (!id) throw ArgumentError("The clicked row has no id: " + dataPoint.dump());
      if (listWidgetDomainTypeFromSpec(spec) == DomainType::sleep) {
        const auto& n = dashboardWidgetNeighbours();
        if (!n.findSleepDate || !n.sleepDetails) {
          showKestrunErrorSnackbar(context, QStringLiteral("Could not open sleep details"));
          return;
        }
        QPointer<QWidget> guard(context);
        done = n.findSleepDate(*id).then(context, [guard, sleepId = *id, windows](std::optional<std::string> date) {
          if (!guard) return;
          if (!date) {
            showKestrunErrorSnackbar(guard, QStringLiteral("Could not open sleep details"));
            return;
          }
          QWidget* page = dashboardWidgetNeighbours().sleepDetails(sleepId);
          const QString title = "Sleep " + QString::fromStdString(*date);
          if (isAppMobileSize(guard))
            showFullScreenWidget(page, title, guard);
          else
            windows->openInDetailView(page, title);
        });
        return;
      }
      openSessionById(*id, context);
    } else if (view == WidgetView::sessionMap || view == WidgetView::trainingSessionSamples) {
      if (!id) throw ArgumentError("The clicked point has no id: " + dataPoint.dump());
      openSessionById(*id, context);
    }
  });
  return done;
}

KestrunWidgetContentV2::KestrunWidgetContentV2(const KestrunWidgetSpecV2& spec, bool isFullScreen,
                                               std::optional<std::string> controllerTag, QWidget* parent)
    : QWidget(parent), spec_(spec), fullScreen_(isFullScreen), tag_(std::move(controllerTag)) {
  setObjectName(QStringLiteral("kestrunWidgetContentV2"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
}

bool KestrunWidgetContentV2::event(QEvent* e) {
  if (e->type() == QEvent::Polish) ensureBuilt();
  return QWidget::event(e);
}

WidgetContentCallbacks KestrunWidgetContentV2::callbacks() {
  QPointer<QWidget> self = this;
  WidgetContentCallbacks c;
  c.showFullScreenWidget = [](const KestrunWidgetSpecV2& spec, QWidget* context) { showFullScreenKestrunWidget(spec, context); };
  c.openSubDataPointInDetail = [self](const KestrunWidgetSpecV2& spec, const Json& dataPoint) {
    return openWidgetSubDataPointInDetail(spec, dataPoint, self ? self->window() : nullptr);
  };
  return c;
}

void KestrunWidgetContentV2::ensureBuilt() {
  if (built_) return;
  built_ = true;
  DashboardHost* host = findDashboardHost(this);
  if (!host) {
    setFixedSize(0, 0);  // no home page controller: nothing at all
    return;
  }
  if (spec_.view() == WidgetView::chart) {
    // The chart's empty state offers the editor only on the dashboard itself.
    content_ = new GraphWidgetContent(spec_, host, tag_, HomeDashboardActions::of(this));
  } else {
    content_ = WidgetContentRegistry::buildWidgetContent(spec_, callbacks(), tag_, host, fullScreen_);
  }
  layout()->addWidget(content_);
}

}  // namespace kestrun
