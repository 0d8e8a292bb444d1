#pragma once
// The stored conversations as the chat screens see them: the index entries newest first, a loading flag
// and the search over them. Saves, loads and deletes go to the history repository on the chat file worker,
// one at a time in call order (so two index updates never overlap), and finish back on this object's
// thread, where the list is kept. `changed` tells the screens to read the list again.
#include <QFuture>
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/agent/data/conversation_metadata.h"

namespace kestrun {

class AgentConversation;
class ChatHistoryRepository;
class SerialTaskQueue;

class ChatHistoryProvider : public QObject {
  Q_OBJECT

 public:
  // The process's provider over ChatHistoryRepository::instance(); made on the UI thread at first use.
  static ChatHistoryProvider& instance();

  ChatHistoryProvider(ChatHistoryRepository& repository, std::shared_ptr<SerialTaskQueue> worker,
                      QObject* parent = nullptr);
  ~ChatHistoryProvider() override;

  const std::vector<ConversationMetadata>& conversations() const { return conversations_; }
  bool isLoading() const { return loading_; }
  bool isDisposed() const { return disposed_; }

  // Loads the index entries into the list; returns at once while a load runs. Never fails: a failure is
  // logged and keeps the previous list.
  QFuture<void> initialize();
  QFuture<void> refresh() { return initialize(); }
  // A failure reaches the caller and leaves the list unchanged.
  QFuture<void> saveConversation(const AgentConversation& conversation);
  // Nothing when the conversation is not stored or does not read (logged).
  QFuture<std::optional<AgentConversation>> loadConversation(const std::string& id);
  // A failure reaches the caller and leaves the list unchanged.
  QFuture<void> deleteConversation(const std::string& id);
  // Entries whose title or preview holds the query, ignoring case; the whole list for an empty query.
  std::vector<ConversationMetadata> searchConversations(const std::string& query) const;

  // Queues forgetting the resolved chats folder behind the work already queued (the soft restart).
  void clearResolvedLocations();
  // Waits until the queued file work has run; false when `msecs` passed first (app exit).
  bool waitForIdle(int msecs);

  void dispose();

 signals:
  void changed();

 private:
  void notifyIfMounted();

  ChatHistoryRepository& repository_;
  std::shared_ptr<SerialTaskQueue> worker_;
  std::vector<ConversationMetadata> conversations_;
  bool loading_ = false;
  bool disposed_ = false;
};

}  // namespace kestrun
