#pragma once
// The service registrations of the settings area, in the order start-up needs them: the settings store
// (registered and loaded at once), the athlete profile's repository and its three use cases (lazily, all over
// one repository built with the settings folder of the loaded settings), and the two settings controllers
// (lazily; the advanced one needs the settings state, which loadSettingsNotifier registers afterwards).
#include <memory>

namespace kestrun {

class ServiceContainer;
namespace sql {
class Database;
}

void registerSettingsServices(ServiceContainer& container, std::shared_ptr<sql::Database> database);

}  // namespace kestrun
