#pragma once
// The calling view of an explorer operation, as the core sees it: whether it is still shown, its language,
// and what it can show. Operations test `isMounted` before every showing and skip it silently otherwise.
#include <QFuture>
#include <optional>
#include <string>

namespace kestrun {

struct TrainingSession;

enum class ExplorerNoticeKind { info, success, error };

// The batch confirmation dialog: an alert with the question, a small detail line, "Cancel" and "Add Sessions".
struct ExplorerBatchConfirmation {
  std::string title;
  std::string question;
  std::string detail;
  std::string cancelLabel;
  std::string confirmLabel;
};

class ExplorerViewContext {
 public:
  virtual ~ExplorerViewContext() = default;
  virtual bool isMounted() const = 0;
  // "en" or "fi".
  virtual std::string localeName() const { return "en"; }
  virtual void showNotice(ExplorerNoticeKind kind, const std::string& text) = 0;
  // True only when the user chose "Add Sessions"; any other close gives false.
  virtual QFuture<bool> confirmBatchAdd(const ExplorerBatchConfirmation& dialog) = 0;
  // The active theme's date format, none without a theme or format.
  virtual std::optional<std::string> themeDateFormat() const { return std::nullopt; }
  // Opens the session's details page under the title.
  virtual void openTrainingSessionDetails(const TrainingSession& session, const std::string& title) = 0;
};

}  // namespace kestrun
