#pragma once
// The JSON array file an earlier version kept a store in, read for its one-time import.
#include <filesystem>
#include <optional>
#include <string>

#include "core/kernel/json.h"

namespace kestrun {

// Missing or blank: none. Present but unreadable: a filesystem error ("Cannot open the <file>"), so the import
// is tried again later. Not JSON: FormatError "<store> JSON is not valid JSON: …"; another value than an array:
// "<store> JSON must be an array".
std::optional<Json> readLegacyJsonArray(const std::filesystem::path& path, const std::string& store,
                                        const std::string& file);

}  // namespace kestrun
