#include "core/features/sleep/data/queries/vendor_sleep_queries.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/features/sleep/domain/mappers/vendor_sleep_mappers.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"

namespace kestrun {

namespace {

template <class Row, class Map>
std::vector<Sleep> mapAll(const std::vector<Row>& rows, Map map) {
  std::vector<Sleep> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(map(row));
  return out;
}

// What the worker hands back: every record, or the error that stopped the mapping.
struct OuraMapping {
  std::vector<Sleep> records;
  std::exception_ptr error;
};

QThreadPool* workerThreads(QThreadPool* given) {
  if (given) return given;
  if (auto workers = ServiceContainer::instance().tryFind<WorkerPool>()) return workers->pool();
  return QThreadPool::globalInstance();
}

}  // namespace

std::vector<GarminSleep> getGarminSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end) {
  return GarminTables(db).sleepsForRange(start, end);
}

std::vector<Sleep> getAppleHealthSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end) {
  return mapAll(AppleHealthTables(db).sleepsForRange(start, end),
                [](const AppleHealthSleep& row) { return sleepFromAppleHealth(row); });
}

std::vector<Sleep> getPolarSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end) {
  return mapAll(PolarTables(db).sleepsStartingBetween(start, end),
                [](const PolarSleep& row) { return sleepFromPolar(row); });
}

std::vector<Sleep> getOuraSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                        bool longSleepOnly, QThreadPool* pool) {
  auto rows = OuraTables(db).sleepsForRange(start, end, longSleepOnly);
  if (rows.empty()) return {};
  return mapOuraRowsOnWorker(std::move(rows), pool);
}

std::vector<Sleep> mapOuraRowsOnWorker(std::vector<OuraSleep> rows, QThreadPool* pool) {
  // The worker never lets an error escape: it always answers, with the records or with the error. A
  // caller that is itself a worker of the same pool does not wait on a queued task: waiting takes a task
  // that no thread has started over.
  auto future = QtConcurrent::run(workerThreads(pool), [rows = std::move(rows)]() -> OuraMapping {
    OuraMapping answer;
    try {
      answer.records = mapAll(rows, [](const OuraSleep& row) { return sleepFromOura(row); });
    } catch (...) {
      answer.error = std::current_exception();
    }
    return answer;
  });
  OuraMapping answer = future.result();
  if (answer.error) std::rethrow_exception(answer.error);
  return std::move(answer.records);
}

}  // namespace kestrun
