#pragma once
// An HTTP client failure as a thrown error, for callers that hand failures on unconverted (a stream's
// error event, a future's exception). Its text is the failure's message.
#include <stdexcept>

#include "core/http/http_types.h"

namespace kestrun::http {

class HttpException : public std::runtime_error {
 public:
  explicit HttpException(HttpError failure) : std::runtime_error(failure.message), failure_(std::move(failure)) {}
  const HttpError& failure() const { return failure_; }
  std::optional<int> statusCode() const {
    return failure_.response ? std::optional<int>(failure_.response->statusCode) : std::nullopt;
  }

 private:
  HttpError failure_;
};

}  // namespace kestrun::http
