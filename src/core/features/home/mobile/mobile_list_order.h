#pragma once
// The order of the phone-sized list and its reordering, as the home page controller applies them: the
// list is sorted by smallScreenY (else y), smallScreenX (else x), then z; a reorder renumbers every
// widget's small-screen layout by its list position.
#include <vector>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

std::vector<KestrunWidgetSpecV2> mobileListOrderedWidgets(const std::vector<KestrunWidgetSpecV2>& widgets);

// Moves the widget at `oldIndex` of the list order to `newIndex` (which may equal the length; one less
// when after the old index) and gives every widget smallScreenX 0, smallScreenY = its position,
// smallScreenWidth 2 and its own smallScreenHeight or its view's default. Returns the widgets in their
// dashboard order; indices outside the list leave them unchanged.
std::vector<KestrunWidgetSpecV2> reorderMobileListWidgets(const std::vector<KestrunWidgetSpecV2>& widgets, int oldIndex,
                                                          int newIndex);

}  // namespace kestrun
