#pragma once
// The variable state of the samples graph of a selected range: its own, not the page's graph settings.
// Every change stores a new copy of the list or map, then notifies once.
#include <QObject>
#include <map>
#include <string>
#include <vector>

#include "core/widget_spec/widget_enums.h"

namespace kestrun {

class TrainingSessionSamplesGraphNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  std::vector<std::string> variables() const { return variables_; }
  std::vector<std::string> hiddenVariables() const { return hidden_; }
  std::map<std::string, YAxisSide> variableAxisSides() const { return sides_; }
  // The variables not hidden, in `variables` order (never the order of toggling).
  std::vector<std::string> visibleVariables() const;
  YAxisSide sideOf(const std::string& key) const;

  // All shown, all on the left axis.
  void initializeVariables(const std::vector<std::string>& keys);
  void toggleVariable(const std::string& key);
  void setVariableAxisSide(const std::string& key, YAxisSide side);

 signals:
  void changed();

 private:
  std::vector<std::string> variables_;
  std::vector<std::string> hidden_;
  std::map<std::string, YAxisSide> sides_;
};

}  // namespace kestrun
