#pragma once
// The phone form of the session graph's settings: a page sheet of metric rows (each with its axis side
// while shown), zone bands, threshold lines, layout and a way into the threshold panel.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "core/widget_spec/widget_enums.h"

class QVBoxLayout;

namespace kestrun {

class GraphSettingsNotifier;

class TrainingGraphVariableSheet : public QWidget {
  Q_OBJECT
 public:
  // `axisSides` is the graph's map, changed in place; `onChanged` follows every change.
  TrainingGraphVariableSheet(GraphSettingsNotifier& settings, std::map<std::string, YAxisSide>& axisSides,
                             std::function<void()> onChanged, std::function<void()> openThresholds,
                             QWidget* parent = nullptr);
  void rebuild();

 private:
  QPointer<GraphSettingsNotifier> settings_;
  std::map<std::string, YAxisSide>& sides_;
  std::function<void()> onChanged_;
  std::function<void()> openThresholds_;
  QVBoxLayout* column_;
  std::map<std::string, bool> axisShown_;  // axis rows shown at the last build: these do not animate again
};

class TrainingMultiValueGraphMobile {
 public:
  static QFuture<void> openVariableSelectionSheet(QWidget* context, GraphSettingsNotifier& settings,
                                                  std::function<void()> onChanged,
                                                  std::map<std::string, YAxisSide>& axisSides);
  static QString variableDisplayName(const std::string& key);
};

}  // namespace kestrun
