#pragma once
#include <string>

namespace kestrun {

// Version-1 (time-based) UUID in lower-case text form. Unique within the process even when called
// many times in one clock tick; the node is a random multicast address, never the machine's MAC.
std::string generateTimeBasedUuid();

// Version-4 (random) UUID in lower-case text form.
std::string generateRandomUuid();

}  // namespace kestrun
