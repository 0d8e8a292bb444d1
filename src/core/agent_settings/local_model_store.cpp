#include "core/agent_settings/local_model_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "core/common/file_hash.h"
#include "core/http/http_client.h"
#include "core/http/http_exception.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

constexpr int64_t kSizeTolerance = 1048576;
constexpr int64_t kCapMargin = 33554432;

std::vector<BundledModel> fixedBundledModels() {
  auto entry = [](const char* id, const char* name, const char* file, int64_t approx, int64_t expected) {
    return BundledModel{id, name, file, "", approx, expected, "", expected + kCapMargin};
  };
  return {
      entry("liquid-lfm2.5-1.2b-instruct-q4_k_m", "Liquid LFM2.5-1.2B Instruct (Q4_K_M)",
            "LFM2.5-1.2B-Instruct-Q4_K_M.gguf", 766509056, 730895168),
      entry("qwen3.5-0.8b-q4_k_m", "Qwen3.5-0.8B (Q4_K_M)", "Qwen3.5-0.8B-Q4_K_M.gguf", 532517120, 532517120),
      entry("qwen3.5-2b-q4_k_m", "Qwen3.5-2B (Q4_K_M)", "Qwen3.5-2B-Q4_K_M.gguf", 1280835840, 1280835840),
      entry("qwen3-4b-instruct-2507-q4_k_m", "Qwen3-4B Instruct 2507 (Q4_K_M)", "Qwen3-4B-Instruct-2507-Q4_K_M.gguf",
            2497281120, 2497281120),
      entry("qwen3.5-4b-q4_k_m", "Qwen3.5-4B (Q4_K_M)", "Qwen3.5-4B-Q4_K_M.gguf", 2740937888, 2740937888),
      entry("gemma-4-e2b-it-q4_k_m", "Gemma 4 E2B (Q4_K_M)", "gemma-4-E2B-it-Q4_K_M.gguf", 3106736256, 3106736256),
      entry("gemma-4-e4b-it-q4_k_m", "Gemma 4 E4B (Q4_K_M)", "gemma-4-E4B-it-Q4_K_M.gguf", 4977169568, 4977169568),
  };
}

bool isSha256Hex(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::mutex& catalogueMutex() {
  static std::mutex mutex;
  return mutex;
}

Json readSourcesFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Json::object();
  const Json sources = Json::parse(in, nullptr, false);
  if (sources.is_discarded()) {
    getLogger().warning("Ignoring unreadable model sources file: " + path);
    return Json::object();
  }
  return sources;
}

std::string defaultSourcesPath() {
  return (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/model_sources.json").toStdString();
}

// First use reads the sources file beside the models folder; without it every entry stays unavailable.
std::vector<BundledModel>& catalogueStorage() {
  static std::vector<BundledModel> catalogue = bundledModelsWithSources(readSourcesFile(defaultSourcesPath()));
  return catalogue;
}

void removeIfPresent(const std::string& path) {
  if (QFile::exists(QString::fromStdString(path))) QFile::remove(QString::fromStdString(path));
}

}  // namespace

bool BundledModel::isAvailable() const { return !downloadUrl.empty() && isSha256Hex(sha256); }

std::string BundledModel::approxSizeLabel() const {
  const double megabytes = static_cast<double>(approxSizeBytes) / 1048576.0;
  char text[32];
  if (megabytes >= 1024) std::snprintf(text, sizeof text, "%.2f GB", megabytes / 1024.0);
  else std::snprintf(text, sizeof text, "%.0f MB", megabytes);
  return text;
}

std::vector<BundledModel> bundledModelsWithSources(const Json& sources) {
  auto models = fixedBundledModels();
  if (!sources.is_object()) return models;
  for (auto& model : models) {
    const auto it = sources.find(model.id);
    if (it == sources.end() || !it->is_object()) continue;
    const std::string url = it->value("url", "");
    const std::string digest = it->value("sha256", "");
    if (url.empty() || !isSha256Hex(digest)) continue;
    model.downloadUrl = url;
    model.sha256 = digest;
  }
  return models;
}

std::vector<BundledModel> bundledModelCatalogue() {
  std::lock_guard lock(catalogueMutex());
  return catalogueStorage();
}

void setBundledModelSources(const Json& sources) {
  auto models = bundledModelsWithSources(sources);
  std::lock_guard lock(catalogueMutex());
  catalogueStorage() = std::move(models);
}

void loadBundledModelSourcesFile(const std::string& path) { setBundledModelSources(readSourcesFile(path)); }

BundledModel bundledModelById(const std::string& id) {
  const auto& catalogue = bundledModelCatalogue();
  for (const auto& model : catalogue)
    if (model.id == id) return model;
  return catalogue.front();
}

LocalModelStore::LocalModelStore(std::string modelsDir, std::shared_ptr<http::HttpClient> client)
    : modelsDir_(std::move(modelsDir)), client_(client ? std::move(client) : std::make_shared<http::HttpClient>()) {}

LocalModelStore::~LocalModelStore() = default;

std::string LocalModelStore::modelsDir() const {
  QString dir = QString::fromStdString(modelsDir_);
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/models";
  QDir().mkpath(dir);
  return dir.toStdString();
}

std::string LocalModelStore::modelPath(const BundledModel& model) const { return modelsDir() + "/" + model.fileName; }

void LocalModelStore::verifyFile(const std::string& path, const BundledModel& model) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    getLogger().warning("Cannot access model file for verification: " + path);
    throw ModelDownloadCorrupted("Cannot access model file: " + file.errorString().toStdString() +
                                 ". The file may need to be re-downloaded.");
  }
  const int64_t length = file.size();
  if (length < model.expectedSizeBytes - kSizeTolerance || length > model.expectedSizeBytes + kSizeTolerance)
    throw ModelDownloadCorrupted("Unexpected model size (" + std::to_string(length) + " bytes, expected " +
                                 std::to_string(model.expectedSizeBytes) + ").");
  // Streamed: model files are gigabytes large.
  const auto actual = sha256HexOf(file);
  if (!actual)
    throw ModelDownloadCorrupted("Cannot access model file: " + file.errorString().toStdString() +
                                 ". The file may need to be re-downloaded.");
  const std::string expected = QString::fromStdString(model.sha256).toLower().toStdString();
  if (*actual != expected) throw ModelDownloadCorrupted("Model checksum mismatch. Download may be corrupted, please retry.");
}

bool LocalModelStore::isDownloaded(const BundledModel& model) const {
  const std::string path = modelPath(model);
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists()) return false;
  if (!info.isReadable()) {
    getLogger().warning("Model file inaccessible (sandbox restriction): " + path);
    return false;
  }
  try {
    verifyFile(path, model);
    return true;
  } catch (const ModelDownloadCorrupted&) {
    return false;
  }
}

QFuture<std::string> LocalModelStore::download(const BundledModel& model, std::shared_ptr<http::CancelToken> cancel,
                                               std::function<void(ModelDownloadProgress)> onProgress) {
  auto promise = std::make_shared<QPromise<std::string>>();
  auto future = promise->future();
  promise->start();
  auto fail = [promise](std::exception_ptr error) {
    promise->setException(error);
    promise->finish();
  };
  const std::string path = modelPath(model);
  if (QFile::exists(QString::fromStdString(path))) {
    try {
      verifyFile(path, model);
      promise->addResult(path);
      promise->finish();
      return future;
    } catch (const ModelDownloadCorrupted&) {
      QFile::remove(QString::fromStdString(path));
    }
  }
  if (!model.isAvailable()) {
    // No address or digest configured: nothing could be checked, so nothing is fetched.
    fail(std::make_exception_ptr(std::runtime_error("No download source is configured for " + model.displayName + ".")));
    return future;
  }
  const std::string partPath = path + ".part";
  removeIfPresent(partPath);

  auto lastReceived = std::make_shared<int64_t>(0);
  http::HttpRequest request;
  request.method = "GET";
  request.path = model.downloadUrl;
  request.saveToPath = partPath;
  request.cancelToken = cancel;
  request.onReceiveProgress = [lastReceived, cancel, model, onProgress](int64_t received, int64_t total) {
    *lastReceived = received;
    if (received > model.maxDownloadBytes && cancel && !cancel->isCancelled())
      cancel->cancel("Model download exceeded size cap");
    if (total < 1) total = model.expectedSizeBytes;
    if (onProgress) onProgress({received, total});
  };
  client_->send(std::move(request), [promise, fail, lastReceived, model, path, partPath](http::Outcome outcome) {
    if (auto* error = std::get_if<http::HttpError>(&outcome)) {
      removeIfPresent(partPath);
      if (error->kind != http::HttpError::Kind::cancel) return fail(std::make_exception_ptr(http::HttpException(*error)));
      if (*lastReceived > model.maxDownloadBytes)
        return fail(std::make_exception_ptr(ModelDownloadCorrupted("Download exceeded maximum allowed size. Please retry.")));
      return fail(std::make_exception_ptr(ModelDownloadCancelled()));
    }
    try {
      // The transfer may end before its cancel takes effect: the cap still holds.
      if (*lastReceived > model.maxDownloadBytes) {
        removeIfPresent(partPath);
        throw ModelDownloadCorrupted("Download exceeded maximum allowed size. Please retry.");
      }
      try {
        verifyFile(partPath, model);
      } catch (const ModelDownloadCorrupted&) {
        removeIfPresent(partPath);
        throw;
      } catch (const std::exception& e) {
        removeIfPresent(partPath);
        throw ModelDownloadCorrupted(std::string("Integrity check failed: ") + e.what());
      }
      removeIfPresent(path);
      if (!QFile::rename(QString::fromStdString(partPath), QString::fromStdString(path))) {
        removeIfPresent(partPath);
        throw std::runtime_error("Could not move the model file into place: " + path);
      }
      promise->addResult(path);
      promise->finish();
    } catch (...) {
      fail(std::current_exception());
    }
  });
  return future;
}

void LocalModelStore::remove(const BundledModel& model) {
  const std::string path = modelPath(model);
  removeIfPresent(path);
  removeIfPresent(path + ".part");
}

}  // namespace kestrun
