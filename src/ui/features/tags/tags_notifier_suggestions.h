#pragma once
// The tag input field's suggestions from the app-wide tag catalogue.
#include <memory>

#include "ui/shared/tag_input/tag_input_field.h"

namespace kestrun {

class TagsNotifier;

class TagsNotifierSuggestions : public TagSuggestionSource {
 public:
  explicit TagsNotifierSuggestions(std::shared_ptr<TagsNotifier> notifier) : notifier_(std::move(notifier)) {}
  std::vector<AbstractTagEntry> getAbstractTagSuggestions(const QString& text) override;

 private:
  std::shared_ptr<TagsNotifier> notifier_;
};

// The registered catalogue's suggestions, or null when no catalogue is registered.
std::shared_ptr<TagSuggestionSource> registeredTagSuggestions();

}  // namespace kestrun
