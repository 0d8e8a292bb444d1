#pragma once
// The form that creates a tag kind or edits one: name and colour. Embedded by the assign-tag dialog and the
// tag list; its owner decides what follows `onDone`, which runs after a successful save and on Cancel.
#include <QWidget>
#include <functional>
#include <optional>

#include "core/data/database/generated/planning_tables.h"
#include "core/features/tags/tag_kind_form.h"

namespace kestrun {

class KestrunTextField;
class TagColorPicker;

class AddTagView : public QWidget {
  Q_OBJECT
 public:
  AddTagView(std::function<void()> onDone, std::optional<AbstractTag> editing = std::nullopt, QWidget* parent = nullptr);

  bool isEditing() const { return editing_.has_value(); }
  KestrunTextField* nameField() const { return name_; }
  TagColorPicker* colorPicker() const { return picker_; }
  QString errorText() const;
  bool isSaving() const { return saving_; }
  // Runs the save off the UI thread; `saveFinished` reports the outcome.
  void save();

 signals:
  void saveFinished(bool ok);

 private:
  std::function<void()> onDone_;
  std::optional<AbstractTag> editing_;
  TagKindFormTexts texts_;
  KestrunTextField* name_;
  TagColorPicker* picker_;
  bool saving_ = false;
};

}  // namespace kestrun
