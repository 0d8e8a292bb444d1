#include "core/app_shell/http_api_server_control.h"

namespace kestrun {

HttpApiServerControl& httpApiServerControl() {
  static HttpApiServerControl control;
  return control;
}

}  // namespace kestrun
