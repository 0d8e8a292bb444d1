#pragma once
// The local REST server's running state, as the advanced settings follow it. The server subsystem
// registers its implementation in the service container under this type.
#include <functional>

namespace kestrun {

class HttpApiServerState {
 public:
  virtual ~HttpApiServerState() = default;
  virtual bool isHttpApiServerRunning() const = 0;
  // The listener is called synchronously with every change (true on start, false on stop).
  virtual int subscribe(std::function<void(bool running)> listener) = 0;
  virtual void unsubscribe(int id) = 0;
};

}  // namespace kestrun
