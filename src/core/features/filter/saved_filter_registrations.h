#pragma once
// The saved-filter store and its use cases in the service container, as the start-up registers them.
#include <memory>
#include <string>

namespace kestrun {

class ServiceContainer;
namespace sql {
class Database;
}

// One repository over the relational store, registered untagged and as "cloud"; the save, delete and list
// sync use cases are built at first use, each with that repository.
void registerSavedFilterServices(ServiceContainer& c, std::shared_ptr<sql::Database> database,
                                 const std::string& settingsFolder);

}  // namespace kestrun
