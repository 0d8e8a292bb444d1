// The JSON file repository on a 2 MB "custom_scripts.json": a read of the unchanged file (one existence
// check and one status call, answered from the cache; target under 50 µs) and the first read of a fresh
// repository, decoded on a worker of the pool (target under 40 ms).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/data/file_storage/json_file_repository.h"
#include "core/kernel/worker_pool.h"

namespace {

using namespace kestrun;

struct TwoMegabyteFile {
  TwoMegabyteFile() {
    Json list = Json::array();
    std::string dumped;
    for (int i = 0; dumped.size() < 2'000'000; ++i) {
      list.push_back(Json{{"id", "script-" + std::to_string(i)},
                          {"name", "Script " + std::to_string(i)},
                          {"code", "let a = hr.mean(); let b = power.max(); return a / b * " + std::to_string(i) + ";"},
                          {"createdAt", "2024-05-01T10:00:00.000Z"},
                          {"tags", Json::array({"zone", "power"})}});
      if (i % 1000 == 999) dumped = list.dump();
    }
    dumped = list.dump();
    std::ofstream(path(), std::ios::binary) << dumped;
  }
  std::string path() const { return dir.filePath("custom_scripts.json").toStdString(); }
  QTemporaryDir dir;
};

JsonFileRepositoryOptions withPool(std::shared_ptr<WorkerPool> pool) {
  JsonFileRepositoryOptions options;
  options.computer = std::move(pool);
  options.useRegisteredPool = false;
  return options;
}

void BM_ReadMapsUnchangedFile(benchmark::State& state) {
  TwoMegabyteFile file;
  JsonFileStore store(file.path(), withPool(std::make_shared<WorkerPool>()));
  benchmark::DoNotOptimize(store.readMaps());
  for (auto _ : state) benchmark::DoNotOptimize(store.readMaps());
}
BENCHMARK(BM_ReadMapsUnchangedFile)->Unit(benchmark::kMicrosecond);

void BM_ReadMapsFirstReadOnWorker(benchmark::State& state) {
  TwoMegabyteFile file;
  auto pool = std::make_shared<WorkerPool>();
  for (auto _ : state) {
    JsonFileStore store(file.path(), withPool(pool));
    auto maps = store.readMaps();
    if (maps->empty()) state.SkipWithError("nothing decoded");
    benchmark::DoNotOptimize(maps);
  }
}
BENCHMARK(BM_ReadMapsFirstReadOnWorker)->Unit(benchmark::kMillisecond);

}  // namespace
