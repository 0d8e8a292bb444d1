#pragma once
// Importing workout files picked by the user, and opening a session's page. The files are read and parsed in
// parallel on the worker pool and saved in batches; progress and one report come back to the UI thread.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/features/training/sessions/session_file_import.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"

class QWidget;

namespace kestrun {

// The platform's picker of FIT and TCX files (several at once); empty when dismissed.
class ActivityFilePicker {
 public:
  virtual ~ActivityFilePicker() = default;
  virtual QStringList pickActivityFiles(QWidget* parent) = 0;
};
// The registered picker, else the QFileDialog one.
std::shared_ptr<ActivityFilePicker> activityFilePicker();

class SessionImportRun : public QObject {
  Q_OBJECT
 public:
  const std::vector<SessionFileImportResult>& results() const { return results_; }
  QString lastProgressText() const { return progressText_; }
  bool isFinished() const { return finished_; }

 signals:
  void progress(int done, int total);
  void finished();

 private:
  friend class SessionImportRunner;
  std::vector<SessionFileImportResult> results_;
  QString progressText_;
  bool finished_ = false;
};

// Runs the picker and imports what was picked. Null when the picker was dismissed (nothing is shown then).
// `save` defaults to the save pipeline on the registered relational store. The run deletes itself after
// `finished` once its context is gone, or with the context.
SessionImportRun* manualImportTrainingSession(QWidget* context = nullptr, SaveTrainingSessionFunction save = {});
// The import of given paths, without the picker.
SessionImportRun* importTrainingSessionFiles(const QStringList& paths, QWidget* context = nullptr,
                                             SaveTrainingSessionFunction save = {});

// The page of a session in memory, titled with its type; the page of a stored session by id.
void openTrainingSessionDetails(const TrainingSession& session);
void openTrainingSessionDetailsById(const std::string& id, const QString& title);

// The opener of session cards and other views that know only an id.
class SessionPageOpener : public TrainingSessionDetailsOpener {
 public:
  void openTrainingSessionDetailsById(const std::string& sessionId, QWidget* context) override;
};

}  // namespace kestrun
