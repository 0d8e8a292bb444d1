#pragma once
// The catalogue of small GGUF models that can run on the device, and the store that downloads one into
// the app's "models" folder through a ".part" file, verifies it by size and SHA-256 and deletes it. Only a
// verified file ever carries the final name.
#include <QFuture>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun::http {
class HttpClient;
class CancelToken;
}  // namespace kestrun::http

namespace kestrun {

struct BundledModel {
  std::string id;
  std::string displayName;
  std::string fileName;
  std::string downloadUrl;  // from the catalogue's sources file; empty: not offered for download
  int64_t approxSizeBytes = 0;
  int64_t expectedSizeBytes = 0;
  std::string sha256;  // 64 hexadecimal digits; empty: not offered for download
  int64_t maxDownloadBytes = 0;

  // A download needs both an address and a digest to check the file against.
  bool isAvailable() const;
  // "731 MB", or from 1024 MB "1.19 GB".
  std::string approxSizeLabel() const;
};

// The seven entries in picker order, with the addresses and digests of the sources file merged in.
std::vector<BundledModel> bundledModelCatalogue();  // a copy: the sources file may replace the list meanwhile
// The entry with that id; the first entry for an unknown id.
BundledModel bundledModelById(const std::string& id);
// The fixed entries with addresses and digests from `sources`: {"<id>": {"url": "…", "sha256": "…"}}.
// Entries the sources do not name, or name with an invalid digest, stay unavailable.
std::vector<BundledModel> bundledModelsWithSources(const Json& sources);
// Replaces the catalogue's sources. Until then the catalogue holds those of "model_sources.json" in the
// application-support folder, when that file exists.
void setBundledModelSources(const Json& sources);
void loadBundledModelSourcesFile(const std::string& path);  // a missing or unreadable file: no sources

struct ModelDownloadProgress {
  int64_t received = 0;
  int64_t total = 0;
};

class ModelDownloadCorrupted : public std::runtime_error {
 public:
  explicit ModelDownloadCorrupted(std::string message)
      : std::runtime_error("ModelDownloadCorrupted: " + message), message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

class ModelDownloadCancelled : public std::runtime_error {
 public:
  ModelDownloadCancelled() : std::runtime_error("ModelDownloadCancelled") {}
};

class LocalModelStore {
 public:
  // `modelsDir` empty: the application-support folder + "/models". `client` null: a default client.
  explicit LocalModelStore(std::string modelsDir = {}, std::shared_ptr<http::HttpClient> client = nullptr);
  virtual ~LocalModelStore();

  std::string modelsDir() const;  // created with its parents when missing
  std::string modelPath(const BundledModel& model) const;
  // False for a missing, unreadable or failing file.
  virtual bool isDownloaded(const BundledModel& model) const;
  // The path of the verified file. Fails with ModelDownloadCorrupted, ModelDownloadCancelled or the HTTP
  // client's error (http::HttpException). An intact file already present is returned without a request.
  virtual QFuture<std::string> download(const BundledModel& model, std::shared_ptr<http::CancelToken> cancel,
                                        std::function<void(ModelDownloadProgress)> onProgress);
  virtual void remove(const BundledModel& model);

  // Throws ModelDownloadCorrupted for a file whose size or digest is wrong.
  static void verifyFile(const std::string& path, const BundledModel& model);

 private:
  std::string modelsDir_;
  std::shared_ptr<http::HttpClient> client_;
};

}  // namespace kestrun
