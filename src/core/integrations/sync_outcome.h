#pragma once
// The result of one integration sync: it finished (with an optional summary for the user) or it did not
// (with a sentence for the user and what a retry or a reconnect can do about it). Syncs answer one of the
// two instead of failing.
#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace kestrun {

struct SyncError {
  std::string message{};  // the sentence shown to the user; the only field screens read
  std::optional<std::string> details{};  // technical detail, as a rule the caught error's text
  bool requiresConnection = false;       // connect (or reconnect) the integration first
  bool retryable = false;                // trying again later can succeed
  std::exception_ptr cause{};            // the caught error itself

  // "A sync is already in progress. Try again when it finishes."
  static SyncError alreadyInProgress();
  // "An unexpected error occurred", with the error's text as details.
  static SyncError unexpected(const std::exception_ptr& error);
};

struct SyncSuccess {
  std::optional<std::string> message{};  // a summary for the user ("12 activities imported")
};

struct SyncFailed {
  SyncError error;
};

using SyncOutcome = std::variant<SyncSuccess, SyncFailed>;

inline bool isSyncSuccess(const SyncOutcome& outcome) { return std::holds_alternative<SyncSuccess>(outcome); }
// The failure's error, or null for a success.
inline const SyncError* syncError(const SyncOutcome& outcome) {
  const auto* failed = std::get_if<SyncFailed>(&outcome);
  return failed ? &failed->error : nullptr;
}

}  // namespace kestrun
