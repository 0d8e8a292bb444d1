#pragma once
// Combines field hashes of the model records so that equal records hash alike.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/kernel/date_time.h"

namespace kestrun {

class FieldHasher {
 public:
  FieldHasher& add(size_t h) {
    h_ ^= h + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2);
    return *this;
  }
  FieldHasher& add(const std::string& s) { return add(std::hash<std::string>()(s)); }
  FieldHasher& add(double v) { return add(v == 0 ? size_t{0} : std::hash<double>()(v)); }
  FieldHasher& add(int64_t v) { return add(std::hash<int64_t>()(v)); }
  FieldHasher& add(const DateTime& t) { return add(std::hash<DateTime>()(t)); }
  FieldHasher& add(Duration d) { return add(std::hash<int64_t>()(d.count())); }
  template <class T>
  FieldHasher& add(const std::optional<T>& v) {
    return v ? add(*v) : add(size_t{0x51ed27});
  }
  size_t value() const { return h_; }

 private:
  size_t h_ = 17;
};

}  // namespace kestrun
