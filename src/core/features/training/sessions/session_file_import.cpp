#include "core/features/training/sessions/session_file_import.h"

#include <QFile>
#include <QFileInfo>
#include <span>

#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/features/training/parsers/tcx_parser.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
SessionFileImportResult importTrainingSessionFile(const std::string& path, const SaveTrainingSessionFunction& save) {
  const QString qpath = QString::fromStdString(path);
  SessionFileImportResult result;
  result.fileName = QFileInfo(qpath).fileName().toStdString();
  const auto fail = [&](std::string reason) {
    result.error = std::move(reason);
    LogManager::logger().error("Import of " + result.fileName + " failed", result.error);
    return result;
  };
  // Device-made files are often named in capitals (".FIT"); the picker offers them, so they are read.
  const QString suffix = QFileInfo(qpath).suffix().toLower();
  const bool fit = suffix == QLatin1String("fit");
  if (!fit && suffix != QLatin1String("tcx")) return fail(kNotAnActivityFileText);

  QFile file(qpath);
  if (!file.open(QIODevice::ReadOnly)) return fail("Could not read the file: " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return fail("Could not read the file: " + file.errorString().toStdString());

  std::optional<TrainingSession> session;
  try {
    session = fit ? parseFit(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())))
                  : parseTcx(std::string_view(bytes.constData(), size_t(bytes.size())));
  } catch (...) {
    return fail(exceptionMessage(std::current_exception()));
  }
  if (!session) return fail(kNoSessionInFileText);

  try {
    save(*session, fit, false);
  } catch (...) {
    return fail(exceptionMessage(std::current_exception()));
  }
  result.sessionId = session->id;
  result.sessionType = session->type;
  return result;
}

}  // namespace kestrun
