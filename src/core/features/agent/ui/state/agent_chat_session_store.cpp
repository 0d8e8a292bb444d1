#include "core/features/agent/ui/state/agent_chat_session_store.h"

#include "core/features/agent/providers/chat_history_provider.h"
#include "core/features/agent/ui/state/agent_chat_state_notifier.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

AgentChatSessionStore& AgentChatSessionStore::instance() {
  static AgentChatSessionStore store;
  return store;
}

AgentChatSessionStore::AgentChatSessionStore(NotifierFactory makeNotifier)
    : makeNotifier_(makeNotifier ? std::move(makeNotifier)
                                 : NotifierFactory([] { return std::make_shared<AgentChatStateNotifier>(); })) {}

AgentChatSessionStore::~AgentChatSessionStore() = default;

AgentChatSession& AgentChatSessionStore::getOrCreate(const std::string& sessionKey) {
  auto it = sessions_.find(sessionKey);
  if (it == sessions_.end()) it = sessions_.emplace(sessionKey, AgentChatSession{makeNotifier_(), std::nullopt}).first;
  return it->second;
}

std::shared_ptr<AgentChatStateNotifier> AgentChatSessionStore::primaryNotifier() const {
  const auto it = sessions_.find(kPrimaryChatSessionKey);
  return it == sessions_.end() ? nullptr : it->second.notifier;
}

void AgentChatSessionStore::clear(const std::string& sessionKey) {
  const auto it = sessions_.find(sessionKey);
  if (it == sessions_.end()) return;
  const auto notifier = std::move(it->second.notifier);
  sessions_.erase(it);
  if (notifier) notifier->dispose();
}

bool AgentChatSessionStore::shouldAutoSendInitialMessage(const std::string& sessionKey,
                                                         const std::string& message) const {
  const auto it = sessions_.find(sessionKey);
  return it == sessions_.end() || it->second.lastAutoSentMessage != message;
}

void AgentChatSessionStore::recordAutoSentMessage(const std::string& sessionKey, const std::string& message) {
  getOrCreate(sessionKey).lastAutoSentMessage = message;
}

void AgentChatSessionStore::flushPendingSaves() {
  for (auto& [key, session] : sessions_)
    if (session.notifier) (void)session.notifier->flushPendingSave();
}

void flushChatHistoryForShutdown(int waitMsecs) {
  AgentChatSessionStore::instance().flushPendingSaves();
  if (!ChatHistoryProvider::instance().waitForIdle(waitMsecs))
    getLogger().warning("Chat history: queued saves did not finish before shutdown");
}

void resetChatHistoryForSoftRestart() {
  AgentChatSessionStore::instance().flushPendingSaves();
  ChatHistoryProvider::instance().clearResolvedLocations();
}

}  // namespace kestrun
