#pragma once
// Adding or editing one threshold line (the dialog only returns the line; its caller stores it), and the
// panel that lists the page's lines with their add, edit, delete and clear-all flows.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/components/graph/utils/threshold_line_form.h"

class QVBoxLayout;
class QHBoxLayout;

namespace kestrun {

class GraphSettingsNotifier;
class OutlinedFieldBase;
class KestrunDropdownButton;

class ThresholdLineDialog : public QWidget {
  Q_OBJECT
 public:
  using Done = std::function<void(std::optional<ThresholdLine>)>;
  ThresholdLineDialog(const std::optional<ThresholdLine>& editing, const std::vector<std::string>& availableVariables,
                      Done done, QWidget* parent = nullptr);

  const ThresholdLineForm& form() const { return form_; }
  OutlinedFieldBase* labelField() const { return label_; }
  OutlinedFieldBase* valueField() const { return value_; }
  KestrunDropdownButton* variableSelect() const { return variable_; }
  QWidget* actions() const { return actions_; }
  // The "Add"/"Save" action: closes with a line only when both fields are valid.
  void submit();
  void cancel();
  void chooseVariable(const std::string& key);
  void chooseColor(Argb color);
  void chooseLineStyle(LineStyle style);

 private:
  void rebuildChoices();
  void showErrors();

  ThresholdLineForm form_;
  std::vector<std::string> variables_;
  Done done_;
  OutlinedFieldBase* label_;
  OutlinedFieldBase* value_;
  KestrunDropdownButton* variable_ = nullptr;
  QWidget* choices_;  // colours, styles and presets: rebuilt on every choice
  QWidget* actions_;
};

// Complete with the new or edited line, or nothing when dismissed.
QFuture<std::optional<ThresholdLine>> showAddThresholdLineDialog(const std::vector<std::string>& availableVariables,
                                                                 QWidget* context);
QFuture<std::optional<ThresholdLine>> showEditThresholdLineDialog(const std::vector<std::string>& availableVariables,
                                                                  QWidget* context, const ThresholdLine& line);

class ThresholdLinesPanel : public QWidget {
  Q_OBJECT
 public:
  ThresholdLinesPanel(std::vector<std::string> availableVariables, GraphSettingsNotifier& settings,
                      std::function<void()> close, QWidget* parent = nullptr);

  void runAdd();
  void runEdit(const ThresholdLine& line);
  void runDelete(const ThresholdLine& line);
  void runClearAll();

 private:
  void rebuild();

  std::vector<std::string> variables_;
  QPointer<GraphSettingsNotifier> settings_;
  std::function<void()> close_;
  QVBoxLayout* column_;
};

// A modal sheet over the page; completes when it closes.
QFuture<void> showThresholdLinesPanel(const std::vector<std::string>& availableVariables, QWidget* context,
                                      GraphSettingsNotifier& settings);

}  // namespace kestrun
