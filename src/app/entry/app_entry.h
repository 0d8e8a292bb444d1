#pragma once
// The entry of an app instance: the main window's or a secondary window's (started with "multi_window").
#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

class QMainWindow;

namespace kestrun {

// A QApplication whose event delivery is the guarded zone: what a slot or handler throws is reported
// and the event loop goes on.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

struct SecondaryWindowArguments {
  std::optional<std::string> windowId;  // `id`, else `header`
  Json arguments = Json::object();
};

// True exactly when "multi_window" is among the arguments, wherever it stands.
bool isSecondaryWindowLaunch(const std::vector<std::string>& arguments);
// Reads argument 2 (JSON object text, or empty). Throws on fewer than three arguments, text that is not a
// JSON object, or an `id`/`header` that is not a text.
SecondaryWindowArguments parseMultiWindowArguments(const std::vector<std::string>& arguments);

// Runs the start-up steps inside the guarded zone and puts the root widget into `window`.
void runApp(const std::vector<std::string>& arguments, QMainWindow& window);

}  // namespace kestrun
