#pragma once
// The integration framework's places in the start-up registrations.
namespace kestrun {

class ServiceContainer;

// The sync progress controller, registered and started: it loads the stored last-sync times.
void registerSyncLoadingController(ServiceContainer& container);
// A new guarded sync runner under "syncFunction" (as SyncFunction), and on it the sync of the account's
// connected integrations that the account state runs after sign-in (as ConnectedIntegrationsSync).
void registerSyncFunction(ServiceContainer& container);

}  // namespace kestrun
