#pragma once
// The phone editor of a series' limit lines, shown in the metric sheet: a compact entry per limit whose
// value, type and colour are edited in a small form under it (one open at a time), and the "Add New
// Visualization" section. Colours apply as the picker moves and keep the limit in its place; value edits
// wait 500 ms per limit. Like the desktop editor it keeps nothing: every change goes out as the whole list.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/common_components/graph/limits/graph_limit_editor.h"

class QVBoxLayout;

namespace kestrun {

class GraphLimitEditorMobile : public QWidget {
  Q_OBJECT
 public:
  GraphLimitEditorMobile(std::vector<GraphLimit> limits, GraphLimitsChanged onChanged,
                         GraphLimitEditorEnvironment environment = {}, QWidget* parent = nullptr);
  ~GraphLimitEditorMobile() override;

  void setLimits(const std::vector<GraphLimit>& limits);
  const std::vector<GraphLimit>& limits() const { return state_->limits(); }

  OutlinedFieldBase* newValueField() const { return newValue_; }
  LimitType selectedType() const { return selectedType_; }
  ArgbColor selectedColor() const { return selectedColor_; }
  std::optional<QString> errorText() const { return errorText_; }
  void setSelectedType(LimitType type);
  void setSelectedColor(ArgbColor color);
  void addLimit();

  // The open edit form belongs to a limit (by id), so a removal before it leaves it on the same limit.
  std::optional<size_t> editingIndex() const;
  void toggleEditing(size_t index);
  OutlinedFieldBase* editValueField() const { return editValue_; }
  KestrunDropdownButton* editTypeDropdown() const { return editType_; }
  QWidget* entryAt(size_t index) const { return index < entries_.size() ? entries_[index] : nullptr; }
  void updateLimitValue(size_t index, const QString& text);
  void updateLimitType(size_t index, LimitType type);
  void updateLimitColor(size_t index, ArgbColor color);
  void removeLimit(size_t index);

 private:
  void rebuild();
  void showColorPickerDialog(ArgbColor color, std::function<void(ArgbColor)> onColor);
  QWidget* buildEditForm(size_t index, const GraphLimit& limit);
  QWidget* buildNewLimitSection();

  std::shared_ptr<GraphLimitEditState> state_;
  LimitType selectedType_;
  ArgbColor selectedColor_;
  std::optional<QString> errorText_;
  std::optional<std::string> editingId_;
  std::map<std::string, QString> valueTexts_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  std::vector<QWidget*> entries_;
  OutlinedFieldBase* newValue_ = nullptr;
  OutlinedFieldBase* editValue_ = nullptr;
  KestrunDropdownButton* editType_ = nullptr;
};

}  // namespace kestrun
