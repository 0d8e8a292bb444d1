#pragma once
// The dashboard exchange format read back: one JSON object whose members map a dashboard name to the array
// of its widget specifications.
#include <string>
#include <vector>

#include "core/common/ordered_map.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

using DashboardImportResult = InsertionOrderedMap<std::vector<KestrunWidgetSpecV2>>;

// Dashboards in document order. A BOM and surrounding white space are allowed; every string value is
// trimmed while reading (keys are kept as written); members that are not arrays are ignored. Throws
// FormatError ("Please enter JSON data", "Invalid dashboard format", "Invalid widget payload", the version
// message, or the JSON reader's own text) and passes the widget reader's errors on unchanged.
DashboardImportResult parseDashboardJson(const std::string& text);

}  // namespace kestrun
