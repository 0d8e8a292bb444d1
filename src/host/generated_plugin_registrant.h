#pragma once
// The platform layers every window gets, in registration order.
#include <string>
#include <vector>

class QMainWindow;

namespace kestrun {

struct PluginRegistration {
  std::string key;
  void (*registerWith)(QMainWindow& window);  // nullptr: nothing to register on this platform
};

const std::vector<PluginRegistration>& generatedPlugins();
void registerGeneratedPlugins(QMainWindow& window);

}  // namespace kestrun
