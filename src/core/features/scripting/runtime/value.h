#pragma once
// Values of the script runtime. Scalars (null, bool, int, double, DateTime, Duration) live inside the
// Value; everything else is a reference-counted object of the run's heap. A Value belongs to the runtime
// that made it and to its thread: it must not outlive the runtime nor cross threads (convert to Json).
#include <QString>
#include <cstdint>
#include <utility>

namespace kestrun::script {

class Heap;
struct Object;

enum class ValueKind : uint8_t {
  null,
  boolean,
  integer,   // 64-bit, wrapping
  real,      // IEEE double
  dateTime,  // microseconds since the epoch; UTC or local
  duration,  // microseconds
  object,    // string, list, map, set, lazy iterable, function, instance, future, type, core object
};

// What a heap object is.
enum class ObjectKind : uint8_t {
  string, list, map, set, iterable, closure, native, instance, future, type, core, environment,
};

class Value {
 public:
  Value() : kind_(ValueKind::null), utc_(false) { bits_.i = 0; }
  static Value boolean(bool b) {
    Value v(ValueKind::boolean);
    v.bits_.b = b;
    return v;
  }
  static Value integer(int64_t i) {
    Value v(ValueKind::integer);
    v.bits_.i = i;
    return v;
  }
  static Value real(double d) {
    Value v(ValueKind::real);
    v.bits_.d = d;
    return v;
  }
  static Value dateTime(int64_t micros, bool utc) {
    Value v(ValueKind::dateTime);
    v.bits_.i = micros;
    v.utc_ = utc;
    return v;
  }
  static Value duration(int64_t micros) {
    Value v(ValueKind::duration);
    v.bits_.i = micros;
    return v;
  }
  // Takes a reference to `o`.
  explicit Value(Object* o);

  Value(const Value& other) : kind_(other.kind_), utc_(other.utc_), bits_(other.bits_) { retain(); }
  Value(Value&& other) noexcept : kind_(other.kind_), utc_(other.utc_), bits_(other.bits_) {
    other.kind_ = ValueKind::null;
  }
  Value& operator=(const Value& other) {
    if (this != &other) {
      Value copy(other);
      swap(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      release();
      kind_ = other.kind_;
      utc_ = other.utc_;
      bits_ = other.bits_;
      other.kind_ = ValueKind::null;
    }
    return *this;
  }
  ~Value() { release(); }
  void swap(Value& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(utc_, other.utc_);
    std::swap(bits_, other.bits_);
  }

  ValueKind kind() const { return kind_; }
  bool isNull() const { return kind_ == ValueKind::null; }
  bool isBool() const { return kind_ == ValueKind::boolean; }
  bool isInt() const { return kind_ == ValueKind::integer; }
  bool isDouble() const { return kind_ == ValueKind::real; }
  bool isNum() const { return kind_ == ValueKind::integer || kind_ == ValueKind::real; }
  bool isDateTime() const { return kind_ == ValueKind::dateTime; }
  bool isDuration() const { return kind_ == ValueKind::duration; }
  bool isObject() const { return kind_ == ValueKind::object; }
  bool is(ObjectKind k) const;
  bool isString() const { return is(ObjectKind::string); }

  bool asBool() const { return bits_.b; }
  int64_t asInt() const { return bits_.i; }
  double asDouble() const { return bits_.d; }
  double toDouble() const { return kind_ == ValueKind::integer ? static_cast<double>(bits_.i) : bits_.d; }
  int64_t micros() const { return bits_.i; }
  bool isUtc() const { return utc_; }
  Object* object() const { return bits_.o; }
  template <class T>
  T* as() const {
    return static_cast<T*>(bits_.o);
  }
  const QString& asString() const;  // the value must be a string

 private:
  explicit Value(ValueKind k) : kind_(k), utc_(false) { bits_.i = 0; }
  void retain() const;
  void release();

  ValueKind kind_;
  bool utc_;
  union Bits {
    bool b;
    int64_t i;
    double d;
    Object* o;
  } bits_;
};

}  // namespace kestrun::script

// Reference counting is inline and needs the object layout.
#include "core/features/scripting/runtime/heap.h"  // IWYU pragma: export
