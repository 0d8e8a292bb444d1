#include "ui/shared/log_share/application_log_share.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "core/app_shell/application_log_share_service.h"
#include "core/kernel/future_callbacks.h"
#include "ui/shared/file_dialogs/platform_file_dialogs.h"

namespace kestrun {

QFuture<void> shareApplicationLogs(QWidget* context, const QString& subject, std::optional<QRect>,
                                   std::shared_ptr<ApplicationLogShareService> service,
                                   std::shared_ptr<PlatformFileDialogs> files) {
  if (!service) service = std::make_shared<ApplicationLogShareService>();
  if (!files) files = platformFileDialogs();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QPointer<QWidget> ctx(context);
  auto fail = [promise](std::exception_ptr error) {
    promise->setException(error);
    promise->finish();
  };
  whenFinished(
      context ? static_cast<QObject*>(context) : QCoreApplication::instance(), QtConcurrent::run([service] { return service->createArchive(); }),
      [ctx, subject, files, promise, fail](std::string archive) {
        try {
          const QString source = QString::fromStdString(archive);
          if (const auto target = files->saveFilePath(ctx, subject, QFileInfo(source).fileName(), QStringLiteral("zip"))) {
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error(in.errorString().toStdString());
            writeFileAtomically(*target, in.readAll());
          }
          promise->finish();
        } catch (...) {
          fail(std::current_exception());
        }
      },
      fail);
  return promise->future();
}

}  // namespace kestrun
