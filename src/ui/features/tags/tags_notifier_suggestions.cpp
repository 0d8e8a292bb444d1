#include "ui/features/tags/tags_notifier_suggestions.h"

#include "core/features/tags/tags_notifier.h"
#include "core/kernel/service_container.h"

namespace kestrun {

std::vector<AbstractTagEntry> TagsNotifierSuggestions::getAbstractTagSuggestions(const QString& text) {
  std::vector<AbstractTagEntry> out;
  for (const auto& row : notifier_->getAbstractTagSuggestions(text.toStdString()))
    out.push_back({row.customName ? std::optional<QString>(QString::fromStdString(*row.customName)) : std::nullopt,
                   QString::fromStdString(row.tagTypeCode), QString::fromStdString(row.color)});
  return out;
}

std::shared_ptr<TagSuggestionSource> registeredTagSuggestions() {
  auto notifier = ServiceContainer::instance().tryFind<TagsNotifier>();
  if (!notifier) return nullptr;
  return std::make_shared<TagsNotifierSuggestions>(notifier);
}

}  // namespace kestrun
