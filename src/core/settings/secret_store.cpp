#include "core/settings/secret_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace kestrun {
namespace {

std::mutex gSharedStoreMutex;
std::shared_ptr<SecretStore> gSharedStore;

// qtkeychain jobs are asynchronous; the store's callers are synchronous (they run on workers or
// before the event loop starts), so each job runs to its end in a local event loop.
// Answers whether the job finished; a hung secret service must not hang the app, so after a while the
// job counts as unanswered.
bool runJob(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  bool finished = false;
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  job.start();
  if (!finished) loop.exec();
  return finished;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::shared() {
  std::lock_guard lock(gSharedStoreMutex);
  if (!gSharedStore) gSharedStore = std::make_shared<KeychainSecretStore>();
  return gSharedStore;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store) {
  std::lock_guard lock(gSharedStoreMutex);
  gSharedStore = std::move(store);
}

SecretRead KeychainSecretStore::read(const std::string& service, const std::string& key) {
  QKeychain::ReadPasswordJob job(QString::fromStdString(service));
  job.setKey(QString::fromStdString(key));
  if (!runJob(job)) return {SecretReadStatus::unavailable, {}, "The keychain did not answer"};
  const QKeychain::Error error = job.error();
  if (error == QKeychain::NoError) return {SecretReadStatus::found, job.textData().toStdString(), {}};
  if (error == QKeychain::EntryNotFound) return {SecretReadStatus::notFound, {}, {}};
  return {SecretReadStatus::unavailable, {}, job.errorString().toStdString()};
}

void KeychainSecretStore::write(const std::string& service, const std::string& key, const std::string& value) {
  QKeychain::WritePasswordJob job(QString::fromStdString(service));
  job.setKey(QString::fromStdString(key));
  job.setTextData(QString::fromStdString(value));
  if (!runJob(job)) throw SecretStoreError("The keychain did not answer");
  const QKeychain::Error error = job.error();
  if (error != QKeychain::NoError) throw SecretStoreError(job.errorString().toStdString());
}

void KeychainSecretStore::remove(const std::string& service, const std::string& key) {
  QKeychain::DeletePasswordJob job(QString::fromStdString(service));
  job.setKey(QString::fromStdString(key));
  if (!runJob(job)) return;  // nothing reachable to delete
  const QKeychain::Error error = job.error();
  if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) return;
  // Backends differ in how they report a missing entry or a missing service: the delete failed only when
  // the entry can still be read.
  if (read(service, key).found()) throw SecretStoreError(job.errorString().toStdString());
}

SecretRead InMemorySecretStore::read(const std::string& service, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (unavailable_) return {SecretReadStatus::unavailable, {}, "No keychain backend available"};
  const auto it = entries_.find({service, key});
  if (it == entries_.end()) return {SecretReadStatus::notFound, {}, {}};
  return {SecretReadStatus::found, it->second, {}};
}

void InMemorySecretStore::write(const std::string& service, const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (unavailable_) throw SecretStoreError("No keychain backend available");
  entries_[{service, key}] = value;
}

void InMemorySecretStore::remove(const std::string& service, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (unavailable_) return;
  entries_.erase({service, key});
}

}  // namespace kestrun
