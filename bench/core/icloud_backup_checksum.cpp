// The restore decision's expensive step: the streamed SHA-256 of the local database file.
// Targets: the checksum at 300 MB/s or more; a decision over a 500 MB file that reaches and finishes
// the checksum step in under 3 s.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/data/icloud_backup/restore_icloud_backup_on_launch_use_case.h"
#include "core/logging/kestrun_logger.h"

namespace {

using namespace kestrun;

std::string writeRandomFile(const QTemporaryDir& dir, int64_t bytes) {
  const std::string path = dir.filePath("kestrun.sqlite").toStdString();
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(7);
  std::vector<uint64_t> block(1 << 17);
  for (int64_t written = 0; written < bytes; written += static_cast<int64_t>(block.size() * 8)) {
    for (auto& v : block) v = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
  return path;
}

void BM_FileChecksum(benchmark::State& state) {
  QTemporaryDir dir;
  const int64_t size = int64_t{128} * 1024 * 1024;
  const std::string path = writeRandomFile(dir, size);
  for (auto _ : state) benchmark::DoNotOptimize(calculateFileChecksum(path));
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_FileChecksum)->Unit(benchmark::kMillisecond);

struct FilePorts : ICloudBackupRepository, LocalDatabaseMetadataReader, LocalBackupManifestStore {
  std::string path;
  ICloudBackupMetadata cloud;
  bool isICloudAvailable() override { return true; }
  std::optional<ICloudBackupMetadata> getLatestBackupMetadata() override { return cloud; }
  ResolvedICloudBackupFiles resolveBackupFiles(const ICloudBackupMetadata&) override { return {}; }
  std::optional<LocalFileMetadata> getLocalFileMetadata() override {
    return LocalFileMetadata{DateTime::local(2000), static_cast<int64_t>(std::filesystem::file_size(path))};
  }
  std::optional<ICloudBackupMetadata> getLocalDatabaseMetadata() override {
    ICloudBackupMetadata m = cloud;
    m.dbChecksum = calculateFileChecksum(path);
    return m;
  }
  std::optional<ICloudBackupMetadata> loadLastAppliedBackupMetadata() override { return std::nullopt; }
  void saveLastAppliedBackupMetadata(const ICloudBackupMetadata&) override {}
};

void BM_DecisionOver500MbLocalFile(benchmark::State& state) {
  LogManager::setConsoleSink([](const std::string&) {});
  QTemporaryDir dir;
  FilePorts ports;
  ports.path = writeRandomFile(dir, int64_t{500} * 1024 * 1024);
  ports.cloud.deviceId = "other";
  ports.cloud.timestamp = DateTime::local(2001);
  ports.cloud.dbChecksum = "none";
  ports.cloud.dbSizeBytes = 1;
  for (auto _ : state) {
    RestoreICloudBackupOnLaunchUseCase useCase(ports, ports, ports, [](const ICloudBackupMetadata&) { return false; });
    benchmark::DoNotOptimize(useCase.call());
  }
  LogManager::setConsoleSink(nullptr);
}
BENCHMARK(BM_DecisionOver500MbLocalFile)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
