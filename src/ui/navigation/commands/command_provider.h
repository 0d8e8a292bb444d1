#pragma once
// Carries the global command list down to the views of the navigation shell. Views below it find it with
// of(); its `commandsChanged` fires only when a different list object replaces the one it carries (identity,
// not contents). Nothing reads it yet.
#include <QObject>
#include <memory>
#include <vector>

#include "core/navigation/command.h"

class QWidget;

namespace kestrun {

class CommandProvider : public QObject {
  Q_OBJECT
 public:
  using Commands = std::shared_ptr<const std::vector<Command>>;
  explicit CommandProvider(QWidget* owner);

  const Commands& commands() const { return commands_; }
  void setCommands(Commands commands);
  // The provider of the nearest view above (or at) `view` that carries one, or null.
  static CommandProvider* of(const QWidget* view);

 signals:
  void commandsChanged();

 private:
  Commands commands_;
};

}  // namespace kestrun
