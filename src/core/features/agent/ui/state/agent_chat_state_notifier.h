#pragma once
// The single writer of one chat view's state. Every change offers a new state; an equal one is dropped
// and nobody hears of it. Changes of the current conversation reach the history store through a save
// 500 ms after the last of them; a pending save is run at once, not dropped, when the notifier is disposed
// or the app shuts down. Lives on the UI thread.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/features/agent/providers/chat_history_provider.h"
#include "core/features/agent/ui/state/agent_chat_state.h"
#include "core/kernel/json.h"

namespace kestrun {

class RestartableTimer;

class AgentChatStateNotifier : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kAutoSaveDelay{500};
  static constexpr size_t kTitleLength = 50;
  static constexpr size_t kTitleCutAbove = 30;

  using TimerFactory = std::function<std::unique_ptr<RestartableTimer>()>;
  // Without a factory the debounce runs on a UI-thread timer.
  explicit AgentChatStateNotifier(TimerFactory timers = {}, QObject* parent = nullptr);
  ~AgentChatStateNotifier() override;

  const AgentChatState& state() const { return state_; }
  ChatHistoryProvider* historyProvider() const { return historyProvider_; }
  void setHistoryProvider(ChatHistoryProvider* provider) { historyProvider_ = provider; }
  bool autoSaveEnabled() const { return autoSaveEnabled_; }
  bool hasPendingSave() const { return pendingSave_.has_value(); }

  void initialize();
  void createConversation(std::string title, std::optional<Json> context = std::nullopt);
  void addMessage(AgentMessage message);
  void updateMessage(const std::string& messageId, AgentMessage message);
  void removeMessagesAfterPoint(const std::string& messageId);
  void removeUserMessageAndResponse(const std::string& messageId);
  void setLoading(bool loading);
  void setError(std::string error);
  void setCurrentProcessingMessageId(std::optional<std::string> messageId);

  // Cancels the debounced save and saves the current conversation; finishes when the save has.
  QFuture<void> persistCurrentConversationNow();
  // Runs the debounced save now, if one is pending; finishes when it has.
  QFuture<void> flushPendingSave();
  // True when the stored conversation was loaded (interrupted turns marked) and made current.
  QFuture<bool> loadConversationFromHistory(const std::string& conversationId);
  // From the state only.
  void deleteConversation(const std::string& conversationId);
  // From the state, then from the history store.
  QFuture<void> deleteConversationFromHistory(const std::string& conversationId);

  // Runs a pending debounced save at once and stops scheduling more.
  void dispose();

  // The title a conversation takes from its first user message.
  static std::string titleFromContent(const std::string& content);

 signals:
  void stateChanged();

 private:
  void publish(AgentChatState next);
  void updateConversation(const AgentConversation& changed);
  void scheduleSave(const AgentConversation& conversation);
  void cancelPendingSave();
  QFuture<void> save(const AgentConversation& conversation);

  TimerFactory timers_;
  std::unique_ptr<RestartableTimer> autoSaveTimer_;
  AgentChatState state_;
  QPointer<ChatHistoryProvider> historyProvider_;
  bool autoSaveEnabled_ = true;
  bool disposed_ = false;
  std::optional<AgentConversation> pendingSave_;  // the conversation the pending timer will save
};

}  // namespace kestrun
