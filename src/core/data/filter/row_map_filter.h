#pragma once
// Filtering and ordering of flat row maps after they have been read (no store access).
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// The rows that pass every filter, in their order: filters combine with AND, the values of one filter
// with OR; integration filters test the row's integration (or any key naming it). Filters without a
// key or without values keep every row.
std::vector<Json> applyFiltersToMaps(const std::vector<Json>& rows, const std::vector<KestrunFilter>& filters);

// Whether one row passes every filter (the same rules for a single row).
bool rowPassesFilters(const Json& row, const std::vector<KestrunFilter>& filters);

// Sorts in place by the value under `key`; rows without a value come last in both directions.
std::vector<Json>& orderMapsBy(const std::string& key, OrderType direction, std::vector<Json>& rows);

}  // namespace kestrun
