#pragma once
// The result of a use case: a value or a typed failure, never an exception to the UI.
#include <string>
#include <utility>
#include <variant>

namespace kestrun {

// Default failure: a message that can be shown to the user.
struct Failure {
  std::string message;
  bool operator==(const Failure&) const = default;
};

template <class T, class F = Failure>
class Result {
 public:
  static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result failure(F failure) { return Result(std::in_place_index<1>, std::move(failure)); }

  bool isSuccess() const { return state_.index() == 0; }
  bool isFailure() const { return state_.index() == 1; }
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  const F& failure() const { return std::get<1>(state_); }

  // Exactly one of the two functions runs; its result is returned.
  template <class OnSuccess, class OnFailure>
  auto when(OnSuccess&& onSuccess, OnFailure&& onFailure) const {
    if (isSuccess()) return onSuccess(value());
    return onFailure(failure());
  }

 private:
  template <size_t I, class V>
  Result(std::in_place_index_t<I> i, V&& v) : state_(i, std::forward<V>(v)) {}
  std::variant<T, F> state_;
};

// For use cases that succeed with no value.
struct Unit {
  bool operator==(const Unit&) const = default;
};

}  // namespace kestrun
