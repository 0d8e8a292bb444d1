#pragma once
#include <string>

namespace kestrun {

// Version-1 (time-based) UUID in lower-case text form. Unique within the process even when called
// many times in one clock tick; the node is a random multicast address, never the machine's MAC.
std::string generateTimeBasedUuid();

// Version-4 (random) UUID in lower-case text form.
std::string generateRandomUuid();

// The UUID generator registered in the service container; tests register a predictable one.
class UuidGenerator {
 public:
  virtual ~UuidGenerator() = default;
  virtual std::string v4() const { return generateRandomUuid(); }
  virtual std::string v1() const { return generateTimeBasedUuid(); }
};

}  // namespace kestrun
