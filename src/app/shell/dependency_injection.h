#pragma once
// Fills the app instance's service container in its fixed order. Needs the relational store registered.
// Throws whatever a step throws; registrations made before the error stay.
#include <chrono>

namespace kestrun {

struct DependencyOptions {
  // A secondary window is a separate process: it starts none of the main window's background work
  // (the agent configuration's refresh would race it for the cache file).
  bool isMainWindow = true;
  std::chrono::milliseconds agentConfigRefreshDelay = std::chrono::seconds(3);
};

void initializeDependencies(const DependencyOptions& options = {});

}  // namespace kestrun
