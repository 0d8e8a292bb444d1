#pragma once
#include <stdexcept>
#include <string>

namespace kestrun::sql {

// A statement or connection failure reported by SQLite. `code` is the extended result code.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }
  int primaryCode() const { return code_ & 0xff; }
  bool isConstraintViolation() const { return primaryCode() == 19; }  // SQLITE_CONSTRAINT

 private:
  int code_;
};

// A NOT NULL column read back as NULL.
class NullCheckError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An insert that lacks a required column; the message names the record field.
class MissingFieldError : public std::invalid_argument {
 public:
  explicit MissingFieldError(const std::string& field)
      : std::invalid_argument("Required value missing: " + field), field_(field) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

}  // namespace kestrun::sql
