#include "ui/features/training/components/cards/training_session_details_opener.h"

#include "core/kernel/service_container.h"

namespace kestrun {

bool openTrainingSessionDetailsById(const std::string& sessionId, QWidget* context) {
  const auto opener = ServiceContainer::instance().tryFind<TrainingSessionDetailsOpener>();
  if (!opener) return false;
  opener->openTrainingSessionDetailsById(sessionId, context);
  return true;
}

}  // namespace kestrun
