#pragma once
// The session page's services: the tag use cases it writes through, the opener of session pages by id and
// the import command's entry point.
#include <functional>

class QWidget;

namespace kestrun {

class ServiceContainer;

void registerTagUseCases(ServiceContainer& c);
// The opener of session pages by id (session cards, search results, chat embeds).
void registerSessionPage(ServiceContainer& c);
// The action of the global import command: picks files and imports them, without waiting.
void runImportTrainingSessionCommand(QWidget* context = nullptr);

}  // namespace kestrun
