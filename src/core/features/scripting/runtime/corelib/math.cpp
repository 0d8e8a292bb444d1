// dart:math: constants, functions and Random. A script sees these names only after `import 'dart:math'`
// (the compiler refuses them otherwise). Random() without a seed draws from the run's own seed, so runs
// never share a generator.
#include <cmath>
#include <limits>

#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {
namespace {

double numberArgument(Interpreter& in, CallArguments& args, size_t i) {
  if (i >= args.positional.size()) in.throwCore("NoSuchMethodError", "Too few arguments");
  const Value& v = args.positional[i];
  if (!v.isNum()) throwTypeMismatch(in, v, "num");
  return v.toDouble();
}

Value unary(Interpreter& in, const QString& name, double (*f)(double)) {
  return in.nativeFunction(name, [f](Interpreter& in, const Value&, CallArguments& args) {
    return Value::real(f(numberArgument(in, args, 0)));
  });
}

// pow of two ints with a non-negative exponent is an int (wrapping like every int operation).
Value power(const Value& base, const Value& exponent) {
  if (base.isInt() && exponent.isInt() && exponent.asInt() >= 0) {
    uint64_t result = 1, b = static_cast<uint64_t>(base.asInt());
    for (int64_t e = exponent.asInt(); e > 0; e >>= 1) {
      if (e & 1) result *= b;
      b *= b;
    }
    return Value::integer(static_cast<int64_t>(result));
  }
  return Value::real(std::pow(base.toDouble(), exponent.toDouble()));
}

// min and max keep the kind of the chosen argument; NaN wins; -0.0 is below 0.0.
Value extreme(const Value& a, const Value& b, bool wantMin) {
  if (a.isDouble() && std::isnan(a.asDouble())) return a;
  if (b.isDouble() && std::isnan(b.asDouble())) return b;
  if (a.isInt() && b.isInt()) return (wantMin ? a.asInt() <= b.asInt() : a.asInt() >= b.asInt()) ? a : b;
  double x = a.toDouble(), y = b.toDouble();
  if (x != y) return (x < y) == wantMin ? a : b;
  if (x == 0) {
    bool aNegative = a.isDouble() && std::signbit(x);
    bool bNegative = b.isDouble() && std::signbit(y);
    if (aNegative != bNegative) return aNegative == wantMin ? a : b;
  }
  return a;
}

uint64_t splitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// xorshift64*: small, fast and deterministic for a seed.
uint64_t nextBits(CoreObject* random) {
  random->state ^= random->state >> 12;
  random->state ^= random->state << 25;
  random->state ^= random->state >> 27;
  return random->state * 2685821657736338717ULL;
}

}  // namespace

Value mathGlobal(Interpreter& in, const std::string& name, bool& found) {
  found = true;
  QString qname = QString::fromStdString(name);
  if (name == "pi") return Value::real(M_PI);
  if (name == "e") return Value::real(M_E);
  if (name == "ln2") return Value::real(M_LN2);
  if (name == "ln10") return Value::real(M_LN10);
  if (name == "log2e") return Value::real(M_LOG2E);
  if (name == "log10e") return Value::real(M_LOG10E);
  if (name == "sqrt1_2") return Value::real(M_SQRT1_2);
  if (name == "sqrt2") return Value::real(M_SQRT2);
  using Unary = double (*)(double);
  if (name == "sqrt") return unary(in, qname, static_cast<Unary>(std::sqrt));
  if (name == "exp") return unary(in, qname, static_cast<Unary>(std::exp));
  if (name == "log") return unary(in, qname, static_cast<Unary>(std::log));
  if (name == "sin") return unary(in, qname, static_cast<Unary>(std::sin));
  if (name == "cos") return unary(in, qname, static_cast<Unary>(std::cos));
  if (name == "tan") return unary(in, qname, static_cast<Unary>(std::tan));
  if (name == "asin") return unary(in, qname, static_cast<Unary>(std::asin));
  if (name == "acos") return unary(in, qname, static_cast<Unary>(std::acos));
  if (name == "atan") return unary(in, qname, static_cast<Unary>(std::atan));
  if (name == "atan2")
    return in.nativeFunction(qname, [](Interpreter& in, const Value&, CallArguments& args) {
      return Value::real(std::atan2(numberArgument(in, args, 0), numberArgument(in, args, 1)));
    });
  if (name == "pow" || name == "min" || name == "max")
    return in.nativeFunction(qname, [name](Interpreter& in, const Value&, CallArguments& args) {
      numberArgument(in, args, 0);
      numberArgument(in, args, 1);
      const Value& a = args.positional[0];
      const Value& b = args.positional[1];
      if (name == "pow") return power(a, b);
      return extreme(a, b, name == "min");
    });
  found = false;
  return Value();
}

Value randomConstruct(Interpreter& in, Args& a) {
  std::optional<int64_t> seed = a.optionalInteger(0);
  auto [value, object] = in.make<CoreObject>(QString("Random"));
  uint64_t state = seed ? static_cast<uint64_t>(*seed) : in.nextRandomSeed();
  object->state = splitMix(state) | 1;  // xorshift needs a non-zero state
  return value;
}

Value randomCall(Interpreter& in, CoreObject* random, CoreName name, Args& a, bool& found) {
  found = true;
  switch (name) {
    case CoreName::nextInt: {
      int64_t max = a.integer(0);
      if (max <= 0 || max > (int64_t{1} << 32)) throwRange(in, max, 1, int64_t{1} << 32, "max", "Must be positive and <= 2^32");
      uint64_t bits = nextBits(random) >> 32;
      return Value::integer(static_cast<int64_t>((bits * static_cast<uint64_t>(max)) >> 32));
    }
    case CoreName::nextDouble: return Value::real(static_cast<double>(nextBits(random) >> 11) * 0x1.0p-53);
    case CoreName::nextBool: return Value::boolean((nextBits(random) >> 63) != 0);
    default: break;
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script::corelib
