#pragma once
// The desktop editor of a series' limit lines ("extra visualizations"): one row per limit and a form for a
// new one; on a phone-sized window a button that opens the same editing in a sheet. The editor keeps
// nothing: every change leaves it as the whole new list through `onChanged`, and the owner passes the list
// back with `setLimits`. Also the colour dialog and dialog frame both limit editors share.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common_components/graph/limits/debouncer.h"
#include "core/widget_spec/graph_limit.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"

class QLineEdit;
class QVBoxLayout;

namespace kestrun {

class KestrunDropdownButton;
class KestrunLabelButton;
class OutlinedFieldBase;

using GraphLimitsChanged = std::function<void(const std::vector<GraphLimit>&)>;

// What the limit editors need from outside: the timer of their 500 ms waits and new limit ids (UUID v4).
struct GraphLimitEditorEnvironment {
  Debouncer::TimerFactory makeTimer;          // empty: a single-shot timer on the UI thread
  std::function<std::string()> newLimitId;    // empty: a random UUID
};
inline constexpr std::chrono::milliseconds kLimitValueEditDelay{500};

// The list, the owner's callback and the waiting value edits, one per limit id. A value edit still waiting
// when its editor goes away lands all the same: this outlives the editor until the last wait is over.
class GraphLimitEditState : public std::enable_shared_from_this<GraphLimitEditState> {
 public:
  GraphLimitEditState(std::vector<GraphLimit> limits, GraphLimitsChanged onChanged,
                      const GraphLimitEditorEnvironment& environment);
  const std::vector<GraphLimit>& limits() const { return limits_; }
  void setLimits(std::vector<GraphLimit> limits) { limits_ = std::move(limits); }
  // Reports `next` (and keeps it until the owner answers).
  void report(std::vector<GraphLimit> next);
  // Waits 500 ms after the last edit of that limit, then sets its value in the list as it is then;
  // nothing when the text is no number or the limit is gone.
  void scheduleValueEdit(const std::string& id, const std::string& text);
  bool hasPendingEdits() const { return edits_.pendingCount() > 0; }
  // The editor is going away: stay alive until the waiting edits have landed.
  void detach();
  std::string newLimitId() const;

 private:
  std::vector<GraphLimit> limits_;
  GraphLimitsChanged onChanged_;
  GraphLimitEditorEnvironment environment_;
  KeyedDebouncer edits_;
  std::shared_ptr<GraphLimitEditState> keepAlive_;
};

// Shows the builder's dialog and returns at once; the future completes when it closes (empty: dismissed).
QFuture<std::optional<int>> showGraphLimitAdaptiveDialog(std::function<QWidget*(KestrunDialog::Closer)> builder,
                                                         QWidget* context);
// The colour dialog "Select a color": every movement of the picker goes to `onColorChanged`; "Save" runs
// `onSave` and closes with 1, "Cancel" closes empty.
QWidget* buildGraphLimitColorPickerDialog(KestrunDialog::Closer close, std::function<void(ArgbColor)> onColorChanged,
                                          ArgbColor initialColor, QWidget* host, std::function<void()> onSave = {});
// A dialog frame: a plain column (title, content, right-aligned actions) on a phone-sized window, the kit's
// dialog 400 to 800 wide elsewhere.
QWidget* buildGraphLimitDialogShell(const QList<QWidget*>& actions, QWidget* content, QWidget* host, const QString& title);

// The "Color" button of the limit forms: palette icon, filled with the colour it shows.
KestrunLabelButton* makeLimitColorButton(ArgbColor color, std::function<void()> onPressed, bool fullWidth = false);
void setLimitColorButtonColor(KestrunLabelButton* button, ArgbColor color);

class GraphLimitEditor : public QWidget {
  Q_OBJECT
 public:
  GraphLimitEditor(std::vector<GraphLimit> limits, GraphLimitsChanged onChanged, GraphLimitEditorEnvironment environment = {},
                   QWidget* parent = nullptr);
  ~GraphLimitEditor() override;

  // The owner's new list. Rows of limits that stay keep their fields (and what is being typed in them).
  void setLimits(const std::vector<GraphLimit>& limits);
  const std::vector<GraphLimit>& limits() const { return state_->limits(); }

  // The new-limit form.
  QLineEdit* newValueField() const { return newValue_; }
  LimitType selectedType() const { return selectedType_; }
  ArgbColor selectedColor() const { return selectedColor_; }
  std::optional<QString> errorText() const { return errorText_; }
  void setSelectedType(LimitType type);
  void setSelectedColor(ArgbColor color);
  void addLimit();

  // The rows of existing limits, in list order.
  OutlinedFieldBase* valueFieldAt(size_t index) const;
  KestrunDropdownButton* typeDropdownAt(size_t index) const;
  QWidget* colorButtonAt(size_t index) const;
  QWidget* removeButtonAt(size_t index) const;
  void updateLimitType(size_t index, LimitType type);
  void updateLimitValue(size_t index, const QString& text);
  void removeLimit(size_t index);
  // The colour flow of an existing limit: picker movements, then "Save" or a close without it.
  void beginColorEdit(size_t index, ArgbColor color);
  void saveLimitBeingEdited();
  void discardLimitBeingEdited() { limitBeingEdited_.reset(); }
  bool isMobileForm() const { return mobile_; }

 private:
  struct Row {
    std::string id;
    QWidget* widget;
    OutlinedFieldBase* value;
    KestrunDropdownButton* type;
    KestrunLabelButton* color;
    QWidget* remove;
  };
  void rebuild();
  void buildDesktop();
  void buildMobile();
  Row makeRow(size_t index, const GraphLimit& limit);
  QWidget* buildNewLimitForm();
  void refreshNewValueBorder();
  void openColorDialog(size_t index);
  void openNewColorDialog();
  void showMobileSheet();

  std::shared_ptr<GraphLimitEditState> state_;
  LimitType selectedType_;
  ArgbColor selectedColor_;
  std::optional<QString> errorText_;
  std::optional<GraphLimit> limitBeingEdited_;
  bool mobile_ = false;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  std::vector<Row> rows_;
  QLineEdit* newValue_ = nullptr;
  KestrunDropdownButton* newType_ = nullptr;
  KestrunLabelButton* newColor_ = nullptr;
  QPointer<QWidget> sheetBody_;
};

}  // namespace kestrun
