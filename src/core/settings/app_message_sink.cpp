#include "core/settings/app_message_sink.h"

#include "core/kernel/service_container.h"

namespace kestrun {

MessageSink registeredMessageSink() {
  const auto sink = ServiceContainer::instance().tryFind<AppMessageSink>();
  if (!sink || !sink->show) return {};
  return sink->show;
}

}  // namespace kestrun
