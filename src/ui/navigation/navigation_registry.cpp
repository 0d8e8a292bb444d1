#include "ui/navigation/navigation_registry.h"

#include "core/integrations/sync_progress_source.h"
#include "core/settings/kestrun_cloud_sync_coordinator.h"

namespace kestrun {

NavigationRegistry& navigationRegistry() {
  static NavigationRegistry registry;
  return registry;
}

}  // namespace kestrun
