#include "core/features/training/providers/session_page_notifiers.h"

#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/notifiers/linked_session_notifier.h"
#include "core/features/training/notifiers/session_selection_notifier.h"

namespace kestrun {

SessionPageNotifiers::SessionPageNotifiers(std::string sessionId,
                                           std::function<std::vector<std::string>()> availableMetrics)
    : sessionId_(std::move(sessionId)), availableMetrics_(std::move(availableMetrics)) {}

SessionPageNotifiers::~SessionPageNotifiers() = default;

GraphSettingsNotifier& SessionPageNotifiers::graphSettings() {
  if (!graphSettings_)
    graphSettings_ = std::make_unique<GraphSettingsNotifier>(availableMetrics_ ? availableMetrics_() : std::vector<std::string>{});
  return *graphSettings_;
}

SessionSelectionNotifier& SessionPageNotifiers::selection() {
  if (!selection_) selection_ = std::make_unique<SessionSelectionNotifier>();
  return *selection_;
}

LinkedSessionNotifier& SessionPageNotifiers::linkedSession() {
  if (!linkedSession_) {
    linkedSession_ = std::make_unique<LinkedSessionNotifier>(sessionId_);
    linkedSession_->loadLinkedSession();
  }
  return *linkedSession_;
}

}  // namespace kestrun
