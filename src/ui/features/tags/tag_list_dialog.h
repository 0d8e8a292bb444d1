#pragma once
// Tag management: `TagList` (the catalogue with edit and delete per kind, and the notifier's errors as
// snackbars), `TagListDialog` (the list, the kind form, and the way to the assign-tag dialog for a day) and
// `showTagListDialog`, a dialog on desktop and a page sheet on phone-sized windows.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/data/database/generated/planning_tables.h"
#include "core/features/tags/tag_model.h"

class QVBoxLayout;

namespace kestrun {

class LiveQuery;
class TagsNotifier;

struct TagListTexts {
  QString assignTags, title, emptyTitle, emptyMessage, createTag, source, tagTypeCode, actionFailed, deleteTitle, cancel,
      deleteLabel;
  QString deleteMessage(const QString& name) const;
  bool finnish = false;
  static TagListTexts forLanguage(bool finnish);
};

class TagList : public QWidget {
  Q_OBJECT
 public:
  TagList(std::function<void(const AbstractTag&)> onEdit, std::function<void()> onCreate = {}, QWidget* parent = nullptr);
  ~TagList() override;

  enum class State { loading, empty, list };
  State state() const { return state_; }
  const std::vector<AbstractTagModel>& kinds() const { return kinds_; }
  // Asks first (naming the kind); on yes deletes it with its instances and template links.
  void requestDelete(const AbstractTagModel& kind);

 signals:
  void listShown();
  void deleteFinished(bool ok);

 private:
  void showKinds(std::vector<AbstractTagModel> kinds);
  void onNotifierChanged();

  std::function<void(const AbstractTag&)> onEdit_;
  std::function<void()> onCreate_;
  TagListTexts texts_;
  QPointer<TagsNotifier> notifier_;
  std::unique_ptr<LiveQuery> stream_;
  std::vector<AbstractTagModel> kinds_;
  std::optional<std::string> lastShownError_;
  State state_ = State::loading;
  QVBoxLayout* body_;
};

class AddTagView;

class TagListDialog : public QWidget {
  Q_OBJECT
 public:
  explicit TagListDialog(bool asDialog, QWidget* parent = nullptr);
  bool isFormShown() const { return form_ != nullptr; }
  AddTagView* form() const { return form_; }
  TagList* list() const { return list_; }
  // The header's icon button: from the list an empty create form, from the form back to the list.
  void toggleForm();
  void showForm(std::optional<AbstractTag> editing);
  void showList();

 private:
  bool asDialog_;
  TagListTexts texts_;
  QVBoxLayout* body_;
  class KestrunIconButton* toggle_;
  TagList* list_ = nullptr;
  AddTagView* form_ = nullptr;
  QWidget* current_ = nullptr;  // what the body shows: the list (in its scroll area) or the form
};

void showTagListDialog(QWidget* context);

}  // namespace kestrun
