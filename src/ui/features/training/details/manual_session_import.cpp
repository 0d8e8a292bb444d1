#include "ui/features/training/details/manual_session_import.h"

#include <QFileDialog>
#include <QPointer>
#include <QThreadPool>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/features/training/details/training_session_details.h"
#include "ui/features/training/details/training_session_details_with_query.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/kestrun_navigator.h"
#include "ui/shared/notifications/notification_controller.h"

namespace kestrun {
namespace {

class QtActivityFilePicker : public ActivityFilePicker {
 public:
  QStringList pickActivityFiles(QWidget* parent) override {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Import training sessions"), QString(),
                                         QStringLiteral("Activity files (*.fit *.FIT *.tcx *.TCX)"));
  }
};

QString progressText(int done, int total) {
  return total == 1 ? QStringLiteral("Importing your session")
                    : QStringLiteral("Importing your sessions (%1 of %2)").arg(done).arg(total);
}

void showViewSession(QWidget* context, const QString& message, const SessionFileImportResult& saved) {
  const std::string id = *saved.sessionId;
  const QString type = QString::fromStdString(saved.sessionType);
  // The stored session by id: the parser's copy lacks the pipeline's scores and carries replaced lap ids.
  showKestrunSnackbar(context, message, SnackbarType::success,
                      buildKestrunSnackbarActionButton(QStringLiteral("View Session"),
                                                       [id, type] { openTrainingSessionDetailsById(id, type); }));
}

void report(QWidget* context, const std::vector<SessionFileImportResult>& results) {
  std::vector<const SessionFileImportResult*> saved, failed;
  for (const auto& r : results) (r.saved() ? saved : failed).push_back(&r);
  if (results.size() == 1 && saved.size() == 1)
    showViewSession(context, QStringLiteral("Session imported successfully"), *saved.front());
  else if (results.size() > 1 && saved.size() == 1)
    showViewSession(context, QStringLiteral("1 sessions imported successfully"), *saved.front());
  else if (results.size() > 1 && !saved.empty())
    showKestrunSuccessSnackbar(context, QStringLiteral("%1 sessions imported successfully").arg(saved.size()));
  if (failed.empty()) return;
  QStringList lines;
  for (const auto* f : failed)
    lines << QString::fromStdString(f->fileName) + QStringLiteral(": ") + QString::fromStdString(f->error);
  if (auto notifications = ServiceContainer::instance().tryFind<NotificationController>()) {
    // A notification with a button stays until dismissed.
    auto holder = std::make_shared<QString>();
    *holder = notifications->show(
        lines.join('\n'),
        failed.size() == 1 ? QStringLiteral("1 file could not be imported")
                           : QStringLiteral("%1 files could not be imported").arg(failed.size()),
        NotificationType::error,
        std::vector<NotificationAction>{{QStringLiteral("Dismiss"), [holder] {
                                           if (auto n = ServiceContainer::instance().tryFind<NotificationController>())
                                             n->dismiss(*holder);
                                         }}});
  } else {
    showKestrunErrorSnackbar(context, lines.join('\n'));
  }
}

}  // namespace

class SessionImportRunner {
 public:
  static SessionImportRun* start(const QStringList& paths, QWidget* context, SaveTrainingSessionFunction save) {
    auto* run = new SessionImportRun();
    QPointer<QWidget> where(context ? context : kestrunRootWindow());
    if (where) QObject::connect(where, &QObject::destroyed, run, [run] { run->deleteLater(); });
    // The files are parsed in parallel on the worker pool and saved in batches through the save pipeline.
    QThreadPool* pool = nullptr;
    if (auto workers = ServiceContainer::instance().tryFind<WorkerPool>(); workers && workers->isRunning())
      pool = workers->pool();
    SaveTrainingSessionsFunction saveMany =
        save ? saveTrainingSessionsOneByOne(std::move(save))
             : SaveTrainingSessionsFunction([pool](const std::vector<SaveTrainingSessionParams>& sessions) {
                 return saveTrainingSessions(*locate<KestrunDatabase>(), pool)(sessions);
               });
    const int total = int(paths.size());
    QObject::connect(run, &SessionImportRun::progress, run, [run, where](int done, int n) {
      run->progressText_ = progressText(done, n);
      if (where) showKestrunInfoSnackbar(where, run->progressText_);
    });
    emit run->progress(1, total);
    QPointer<SessionImportRun> target(run);
    runOffUiThread([paths, saveMany, total, target, pool] {
      std::vector<std::string> files;
      files.reserve(paths.size());
      for (const QString& path : paths) files.push_back(path.toStdString());
      const auto parsed = [target, total](size_t k) {
        const int i = int(k);
        if (i > 0 && target)
          QMetaObject::invokeMethod(target, [target, i, total] { if (target) emit target->progress(i + 1, total); },
                                    Qt::QueuedConnection);
      };
      return importTrainingSessionFiles(files, saveMany, parsed, pool);
    }).then(run, [run, where](QFuture<std::vector<SessionFileImportResult>> done) {
      try {
        run->results_ = futureResult(done);
        report(where, run->results_);
      } catch (const std::exception& e) {
        LogManager::logger().error("Session import failed", std::string(e.what()));
      }
      run->finished_ = true;
      emit run->finished();
      if (!where) run->deleteLater();
    });
    return run;
  }
};

std::shared_ptr<ActivityFilePicker> activityFilePicker() {
  if (auto registered = ServiceContainer::instance().tryFind<ActivityFilePicker>()) return registered;
  return std::make_shared<QtActivityFilePicker>();
}

SessionImportRun* manualImportTrainingSession(QWidget* context, SaveTrainingSessionFunction save) {
  QWidget* where = context ? context : kestrunRootWindow();
  const QStringList paths = activityFilePicker()->pickActivityFiles(where);
  if (paths.isEmpty()) return nullptr;
  return importTrainingSessionFiles(paths, where, std::move(save));
}

SessionImportRun* importTrainingSessionFiles(const QStringList& paths, QWidget* context, SaveTrainingSessionFunction save) {
  if (paths.isEmpty()) return nullptr;
  return SessionImportRunner::start(paths, context, std::move(save));
}

void openTrainingSessionDetails(const TrainingSession& session) {
  try {
    KestrunNavigator::to(new TrainingSessionDetails(session, true), QString::fromStdString(session.type));
  } catch (const std::exception& e) {
    LogManager::logger().error("Could not open the session page", std::string(e.what()));
  }
}

void openTrainingSessionDetailsById(const std::string& id, const QString& title) {
  try {
    KestrunNavigator::to(new TrainingSessionDetailsWithQuery(id), title);
  } catch (const std::exception& e) {
    LogManager::logger().error("Could not open the session page", std::string(e.what()));
  }
}

void SessionPageOpener::openTrainingSessionDetailsById(const std::string& sessionId, QWidget*) {
  kestrun::openTrainingSessionDetailsById(sessionId, QStringLiteral("Training Session"));
}

}  // namespace kestrun
