#pragma once
// Kestrun Cloud's error answers as ApiError values, and the sentence a user sees for each error code.
#include <string>

#include "core/http/api_error.h"

namespace kestrun::http {
struct HttpResponse;
struct HttpError;
}  // namespace kestrun::http

namespace kestrun {

// The answer of a failed or refused call, or null when the call got no answer. A JSON object body wins
// over the status; otherwise the status picks the code. Never fails.
ApiError parseApiError(const http::HttpResponse* response);
// The same for a failed request: its answer when it had one.
ApiError parseApiError(const http::HttpError& error);

// `integrationName` is the name shown for the integration ("Oura"). Codes compare exactly.
std::string getUserFriendlyMessage(const std::string& errorCode, const std::string& integrationName);

}  // namespace kestrun
