#pragma once
// The scope a chat view puts above its widgets: the session's state notifier, the session key, the view's
// chat service and the actions offered on widgets the assistant renders. It is attached to the view's root
// widget; widgets below find it by walking up their parents. A widget that shows the state connects to
// `stateChanged` (forwarded from the notifier) to redraw.
#include <QObject>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace kestrun {

class AgentChatService;
class AgentChatStateNotifier;
struct AgentChatState;
struct RenderedWidgetActionsConfig;
class AgentChatProvider;

// A session reached without a provider, for menus outside a chat view.
struct AgentChatSessionHandle {
  std::shared_ptr<AgentChatStateNotifier> notifier;
  static AgentChatSessionHandle fromProvider(const AgentChatProvider& provider);
};

class AgentChatProvider : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kNotFoundMessage =
      "AgentChatProvider not found in context. Make sure to wrap your widget tree with AgentChatProvider.";

  // Becomes a child of `root`, so it lives as long as the view.
  AgentChatProvider(QWidget* root, std::shared_ptr<AgentChatStateNotifier> notifier, std::string sessionKey,
                    std::shared_ptr<AgentChatService> chatService = nullptr,
                    std::shared_ptr<const RenderedWidgetActionsConfig> widgetActionsConfig = nullptr);
  ~AgentChatProvider() override;

  // The nearest provider attached to `place` or one of its parents, or null.
  static AgentChatProvider* maybeOf(const QWidget* place);
  // The same; throws StateError with kNotFoundMessage when there is none.
  static AgentChatProvider& of(const QWidget* place);
  static std::shared_ptr<const RenderedWidgetActionsConfig> widgetActionsConfigOf(const QWidget* place);
  // The nearest provider's session, else the primary session ("agent_chat"), else nothing.
  static std::optional<AgentChatSessionHandle> tryResolve(const QWidget* place);

  const AgentChatState& state() const;
  const std::shared_ptr<AgentChatStateNotifier>& notifier() const { return notifier_; }
  const std::string& sessionKey() const { return sessionKey_; }
  const std::shared_ptr<AgentChatService>& chatService() const { return chatService_; }
  const std::shared_ptr<const RenderedWidgetActionsConfig>& widgetActionsConfig() const { return widgetActionsConfig_; }

 signals:
  void stateChanged();

 private:
  std::shared_ptr<AgentChatStateNotifier> notifier_;
  std::string sessionKey_;
  std::shared_ptr<AgentChatService> chatService_;
  std::shared_ptr<const RenderedWidgetActionsConfig> widgetActionsConfig_;
};

}  // namespace kestrun
