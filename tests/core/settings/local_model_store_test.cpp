// The model files: catalogue, size labels, download through ".part" with size cap and digest check,
// present-and-intact check and delete, against a local fake server.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "core/agent_settings/local_model_store.h"
#include "core/http/http_exception.h"
#include "core/http/http_types.h"
#include "support/fake_llm_server.h"

namespace kestrun {
namespace {

using test::FakeLlmServer;

template <typename V>
void settle(QFuture<V>& future) {
  QEventLoop loop;
  future.then(&loop, [&](QFuture<V>) { loop.quit(); });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // guard only; completion quits the loop
  if (!future.isFinished()) loop.exec();
}

std::string sha256Of(const std::string& data) {
  return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex().toStdString();
}

void writeFile(const std::string& path, const std::string& data) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data.data(), static_cast<qint64>(data.size()));
}

struct LocalModelStoreTest : ::testing::Test {
  static constexpr int64_t kSize = 2 * 1048576;
  QTemporaryDir dir;
  std::string payload = std::string(kSize, 'g');
  std::unique_ptr<FakeLlmServer> server;
  std::vector<ModelDownloadProgress> progress;

  // Serves the payload at /model.gguf; `chunked` sends it without a length.
  void serve(bool chunked = false) {
    FakeLlmServer::Json answer = {{"contentType", "application/octet-stream"}, {"body", payload}};
    if (chunked) answer["splitAt"] = {1048576};
    server = std::make_unique<FakeLlmServer>(
        FakeLlmServer::Json{{"routes", {{{"method", "GET"}, {"path", "/model.gguf"}, {"answers", {answer}}}}}});
    server->start();
  }
  BundledModel model(const std::string& digest) const {
    return BundledModel{"test", "Test Model", "Test.gguf", server ? server->baseUrl() + "/model.gguf" : "http://127.0.0.1:9/x",
                        kSize, kSize, digest, kSize + 33554432};
  }
  std::string path() const { return dir.filePath("Test.gguf").toStdString(); }
  // The downloaded path, or the failure's text.
  std::string download(LocalModelStore& store, const BundledModel& m, std::shared_ptr<http::CancelToken> cancel = nullptr) {
    auto future = store.download(m, cancel ? cancel : std::make_shared<http::CancelToken>(),
                                 [this](ModelDownloadProgress p) { progress.push_back(p); });
    settle(future);
    try {
      return future.result();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
};

TEST(LocalModelCatalogueTest, EntriesLabelsAndLookup) {
  const auto& catalogue = bundledModelCatalogue();
  ASSERT_EQ(catalogue.size(), 7u);
  EXPECT_EQ(bundledModelById("unknown").id, "liquid-lfm2.5-1.2b-instruct-q4_k_m");
  EXPECT_EQ(bundledModelById("qwen3.5-2b-q4_k_m").fileName, "Qwen3.5-2B-Q4_K_M.gguf");
  std::vector<std::string> labels;
  for (const auto& m : catalogue) {
    labels.push_back(m.approxSizeLabel());
    EXPECT_EQ(m.maxDownloadBytes, m.expectedSizeBytes + 33554432) << m.id;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"731 MB", "508 MB", "1.19 GB", "2.33 GB", "2.55 GB", "2.89 GB", "4.64 GB"}));
}

TEST(LocalModelCatalogueTest, SourcesMakeEntriesAvailable) {
  const std::string digest(64, 'a');
  const auto models = bundledModelsWithSources(Json{
      {"qwen3.5-0.8b-q4_k_m", {{"url", "https://hub.example/q.gguf"}, {"sha256", digest}}},
      {"qwen3.5-2b-q4_k_m", {{"url", "https://hub.example/q2.gguf"}, {"sha256", "not-a-digest"}}},
      {"gemma-4-e2b-it-q4_k_m", {{"sha256", digest}}}});
  std::vector<std::string> available;
  for (const auto& m : models)
    if (m.isAvailable()) available.push_back(m.id);
  EXPECT_EQ(available, std::vector<std::string>{"qwen3.5-0.8b-q4_k_m"});
  EXPECT_FALSE(bundledModelById("qwen3.5-0.8b-q4_k_m").isAvailable());  // the shared catalogue has no sources
}

TEST_F(LocalModelStoreTest, RightDigestLeavesTheFinalFileOnly) {
  serve();
  LocalModelStore store(dir.path().toStdString());
  // An upper-case digest matches too.
  const auto m = model(QString::fromStdString(sha256Of(payload)).toUpper().toStdString());
  EXPECT_EQ(download(store, m), path());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path())));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path() + ".part")));
  EXPECT_TRUE(store.isDownloaded(m));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().received, kSize);
  EXPECT_EQ(progress.back().total, kSize);

  // Present and intact: no request, no progress.
  progress.clear();
  EXPECT_EQ(download(store, m), path());
  EXPECT_EQ(server->requests().size(), 1u);
  EXPECT_TRUE(progress.empty());

  store.remove(m);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path())));
  EXPECT_FALSE(store.isDownloaded(m));
  store.remove(m);  // nothing there: no failure
}

TEST_F(LocalModelStoreTest, WrongDigestRemovesEverything) {
  serve();
  LocalModelStore store(dir.path().toStdString());
  writeFile(path() + ".part", "leftover");
  EXPECT_EQ(download(store, model(sha256Of("other"))),
            "error: ModelDownloadCorrupted: Model checksum mismatch. Download may be corrupted, please retry.");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path())));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path() + ".part")));
}

TEST_F(LocalModelStoreTest, TransferOverTheCapIsStopped) {
  serve(true);
  LocalModelStore store(dir.path().toStdString());
  auto m = model(sha256Of(payload));
  m.maxDownloadBytes = 1048576 / 2;
  EXPECT_EQ(download(store, m), "error: ModelDownloadCorrupted: Download exceeded maximum allowed size. Please retry.");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path() + ".part")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path())));
}

TEST_F(LocalModelStoreTest, UnknownLengthUsesTheExpectedSizeAndCancelStops) {
  serve(true);
  LocalModelStore store(dir.path().toStdString());
  const auto m = model(sha256Of(payload));
  EXPECT_EQ(download(store, m), path());
  ASSERT_FALSE(progress.empty());
  for (const auto& p : progress) EXPECT_EQ(p.total, kSize);

  store.remove(m);
  auto cancel = std::make_shared<http::CancelToken>();
  cancel->cancel();
  EXPECT_EQ(download(store, m, cancel), "error: ModelDownloadCancelled");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path() + ".part")));
}

TEST_F(LocalModelStoreTest, VerificationSizeToleranceAndBrokenFiles) {
  LocalModelStore store(dir.path().toStdString());
  const std::string shortByTolerance(kSize - 1048576, 'g');
  auto m = model(sha256Of(shortByTolerance));
  writeFile(path(), shortByTolerance);
  EXPECT_TRUE(store.isDownloaded(m));
  const std::string tooShort(kSize - 1048577, 'g');
  m.sha256 = sha256Of(tooShort);
  writeFile(path(), tooShort);
  EXPECT_FALSE(store.isDownloaded(m));
  try {
    LocalModelStore::verifyFile(path(), m);
    ADD_FAILURE() << "verified a short file";
  } catch (const ModelDownloadCorrupted& e) {
    EXPECT_EQ(e.message(), "Unexpected model size (1048575 bytes, expected 2097152).");
  }
  // A corrupted present file is replaced; a model without a source is never fetched.
  m.downloadUrl.clear();
  EXPECT_EQ(download(store, m), "error: No download source is configured for Test Model.");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path())));
}

}  // namespace
}  // namespace kestrun
