#include "ui/navigation/commands/command_provider.h"

#include <QWidget>

namespace kestrun {

CommandProvider::CommandProvider(QWidget* owner) : QObject(owner) { setObjectName(QStringLiteral("commandProvider")); }

void CommandProvider::setCommands(Commands commands) {
  if (commands == commands_) return;
  commands_ = std::move(commands);
  emit commandsChanged();
}

CommandProvider* CommandProvider::of(const QWidget* view) {
  for (const QWidget* w = view; w; w = w->parentWidget())
    if (auto* provider = w->findChild<CommandProvider*>(QStringLiteral("commandProvider"), Qt::FindDirectChildrenOnly))
      return provider;
  return nullptr;
}

}  // namespace kestrun
