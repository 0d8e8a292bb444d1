#pragma once
// The assign-tag dialog: places chosen tag kinds on a session, or on a day when no session is given, with an
// optional comment; a kind can be created on the way. On desktop a dialog with Cancel and Assign, which
// reopens with the user's inputs and the reason when an assignment fails; on phone-sized windows a page
// sheet with a save icon. After tags were stored on a session it offers the similar-sessions flow.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/features/tags/tag_assignment.h"

class QVBoxLayout;
class QDateEdit;

namespace kestrun {

class KestrunTextField;
class TagsNotifier;
class ThemedLabel;

struct AssignTagInitial {
  std::optional<DateTime> date;
  std::optional<std::vector<AbstractTag>> selectedTags;
  std::optional<std::string> comment;
  std::optional<std::string> error;
};

class AssignTagView : public QWidget {
  Q_OBJECT
 public:
  AssignTagView(const DateTime& initialDate, std::optional<std::string> sessionId, AssignTagInitial initial = {},
                bool pageSheet = false, QWidget* parent = nullptr);

  const std::vector<AbstractTag>& selection() const { return selection_; }
  void toggle(const AbstractTag& kind);
  void setComment(const QString& text);
  void setDate(const DateTime& date);
  const std::optional<std::string>& errorText() const { return error_; }
  QString shownError() const;
  bool isBusy() const { return busy_; }
  bool isCreateMode() const { return createMode_; }
  void enterCreateMode();
  void leaveCreateMode();
  KestrunTextField* commentField() const { return comment_; }
  // What an assignment would write now.
  TagAssignmentRequest request() const;
  // Writes the tags off the UI thread; `done` gets the stored tags, or nothing after a failure (the view then
  // shows the error).
  void performAssignment(std::function<void(std::optional<std::vector<TagModel>>)> done);

 signals:
  void assignmentFinished(bool ok);

 private:
  void rebuildCatalogue();
  void rebuildSelectedChips();
  void refreshError();
  void loadSessionSummary();

  DateTime date_;
  std::optional<std::string> sessionId_;
  bool pageSheet_;
  AssignTagTexts texts_;
  std::vector<AbstractTag> selection_;
  std::optional<std::string> commentText_;
  std::optional<std::string> error_;
  bool busy_ = false;
  bool createMode_ = false;
  QPointer<TagsNotifier> notifier_;
  QWidget* assignPane_;
  QWidget* createPane_ = nullptr;
  QVBoxLayout* catalogue_;
  QWidget* chipsBox_ = nullptr;
  KestrunTextField* comment_;
  ThemedLabel* errorLabel_;
  QWidget* spinner_;
  QWidget* createButton_;
  ThemedLabel* summaryTitle_ = nullptr;
  ThemedLabel* summaryTime_ = nullptr;
};

class AssignTagDialog {
 public:
  // `onSave` receives the stored tags. Without a session, `date` is the day the tags are placed on.
  static void show(QWidget* context, const DateTime& date, std::optional<std::string> sessionId = std::nullopt,
                   std::function<void(const std::vector<TagModel>&)> onSave = {});

 private:
  static void showDialog(QPointer<QWidget> context, const DateTime& date, std::optional<std::string> sessionId,
                         std::function<void(const std::vector<TagModel>&)> onSave, AssignTagInitial initial);
  static void showSheet(QPointer<QWidget> context, const DateTime& date, std::optional<std::string> sessionId,
                        std::function<void(const std::vector<TagModel>&)> onSave);
};

}  // namespace kestrun
