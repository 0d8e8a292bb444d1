#pragma once
// Under the statistics of a session's page: the linked planned session and the session's notes with their
// editor. Saving the notes saves the whole session again; the page then shows the saved copy.
#include <QWidget>

#include "core/features/training/model/training_session.h"

namespace kestrun {

class SessionMetadataHeader : public QWidget {
  Q_OBJECT
 public:
  explicit SessionMetadataHeader(const TrainingSession& session, QWidget* parent = nullptr);

  // The editor's "Save": stores a copy of the page's session with these notes (unchanged, not trimmed).
  void saveNotes(const QString& notes);
  void showEditDialog();

 signals:
  void notesSaved(bool ok);

 private:
  TrainingSession session_;
};

}  // namespace kestrun
