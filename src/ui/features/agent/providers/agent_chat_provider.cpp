#include "ui/features/agent/providers/agent_chat_provider.h"

#include <QWidget>

#include "core/features/agent/ui/state/agent_chat_session_store.h"
#include "core/features/agent/ui/state/agent_chat_state_notifier.h"
#include "core/kernel/errors.h"

namespace kestrun {

AgentChatSessionHandle AgentChatSessionHandle::fromProvider(const AgentChatProvider& provider) {
  return {provider.notifier()};
}

AgentChatProvider::AgentChatProvider(QWidget* root, std::shared_ptr<AgentChatStateNotifier> notifier,
                                     std::string sessionKey, std::shared_ptr<AgentChatService> chatService,
                                     std::shared_ptr<const RenderedWidgetActionsConfig> widgetActionsConfig)
    : QObject(root),
      notifier_(std::move(notifier)),
      sessionKey_(std::move(sessionKey)),
      chatService_(std::move(chatService)),
      widgetActionsConfig_(std::move(widgetActionsConfig)) {
  if (notifier_)
    connect(notifier_.get(), &AgentChatStateNotifier::stateChanged, this, &AgentChatProvider::stateChanged);
}

AgentChatProvider::~AgentChatProvider() = default;

AgentChatProvider* AgentChatProvider::maybeOf(const QWidget* place) {
  for (const QWidget* w = place; w; w = w->parentWidget())
    if (auto* provider = w->findChild<AgentChatProvider*>(QString(), Qt::FindDirectChildrenOnly)) return provider;
  return nullptr;
}

AgentChatProvider& AgentChatProvider::of(const QWidget* place) {
  if (auto* provider = maybeOf(place)) return *provider;
  throw StateError(kNotFoundMessage);
}

std::shared_ptr<const RenderedWidgetActionsConfig> AgentChatProvider::widgetActionsConfigOf(const QWidget* place) {
  const auto* provider = maybeOf(place);
  return provider ? provider->widgetActionsConfig() : nullptr;
}

std::optional<AgentChatSessionHandle> AgentChatProvider::tryResolve(const QWidget* place) {
  if (const auto* provider = maybeOf(place)) return AgentChatSessionHandle::fromProvider(*provider);
  if (auto primary = AgentChatSessionStore::instance().primaryNotifier()) return AgentChatSessionHandle{primary};
  return std::nullopt;
}

const AgentChatState& AgentChatProvider::state() const { return notifier_->state(); }

}  // namespace kestrun
