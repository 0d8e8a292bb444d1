#pragma once
// The one place where screens plug into the navigation frame (pages, openers, dialogs, hooks). Each area adds
// its lines to registerScreens when its views exist; see ui/navigation/navigation_registry.h.
namespace kestrun {

struct NavigationRegistry;

// Runs once per app widget, after start-up, on the UI thread.
void registerScreens(NavigationRegistry& registry);

}  // namespace kestrun
