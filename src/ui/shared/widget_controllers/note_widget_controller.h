#pragma once
// The controller of note and markdown widgets: their text, taken from the specification's content.
#include <QString>
#include <optional>

#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"

namespace kestrun {

class NoteWidgetController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  explicit NoteWidgetController(KestrunWidgetSpecV2 widgetSpec, QObject* parent = nullptr);

  // Absent until the first update, and for a specification without content.
  const std::optional<QString>& noteText() const { return noteText_; }

  // Takes the content's text first, then runs the base update.
  QFuture<void> updateWidget(KestrunWidgetSpecV2 spec, bool refetch = true) override;
  // Fills the text right after registration, on the next turn of the event loop.
  void onInit() override;

 signals:
  void noteTextChanged();

 private:
  std::optional<QString> noteText_;
};

}  // namespace kestrun
