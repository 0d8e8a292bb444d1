#pragma once
// The session page's services: the tag use cases it writes through, the opener of session pages by id and
// the import command's entry point.
#include <functional>
#include <memory>

class QWidget;

namespace kestrun {

class ServiceContainer;

class TagsNotifier;

void registerTagUseCases(ServiceContainer& c);
// The app-wide tag catalogue over the registered tag store and use cases; null when the store is not the
// relational one.
std::shared_ptr<TagsNotifier> makeTagsNotifier(ServiceContainer& c);
// The opener of session pages by id (session cards, search results, chat embeds).
void registerSessionPage(ServiceContainer& c);
// The action of the global import command: picks files and imports them, without waiting.
void runImportTrainingSessionCommand(QWidget* context = nullptr);

}  // namespace kestrun
