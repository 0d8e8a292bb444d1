#pragma once
// Small helpers shared by the vocabulary tests.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/json.h"

namespace kestrun::test {

// Pins the process time zone for one test and restores the previous one.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

inline Json json(const char* text) { return Json::parse(text); }

inline DateTime localIso(const char* text) { return DateTime::parse(text).toLocal(); }

}  // namespace kestrun::test
