#pragma once
// Service registrations of the custom script store, in their places of the start-up sequence.
#include <string>

namespace kestrun {

class ServiceContainer;

// One store on the settings folder (with the worker pool and the custom metric store when registered) as
// the default and, the same object, the "cloud" store; the save and delete use cases over it, built lazily.
void registerCustomScriptStore(ServiceContainer& c, const std::string& settingsFolder);
// A separate store on the same folder under "local-only", built at first use, for the metric query and the
// per-date evaluation. It shares the file and its lock with the default store, not its change stream.
void registerLocalOnlyCustomScriptStore(ServiceContainer& c, const std::string& settingsFolder);

}  // namespace kestrun
