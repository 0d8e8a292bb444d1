#pragma once
// The chat sessions of the process, keyed by a text each chat view chooses ("agent_chat" for the main chat
// page, the primary session), so a view that closes and opens again finds its conversation. Sessions stay
// until `clear`. UI thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kestrun {

class AgentChatStateNotifier;

inline constexpr const char* kPrimaryChatSessionKey = "agent_chat";

struct AgentChatSession {
  std::shared_ptr<AgentChatStateNotifier> notifier;
  std::optional<std::string> lastAutoSentMessage;  // the initial message a view last sent by itself
};

class AgentChatSessionStore {
 public:
  static AgentChatSessionStore& instance();

  using NotifierFactory = std::function<std::shared_ptr<AgentChatStateNotifier>()>;
  // Without a factory, sessions get notifiers with the UI-thread debounce timer.
  explicit AgentChatSessionStore(NotifierFactory makeNotifier = {});
  ~AgentChatSessionStore();

  AgentChatSession& getOrCreate(const std::string& sessionKey);
  std::shared_ptr<AgentChatStateNotifier> primaryNotifier() const;
  // Removes the session and disposes its notifier; nothing when there is none.
  void clear(const std::string& sessionKey);
  bool shouldAutoSendInitialMessage(const std::string& sessionKey, const std::string& message) const;
  void recordAutoSentMessage(const std::string& sessionKey, const std::string& message);

  // Runs every session's pending debounced save at once (soft restart and app exit lose none).
  void flushPendingSaves();

 private:
  NotifierFactory makeNotifier_;
  std::map<std::string, AgentChatSession> sessions_;
};

// The app's shutdown and soft restart: runs every pending debounced chat save, then waits (at most
// `waitMsecs`) until the chat file worker has written what is queued.
void flushChatHistoryForShutdown(int waitMsecs);
// The soft restart: runs every pending debounced chat save, then (behind those saves) forgets the resolved
// chats folder, so the next operation finds the data folder the app restarts with.
void resetChatHistoryForSoftRestart();

}  // namespace kestrun
