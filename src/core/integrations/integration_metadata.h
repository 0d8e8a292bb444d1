#pragma once
// Where a stored planned session or workout template came from: the integration, the record's id there
// and when the two sides last met.
#include <optional>
#include <string>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct IntegrationMetadata {
  std::string source{};  // the integration key
  std::optional<std::string> externalId{};
  std::optional<DateTime> lastSynced{};
  std::optional<DateTime> lastModifiedBySource{};

  // "source", "externalId", "lastSynced", "lastModifiedBySource", always all four (absent ones null);
  // dates as ISO-8601 text.
  Json toMap() const;
  // "source" must be text (TypeError otherwise); a malformed date is a FormatError.
  static IntegrationMetadata fromMap(const Json& map);
  // Both dates replaced; its callers always pass both.
  IntegrationMetadata copyWith(std::optional<DateTime> lastModifiedBySource, std::optional<DateTime> lastSynced) const;

  bool operator==(const IntegrationMetadata&) const = default;
};

}  // namespace kestrun
