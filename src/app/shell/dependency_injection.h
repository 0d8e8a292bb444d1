#pragma once
// Fills the app instance's service container in its fixed order. Needs the relational store registered.
// Throws whatever a step throws; registrations made before the error stay.
namespace kestrun {

void initializeDependencies();

}  // namespace kestrun
