#pragma once
// Opening the page of one training session from anywhere a session is shown. The session page registers
// its opener in the service container (the page opens by KestrunNavigator::to with the title "Training
// Session"); until it does, a tap on a session opens nothing.
#include <string>

class QWidget;

namespace kestrun {

class TrainingSessionDetailsOpener {
 public:
  virtual ~TrainingSessionDetailsOpener() = default;
  virtual void openTrainingSessionDetailsById(const std::string& sessionId, QWidget* context) = 0;
};

// True when an opener was registered and asked to open the page.
bool openTrainingSessionDetailsById(const std::string& sessionId, QWidget* context = nullptr);

}  // namespace kestrun
