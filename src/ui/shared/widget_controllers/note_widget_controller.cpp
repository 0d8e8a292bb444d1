#include "ui/shared/widget_controllers/note_widget_controller.h"

#include <QPointer>
#include <QTimer>

#include "core/logging/kestrun_logger.h"

namespace kestrun {

NoteWidgetController::NoteWidgetController(KestrunWidgetSpecV2 widgetSpec, QObject* parent)
    : AbstractKestrunWidgetController(std::move(widgetSpec), parent) {}

QFuture<void> NoteWidgetController::updateWidget(KestrunWidgetSpecV2 spec, bool refetch) {
  std::optional<QString> text;
  if (spec.content()) text = QString::fromStdString(spec.content()->text);
  if (text != noteText_) {
    noteText_ = std::move(text);
    emit noteTextChanged();
  }
  return AbstractKestrunWidgetController::updateWidget(std::move(spec), refetch);
}

void NoteWidgetController::onInit() {
  AbstractKestrunWidgetController::onInit();
  QTimer::singleShot(0, this, [self = QPointer<NoteWidgetController>(this)] {
    if (!self) return;
    try {
      self->updateWidget(self->widgetSpec());
    } catch (const std::exception& e) {
      getLogger().error("NoteWidgetController: update failed", e.what());
    }
  });
}

}  // namespace kestrun
