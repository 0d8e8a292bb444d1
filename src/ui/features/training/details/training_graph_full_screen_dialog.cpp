#include "ui/features/training/details/training_graph_full_screen_dialog.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/notifiers/session_selection_notifier.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/details/icon_options.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/data_display/labeled_data.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {

QString TrainingGraphFullScreenDialog::titleFor(const TrainingSession& session) {
  return session.type.empty() ? QStringLiteral("Training Session") : QString::fromStdString(session.type);
}

QString TrainingGraphFullScreenDialog::durationText(Duration duration) {
  const auto total = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  return QStringLiteral("%1:%2:%3")
      .arg(total / 3600, 2, 10, QLatin1Char('0'))
      .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(total % 60, 2, 10, QLatin1Char('0'));
}

TrainingGraphFullScreenDialog::TrainingGraphFullScreenDialog(const TrainingSession& session,
                                                             std::vector<Argb> lapColors, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("trainingGraphFullScreenDialog"));
  auto& container = ServiceContainer::instance();
  container.remove<TrainingSessionDetailsController>("fullscreen");
  controller_ = container.put(std::make_shared<TrainingSessionDetailsController>(session), "fullscreen");
  settings_ = std::make_unique<GraphSettingsNotifier>(MultiValueGraphData::availableVariables(session));
  selection_ = std::make_unique<SessionSelectionNotifier>();

  setStyleSheet(QStringLiteral("QDialog#trainingGraphFullScreenDialog { background: %1; }")
                    .arg(argb(appTheme().scaffoldBackground).name(QColor::HexArgb)));
  if (const QScreen* screen = parent ? parent->screen() : this->screen()) {
    const QRect area = screen->availableGeometry();
    resize(area.width() - 64, area.height() - 64);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  auto* title = new KestrunText(titleFor(session), [] { return appTheme().text.titleLarge.withWeight(700); });
  title->setObjectName(QStringLiteral("fullScreenTitle"));
  titles->addWidget(title);
  titles->addWidget(new KestrunText(DateFormatHelper::formatDate(this, session.startTime) + QStringLiteral(" at ") +
                                        DateFormatHelper::formatTime(session.startTime),
                                    [] { return appTheme().text.bodySmall; }));
  header->addLayout(titles, 1);
  header->addWidget(new KestrunIconButton(glyph::close, [this] { reject(); }, sessionPageIcon(QStringLiteral("Close"))),
                    0, Qt::AlignTop);
  column->addLayout(header);
  column->addSpacing(16);

  auto* figures = new QHBoxLayout();
  figures->setSpacing(8);
  if (!session.type.empty())
    figures->addWidget(new LabeledData(QStringLiteral("Type"), QString::fromStdString(session.type)));
  figures->addWidget(new LabeledData(QStringLiteral("Duration"), durationText(session.duration)));
  figures->addStretch(1);
  column->addLayout(figures);
  column->addSpacing(16);

  TrainingMultiValueGraphInputs inputs(session);
  inputs.lapColors = std::move(lapColors);
  auto* owner = controller_.get();
  inputs.onCurrentTimeChanged = [owner](std::optional<DateTime> time) { owner->updateCurrentTime(time); };
  inputs.onTrim = [owner](const TrainingSession& s, const DateTime& start, const DateTime& end) {
    owner->handleTrim(s, start, end);
  };
  inputs.controller = owner;
  inputs.graphId = "training_graph";
  graph_ = new TrainingMultiValueGraph(std::move(inputs), *settings_, *selection_);
  column->addWidget(graph_, 1);
}

// The controller stays registered under "fullscreen" until a later dialog replaces it.
TrainingGraphFullScreenDialog::~TrainingGraphFullScreenDialog() { delete graph_; }

}  // namespace kestrun
