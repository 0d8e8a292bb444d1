#include "ui/features/training/components/map/multi_session_map_with_query.h"

#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "ui/features/training/components/map/multi_session_map.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"

namespace kestrun {

MultiSessionMapWithQuery::MultiSessionMapWithQuery(const std::string& widgetId, OpenDetail openDetail, MapBuilder builder,
                                                   QWidget* parent)
    : QWidget(parent),
      controller_(getWidgetController<MultiSessionMapWithQueryController>(widgetId)),
      openDetail_(std::move(openDetail)),
      builder_(std::move(builder)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(controller_.get(), &MultiSessionMapWithQueryController::changed, this, &MultiSessionMapWithQuery::rebuild);
  rebuild();
}

void MultiSessionMapWithQuery::rebuild() {
  const Face next = controller_->loading() ? Face::loading : (controller_->failed() ? Face::failed : Face::map);
  // A new answer makes a new map (grouped afresh), as the spinner in between would.
  if (content_ && next == face_ && (next != Face::map || shownSessions_ == controller_->sessions().get())) return;
  shownSessions_ = controller_->sessions().get();
  if (content_) {
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  face_ = next;
  QWidget* content = nullptr;
  switch (face_) {
    case Face::loading: {
      auto* holder = new QWidget;
      auto* l = new QVBoxLayout(holder);
      auto* spinner = new KestrunSpinner(KestrunSpinnerSize::medium);
      spinner->setMaximumWidth(200);
      l->addWidget(spinner, 0, Qt::AlignCenter);
      content = holder;
      break;
    }
    case Face::failed:
      content = new KestrunErrorText(QString::fromStdString(controller_->errorMessage()));
      break;
    case Face::map:
      content = builder_ ? builder_(*controller_, openDetail_) : new QWidget;
      break;
  }
  content_ = content;
  layout()->addWidget(content);
}

QWidget* buildDashboardMultiSessionMap(MultiSessionMapWithQueryController& controller,
                                       MultiSessionMapWithQuery::OpenDetail openDetail) {
  MultiSessionMapInputs inputs;
  inputs.sessions = controller.sessions();
  inputs.configuration = controller.mapConfiguration();
  inputs.zoom = 12.0;
  if (openDetail)
    inputs.onOpenSession = [openDetail](const TrainingSessionWithTags& s) {
      openDetail(Json{{"id", s.trainingSession.id}});
    };
  return new MultiSessionMap(std::move(inputs));
}

}  // namespace kestrun
