#include "core/features/agent/ui/state/agent_chat_state_notifier.h"

#include <QPromise>
#include <algorithm>

#include "core/common/text.h"
#include "core/features/agent/providers/chat_history_provider.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/restartable_timer.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

template <class T>
QFuture<T> readyFuture(T value) {
  QPromise<T> promise;
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return promise.future();
}

QFuture<void> readyFuture() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

bool isPlaceholderTitle(const std::string& title) { return title == "New Conversation" || title == "New Chat"; }

}  // namespace

AgentChatStateNotifier::AgentChatStateNotifier(TimerFactory timers, QObject* parent)
    : QObject(parent), timers_(timers ? std::move(timers) : TimerFactory([] { return makeUiThreadTimer(); })) {}

AgentChatStateNotifier::~AgentChatStateNotifier() { dispose(); }

std::string AgentChatStateNotifier::titleFromContent(const std::string& content) {
  const std::string text = trimmed(content);
  if (utf16Length(text) <= kTitleLength) return text;
  std::string head = utf16Prefix(text, kTitleLength);
  if (const size_t space = head.rfind(' '); space != std::string::npos) {
    if (utf16Length(std::string_view(head).substr(0, space)) > kTitleCutAbove) head.resize(space);
  }
  return head + "...";
}

void AgentChatStateNotifier::publish(AgentChatState next) {
  if (next == state_) return;
  state_ = std::move(next);
  emit stateChanged();
}

void AgentChatStateNotifier::initialize() { publish(state_); }

void AgentChatStateNotifier::createConversation(std::string title, std::optional<Json> context) {
  AgentConversation conversation = AgentConversation::create(std::move(title), std::move(context));
  auto list = state_.conversations;
  list.push_back(conversation);
  publish(state_.copyWith({.conversations = std::move(list), .currentConversation = std::move(conversation)}));
}

void AgentChatStateNotifier::updateConversation(const AgentConversation& changed) {
  auto list = state_.conversations;
  for (auto& c : list)
    if (c.id == changed.id) c = changed;
  publish(state_.copyWith({.conversations = std::move(list), .currentConversation = changed}));
  scheduleSave(changed);
}

void AgentChatStateNotifier::addMessage(AgentMessage message) {
  if (!state_.currentConversation) return;
  const bool rename = message.type == AgentMessageType::user && isPlaceholderTitle(state_.currentConversation->title);
  const std::string content = message.content;
  AgentConversation changed = state_.currentConversation->addMessage(std::move(message));
  if (rename) changed = changed.copyWith({.title = titleFromContent(content)});
  updateConversation(changed);
}

void AgentChatStateNotifier::updateMessage(const std::string& messageId, AgentMessage message) {
  if (!state_.currentConversation) return;
  updateConversation(state_.currentConversation->updateMessage(messageId, std::move(message)));
}

void AgentChatStateNotifier::removeMessagesAfterPoint(const std::string& messageId) {
  if (!state_.currentConversation) return;
  updateConversation(state_.currentConversation->removeMessagesAfterPoint(messageId));
}

void AgentChatStateNotifier::removeUserMessageAndResponse(const std::string& messageId) {
  if (!state_.currentConversation) return;
  updateConversation(state_.currentConversation->removeUserMessageAndResponse(messageId));
}

void AgentChatStateNotifier::setLoading(bool loading) { publish(state_.copyWith({.isLoading = loading})); }

void AgentChatStateNotifier::setError(std::string error) {
  publish(state_.copyWith({.isLoading = false, .error = std::optional<std::string>(std::move(error))}));
}

void AgentChatStateNotifier::setCurrentProcessingMessageId(std::optional<std::string> messageId) {
  if (messageId) publish(state_.copyWith({.currentProcessingMessageId = std::move(messageId)}));
  else publish(state_.copyWith({.clearCurrentProcessingMessageId = true}));
}

void AgentChatStateNotifier::scheduleSave(const AgentConversation& conversation) {
  if (disposed_ || !autoSaveEnabled_ || !historyProvider_) return;
  if (!autoSaveTimer_) autoSaveTimer_ = timers_();
  pendingSave_ = conversation;
  // The save writes the conversation as this change left it, even when later changes follow.
  autoSaveTimer_->start(kAutoSaveDelay, [self = QPointer<AgentChatStateNotifier>(this), conversation] {
    if (!self) return;
    self->pendingSave_.reset();
    (void)self->save(conversation);
  });
}

void AgentChatStateNotifier::cancelPendingSave() {
  if (autoSaveTimer_) autoSaveTimer_->cancel();
  pendingSave_.reset();
}

QFuture<void> AgentChatStateNotifier::save(const AgentConversation& conversation) {
  ChatHistoryProvider* provider = historyProvider_;
  if (!provider) return readyFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // The provider outlives any chat view, so a failure is logged even after this notifier has gone.
  whenFinished(
      provider, provider->saveConversation(conversation), [promise] { promise->finish(); },
      [promise, id = conversation.id](std::exception_ptr error) {
        getLogger().error("Failed to save conversation " + id, exceptionMessage(error));
        promise->finish();
      });
  return promise->future();
}

QFuture<void> AgentChatStateNotifier::persistCurrentConversationNow() {
  if (!state_.currentConversation) return readyFuture();
  cancelPendingSave();
  return save(*state_.currentConversation);
}

QFuture<void> AgentChatStateNotifier::flushPendingSave() {
  if (!pendingSave_) return readyFuture();
  const AgentConversation conversation = std::move(*pendingSave_);
  cancelPendingSave();
  return save(conversation);
}

QFuture<bool> AgentChatStateNotifier::loadConversationFromHistory(const std::string& conversationId) {
  ChatHistoryProvider* provider = historyProvider_;
  if (!provider) return readyFuture(false);
  const bool remembered = autoSaveEnabled_;
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  const auto finish = [this, promise, remembered](bool loaded) {
    autoSaveEnabled_ = remembered;
    promise->addResult(loaded);
    promise->finish();
  };
  const auto fail = [finish, conversationId](const std::string& error) {
    getLogger().debug("Failed to load conversation " + conversationId + ": " + error);
    finish(false);
  };
  whenFinished(
      this, provider->loadConversation(conversationId),
      [this, finish, fail](std::optional<AgentConversation> loaded) {
        if (!loaded) return finish(false);
        try {
          AgentConversation marked = loaded->markInterruptedTurns();
          autoSaveEnabled_ = false;
          auto list = state_.conversations;
          const bool known = std::any_of(list.begin(), list.end(), [&](const auto& c) { return c.id == marked.id; });
          if (known) {
            for (auto& c : list)
              if (c.id == marked.id) c = marked;
          } else {
            list.push_back(marked);
          }
          publish(state_.copyWith({.conversations = std::move(list), .currentConversation = marked}));
          ChatHistoryProvider* provider = historyProvider_;
          if (marked == *loaded || !provider) return finish(true);
          // The store gets the marked form, so the interruption is recorded once.
          whenFinished(
              this, provider->saveConversation(marked), [finish] { finish(true); },
              [fail, id = marked.id](std::exception_ptr error) {
                getLogger().error("Failed to save conversation " + id, exceptionMessage(error));
                fail(exceptionMessage(error));
              });
        } catch (const std::exception& e) {
          fail(e.what());
        }
      },
      [fail](std::exception_ptr error) { fail(exceptionMessage(error)); });
  return promise->future();
}

void AgentChatStateNotifier::deleteConversation(const std::string& conversationId) {
  std::vector<AgentConversation> list;
  for (const auto& c : state_.conversations)
    if (c.id != conversationId) list.push_back(c);
  Settable<AgentConversation> current;  // not given: the current conversation stays
  if (state_.currentConversation && state_.currentConversation->id == conversationId)
    current = list.empty() ? std::optional<AgentConversation>() : std::optional<AgentConversation>(list.back());
  publish(state_.copyWith({.conversations = std::move(list), .currentConversation = std::move(current)}));
}

QFuture<void> AgentChatStateNotifier::deleteConversationFromHistory(const std::string& conversationId) {
  deleteConversation(conversationId);
  // A debounced save still due would write the deleted conversation back after the delete.
  if (pendingSave_ && pendingSave_->id == conversationId) cancelPendingSave();
  ChatHistoryProvider* provider = historyProvider_;
  if (!provider) return readyFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  whenFinished(
      this, provider->deleteConversation(conversationId), [promise] { promise->finish(); },
      [promise, conversationId](std::exception_ptr error) {
        getLogger().debug("Failed to delete conversation " + conversationId + " from history: " +
                          exceptionMessage(error));
        promise->finish();
      });
  return promise->future();
}

void AgentChatStateNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  (void)flushPendingSave();
  autoSaveTimer_.reset();
}

}  // namespace kestrun
