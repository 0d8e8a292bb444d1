#include "ui/shared/widget_editor/filter_input_factory.h"

namespace kestrun {
namespace {

// Views are built on the UI thread only, so the registration needs no lock.
FilterInputFactory& filterInputFactory() {
  static FilterInputFactory factory;
  return factory;
}

}  // namespace

void registerFilterInputFactory(FilterInputFactory factory) { filterInputFactory() = std::move(factory); }

bool hasFilterInput() { return static_cast<bool>(filterInputFactory()); }

QWidget* createFilterInput(const std::vector<KestrunFilter>& filters, FilterListChanged onChanged) {
  const auto& factory = filterInputFactory();
  return factory ? factory(filters, std::move(onChanged)) : nullptr;
}

}  // namespace kestrun
