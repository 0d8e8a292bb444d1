#pragma once
#include <stdexcept>
#include <string>
#include <vector>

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

// An insert that lacks required columns, refused before any SQL runs. The message lists the record
// fields: "Sorry, <companion> cannot be used for that because: \n• field: This value was required, ...".
class MissingFieldError : public std::invalid_argument {
 public:
  MissingFieldError(std::vector<std::string> fields, const std::string& rowText)
      : std::invalid_argument(message(fields, rowText)), fields_(std::move(fields)) {}
  const std::string& field() const { return fields_.front(); }
  const std::vector<std::string>& fields() const { return fields_; }

 private:
  static std::string message(const std::vector<std::string>& fields, const std::string& rowText) {
    std::string text = "Sorry, " + rowText + " cannot be used for that because: \n";
    for (const auto& f : fields) text += "\u2022 " + f + ": This value was required, but isn't present\n";
    return text;
  }
  std::vector<std::string> fields_;
};

}  // namespace kestrun::sql
