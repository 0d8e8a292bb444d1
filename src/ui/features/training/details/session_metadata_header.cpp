#include "ui/features/training/details/icon_options.h"
#include "ui/features/training/details/session_metadata_header.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/details/linked_planned_session_widget.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

SessionMetadataHeader::SessionMetadataHeader(const TrainingSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("sessionMetadataHeader"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  const std::string id = session.id;
  col->addWidget(new LinkedPlannedSessionWidget(
      id, [] {},
      [id](std::optional<TrainingSessionTemplate> tmpl) {
        if (auto c = ServiceContainer::instance().tryFind<TrainingSessionDetailsController>(id))
          c->setTemplateToShow(std::move(tmpl));
      }));
  if (session.notes.empty()) return;
  col->addWidget(new KestrunText(QStringLiteral("NOTES"), [] { return appTheme().text.titleSmall.withWeight(400); }));
  auto* row = new QHBoxLayout();
  auto* text = new KestrunText(QString::fromStdString(session.notes), [] { return appTheme().text.bodyMedium; },
                               {.maxLines = 5, .alignment = Qt::AlignLeft | Qt::AlignTop});
  text->setObjectName(QStringLiteral("notesText"));
  row->addWidget(text, 1);
  row->addWidget(new KestrunIconButton(glyph::pencil, [this] { showEditDialog(); }, sessionPageIcon(QStringLiteral("Edit"))),
                 0, Qt::AlignTop);
  col->addLayout(row);
}

void SessionMetadataHeader::showEditDialog() {
  const QString notes = QString::fromStdString(session_.notes);
  QPointer<SessionMetadataHeader> self(this);
  KestrunDialog::showBuilder<QString>(
      this,
      [notes](std::function<void(std::optional<QString>)> close) {
        auto* box = new QWidget();
        auto* col = new QVBoxLayout(box);
        auto* field = new QPlainTextEdit(notes);
        field->setMinimumHeight(field->fontMetrics().lineSpacing() * 3 + 16);
        col->addWidget(field);
        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        actions->addWidget(new KestrunTextButton(QStringLiteral("Cancel"), [close] { close(std::nullopt); }));
        actions->addWidget(new KestrunButton(QStringLiteral("Save"), [close, field] { close(field->toPlainText()); }));
        col->addLayout(actions);
        return box;
      },
      QStringLiteral("Edit Notes"))
      .then(this, [self](std::optional<QString> saved) {
        if (self && saved) self->saveNotes(*saved);
      });
}

void SessionMetadataHeader::saveNotes(const QString& notes) {
  // The page's current session (a trim may have replaced it) is what gets the notes.
  const auto controller = ServiceContainer::instance().tryFind<TrainingSessionDetailsController>(session_.id);
  const TrainingSession base = controller ? controller->session() : session_;
  const TrainingSession copy = base.copyWith({.notes = notes.toStdString()});
  auto save = [copy] { saveTrainingSession(*locate<KestrunDatabase>())(copy, true, false); };
  const std::string id = session_.id;
  runOffUiThread(std::move(save)).then(this, [this, copy, id](QFuture<void> done) {
    try {
      futureResult(done);
      showKestrunSuccessSnackbar(this, QStringLiteral("Session Notes updated."));
      // Header, later edits and trims start from what was stored.
      if (auto c = ServiceContainer::instance().tryFind<TrainingSessionDetailsController>(id)) c->setSession(copy);
      emit notesSaved(true);
    } catch (const std::exception& e) {
      showKestrunErrorSnackbar(this, QStringLiteral("Failed to update Notes: ") + QString::fromStdString(e.what()));
      emit notesSaved(false);
    }
  });
}

}  // namespace kestrun
