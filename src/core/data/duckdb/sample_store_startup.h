#pragma once
// Start-up of the sample store: the app runs without one when it cannot be opened.
#include <functional>
#include <string>

namespace kestrun {

class ServiceContainer;

// Creates and initialises a DuckDBService and registers it under AbstractDuckDbService only when it is
// initialised; answers whether it was registered. Failures are logged, never thrown.
bool registerSampleStore(ServiceContainer& container, std::function<std::string()> dataFolder = {});

}  // namespace kestrun
