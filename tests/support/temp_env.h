#pragma once
// Scoped changes of process state for tests: environment variables and the time zone.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kestrun::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
    ::tzset();
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
    ::tzset();
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Runs the scope in a named time zone ("Europe/Helsinki").
class ScopedTimeZone : public ScopedEnv {
 public:
  explicit ScopedTimeZone(const std::string& zone) : ScopedEnv("TZ", zone) {}
};

}  // namespace kestrun::test
