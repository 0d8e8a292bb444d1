#pragma once
// Writes a record's summary row to the relational store, then its samples to the sample store.
// A failed sample write is logged and swallowed: the row stays and shows without graphs.
#include <exception>
#include <string>
#include <string_view>

#include "core/logging/kestrun_logger.h"

namespace kestrun {

template <class RelationalWrite, class SampleWrite>
auto dualWrite(std::string_view label, RelationalWrite&& relationalWrite, SampleWrite&& sampleWrite) {
  auto value = relationalWrite();  // a failure here goes to the caller; no sample write runs
  try {
    sampleWrite();
  } catch (const std::exception& e) {
    getLogger().warning(std::string(label) + ": DuckDB sample save failed, metadata saved, graphs may be empty for this session",
                        e.what());
  } catch (...) {
    getLogger().warning(std::string(label) + ": DuckDB sample save failed, metadata saved, graphs may be empty for this session",
                        "unknown error");
  }
  return value;
}

}  // namespace kestrun
