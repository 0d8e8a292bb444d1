#include "core/features/training/sessions/session_file_import.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <span>

#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/features/training/parsers/tcx_parser.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

SessionFileImportResult failed(SessionFileImportResult result, std::string reason) {
  result.error = std::move(reason);
  LogManager::logger().error("Import of " + result.fileName + " failed", result.error);
  return result;
}

// A file read and parsed: its session, or the result that says why there is none.
struct ReadSessionFile {
  SessionFileImportResult result;
  std::optional<TrainingSession> session;
  bool fit = false;
};

ReadSessionFile readSessionFile(const std::string& path) {
  const QString qpath = QString::fromStdString(path);
  ReadSessionFile read;
  read.result.fileName = QFileInfo(qpath).fileName().toStdString();
  const auto fail = [&](std::string reason) {
    read.result = failed(std::move(read.result), std::move(reason));
    return std::move(read);
  };
  // Device-made files are often named in capitals (".FIT"); the picker offers them, so they are read.
  const QString suffix = QFileInfo(qpath).suffix().toLower();
  read.fit = suffix == QLatin1String("fit");
  if (!read.fit && suffix != QLatin1String("tcx")) return fail(kNotAnActivityFileText);

  QFile file(qpath);
  if (!file.open(QIODevice::ReadOnly)) return fail("Could not read the file: " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return fail("Could not read the file: " + file.errorString().toStdString());

  try {
    read.session = read.fit ? parseFit(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())))
                            : parseTcx(std::string_view(bytes.constData(), size_t(bytes.size())));
  } catch (...) {
    read.session.reset();
    return fail(exceptionMessage(std::current_exception()));
  }
  if (!read.session) return fail(kNoSessionInFileText);
  return read;
}

void markSaved(SessionFileImportResult& result, const TrainingSession& session) {
  result.sessionId = session.id;
  result.sessionType = session.type;
}

}  // namespace

SessionFileImportResult importTrainingSessionFile(const std::string& path, const SaveTrainingSessionFunction& save) {
  ReadSessionFile read = readSessionFile(path);
  if (!read.session) return std::move(read.result);
  try {
    save(*read.session, read.fit, false);
  } catch (...) {
    return failed(std::move(read.result), exceptionMessage(std::current_exception()));
  }
  markSaved(read.result, *read.session);
  return std::move(read.result);
}

SaveTrainingSessionsFunction saveTrainingSessions(KestrunDatabase& database, QThreadPool* pool) {
  return [&database, pool](const std::vector<SaveTrainingSessionParams>& sessions) {
    auto useCase = ServiceContainer::instance().tryFind<SaveTrainingSessionUseCase>();
    if (!useCase) useCase = std::make_shared<SaveTrainingSessionUseCase>(database);
    return useCase->callMany(sessions, pool);
  };
}

SaveTrainingSessionsFunction saveTrainingSessionsOneByOne(SaveTrainingSessionFunction save) {
  return [save = std::move(save)](const std::vector<SaveTrainingSessionParams>& sessions) {
    std::vector<SaveTrainingSessionResult> results;
    results.reserve(sessions.size());
    for (const auto& p : sessions) {
      try {
        save(p.session, p.shouldOverride, p.requireDuckDbSamples);
        results.push_back(SaveTrainingSessionResult::success(Unit{}));
      } catch (...) {
        results.push_back(
            SaveTrainingSessionResult::failure(SaveTrainingSessionFailure::databaseError(std::current_exception())));
      }
    }
    return results;
  };
}

std::vector<SessionFileImportResult> importTrainingSessionFiles(const std::vector<std::string>& paths,
                                                                const SaveTrainingSessionsFunction& saveMany,
                                                                const std::function<void(size_t)>& parsed,
                                                                QThreadPool* pool) {
  // Files saved together; the next group is parsed meanwhile, so at most two groups are held in memory.
  constexpr size_t kGroup = 64;
  const size_t n = paths.size();
  std::vector<SessionFileImportResult> results(n);
  std::vector<QFuture<ReadSessionFile>> reads(n);
  // The tasks read `paths`: however this ends, it waits for them first.
  struct WaitForAll {
    std::vector<QFuture<ReadSessionFile>>& futures;
    ~WaitForAll() {
      for (auto& f : futures)
        if (f.isValid()) f.waitForFinished();
    }
  } waitForAll{reads};
  QThreadPool* on = pool ? pool : QThreadPool::globalInstance();
  auto startGroup = [&](size_t first) {
    for (size_t i = first; i < std::min(n, first + kGroup); ++i)
      reads[i] = QtConcurrent::run(on, [&paths, i] { return readSessionFile(paths[i]); });
  };
  startGroup(0);
  for (size_t first = 0; first < n; first += kGroup) {
    const size_t last = std::min(n, first + kGroup);
    if (last < n) startGroup(last);
    std::vector<SaveTrainingSessionParams> params;
    std::vector<size_t> owners;
    for (size_t i = first; i < last; ++i) {
      ReadSessionFile read = reads[i].takeResult();
      if (parsed) parsed(i);
      results[i] = std::move(read.result);
      if (!read.session) continue;
      owners.push_back(i);
      params.push_back({std::move(*read.session), read.fit, false, std::nullopt});
    }
    if (params.empty()) continue;
    std::vector<SaveTrainingSessionResult> saved;
    try {
      saved = saveMany(params);
    } catch (...) {
      saved.assign(params.size(),
                   SaveTrainingSessionResult::failure(SaveTrainingSessionFailure::databaseError(std::current_exception())));
    }
    for (size_t k = 0; k < owners.size(); ++k) {
      SessionFileImportResult& result = results[owners[k]];
      if (k < saved.size() && saved[k].isSuccess())
        markSaved(result, params[k].session);
      else
        result = failed(std::move(result), k < saved.size() ? saved[k].failure().message : "Not saved");
    }
  }
  return results;
}

}  // namespace kestrun
