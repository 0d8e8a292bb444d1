#pragma once
// The hook through which widget editors embed the filter editor. The filter editor registers its factory
// once it exists; until then `createFilterInput` gives nothing, and editors leave their "Filters" section
// out and pass filters through unchanged.
#include <QWidget>
#include <functional>
#include <vector>

#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

using FilterListChanged = std::function<void(const std::vector<KestrunFilter>&)>;
// Makes the editor over `filters`; it reports the whole new list after every change.
using FilterInputFactory = std::function<QWidget*(const std::vector<KestrunFilter>& filters, FilterListChanged onChanged)>;

// An empty factory removes the registration.
void registerFilterInputFactory(FilterInputFactory factory);
bool hasFilterInput();
// A new filter editor, or null while none is registered.
QWidget* createFilterInput(const std::vector<KestrunFilter>& filters, FilterListChanged onChanged);

}  // namespace kestrun
