#include "core/features/agent/providers/chat_history_provider.h"

#include <QCoreApplication>
#include <QPromise>
#include <algorithm>

#include "core/common/text.h"
#include "core/features/agent/chat/chat_records.h"
#include "core/features/agent/data/chat_history_repository.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/serial_task_queue.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

QFuture<void> finishedFuture() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

}  // namespace

ChatHistoryProvider& ChatHistoryProvider::instance() {
  static ChatHistoryProvider* const provider = [] {
    auto* p = new ChatHistoryProvider(ChatHistoryRepository::instance(), std::make_shared<SerialTaskQueue>());
    // Results come back to the UI thread, whichever thread asked first.
    if (auto* app = QCoreApplication::instance()) p->moveToThread(app->thread());
    return p;
  }();
  return *provider;
}

ChatHistoryProvider::ChatHistoryProvider(ChatHistoryRepository& repository, std::shared_ptr<SerialTaskQueue> worker,
                                         QObject* parent)
    : QObject(parent), repository_(repository), worker_(std::move(worker)) {}

ChatHistoryProvider::~ChatHistoryProvider() {
  // Queued saves still reach the disk; their results have nobody left to hear them.
  if (worker_) worker_->waitForIdle();
}

void ChatHistoryProvider::notifyIfMounted() {
  if (!disposed_) emit changed();
}

QFuture<void> ChatHistoryProvider::initialize() {
  if (loading_) return finishedFuture();
  loading_ = true;
  notifyIfMounted();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  ChatHistoryRepository* repository = &repository_;
  const auto done = [this, promise] {
    loading_ = false;
    notifyIfMounted();
    promise->finish();
  };
  whenFinished(
      this, worker_->run([repository] { return repository->getAllMetadata(); }),
      [this, done](std::vector<ConversationMetadata> entries) {
        conversations_ = std::move(entries);
        done();
      },
      [done](std::exception_ptr error) {
        getLogger().debug("ChatHistoryProvider.initialize error: " + exceptionMessage(error));
        done();
      });
  return promise->future();
}

QFuture<void> ChatHistoryProvider::saveConversation(const AgentConversation& conversation) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  ChatHistoryRepository* repository = &repository_;
  whenFinished(
      this, worker_->run([repository, conversation] { repository->saveConversation(conversation); }),
      [this, promise, entry = ConversationMetadata::fromConversation(conversation)]() mutable {
        const auto it = std::find_if(conversations_.begin(), conversations_.end(),
                                     [&](const ConversationMetadata& e) { return e.id == entry.id; });
        if (it != conversations_.end()) *it = std::move(entry);
        else conversations_.insert(conversations_.begin(), std::move(entry));
        sortNewestFirst(conversations_);
        notifyIfMounted();
        promise->finish();
      },
      [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
      });
  return promise->future();
}

QFuture<std::optional<AgentConversation>> ChatHistoryProvider::loadConversation(const std::string& id) {
  auto promise = std::make_shared<QPromise<std::optional<AgentConversation>>>();
  promise->start();
  ChatHistoryRepository* repository = &repository_;
  whenFinished(
      this, worker_->run([repository, id] { return repository->loadConversation(id); }),
      [promise](std::optional<AgentConversation> conversation) {
        promise->addResult(std::move(conversation));
        promise->finish();
      },
      [promise](std::exception_ptr error) {
        getLogger().debug("ChatHistoryProvider.loadConversation error: " + exceptionMessage(error));
        promise->addResult(std::optional<AgentConversation>());
        promise->finish();
      });
  return promise->future();
}

QFuture<void> ChatHistoryProvider::deleteConversation(const std::string& id) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  ChatHistoryRepository* repository = &repository_;
  whenFinished(
      this, worker_->run([repository, id] { repository->deleteConversation(id); }),
      [this, promise, id] {
        std::erase_if(conversations_, [&](const ConversationMetadata& e) { return e.id == id; });
        notifyIfMounted();
        promise->finish();
      },
      [promise](std::exception_ptr error) {
        getLogger().debug("ChatHistoryProvider.deleteConversation error: " + exceptionMessage(error));
        promise->setException(error);
        promise->finish();
      });
  return promise->future();
}

std::vector<ConversationMetadata> ChatHistoryProvider::searchConversations(const std::string& query) const {
  if (query.empty()) return conversations_;
  const std::string needle = unicodeLower(query);
  std::vector<ConversationMetadata> found;
  for (const auto& e : conversations_) {
    if (textContains(unicodeLower(e.title), needle) || (e.preview && textContains(unicodeLower(*e.preview), needle)))
      found.push_back(e);
  }
  return found;
}

void ChatHistoryProvider::clearResolvedLocations() {
  ChatHistoryRepository* repository = &repository_;
  (void)worker_->run([repository] { repository->clearResolvedLocations(); });
}

bool ChatHistoryProvider::waitForIdle(int msecs) { return worker_->waitForIdle(msecs); }

void ChatHistoryProvider::dispose() { disposed_ = true; }

}  // namespace kestrun
