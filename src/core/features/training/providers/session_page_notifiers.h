#pragma once
// The notifiers one session page provides to the parts below it: graph settings, time selection and the
// linked planned session. Each is created when a part first reads it and goes with the page.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrun {

class GraphSettingsNotifier;
class SessionSelectionNotifier;
class LinkedSessionNotifier;

class SessionPageNotifiers {
 public:
  // `availableMetrics` is asked once, when the graph settings are first read.
  SessionPageNotifiers(std::string sessionId, std::function<std::vector<std::string>()> availableMetrics);
  ~SessionPageNotifiers();

  GraphSettingsNotifier& graphSettings();
  SessionSelectionNotifier& selection();
  LinkedSessionNotifier& linkedSession();  // its load starts when it is created

  bool hasGraphSettings() const { return graphSettings_ != nullptr; }
  bool hasSelection() const { return selection_ != nullptr; }
  bool hasLinkedSession() const { return linkedSession_ != nullptr; }

 private:
  std::string sessionId_;
  std::function<std::vector<std::string>()> availableMetrics_;
  std::unique_ptr<GraphSettingsNotifier> graphSettings_;
  std::unique_ptr<SessionSelectionNotifier> selection_;
  std::unique_ptr<LinkedSessionNotifier> linkedSession_;
};

}  // namespace kestrun
