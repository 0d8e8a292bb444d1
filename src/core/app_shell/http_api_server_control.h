#pragma once
// How the shell reaches the local REST server, which registers these when it exists.
#include <functional>

namespace kestrun {

struct HttpApiServerControl {
  std::function<bool()> isRunning;
  std::function<void()> stop;
};

// Empty functions until the server subsystem installs its own.
HttpApiServerControl& httpApiServerControl();

}  // namespace kestrun
