#pragma once
#include <string>

namespace kestrun {

// Absolute path of the app's data folder: the documents folder joined with the storage directory name.
// Empty when no documents folder can be found (the failure is logged). Not cached: the choice may change.
std::string getKestrunAppDirectory();

}  // namespace kestrun
