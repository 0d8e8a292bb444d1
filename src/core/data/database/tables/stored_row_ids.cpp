#include "core/data/database/tables/stored_row_ids.h"

namespace kestrun {

std::string toStoredRowId(std::string_view sessionId, std::string_view modelId) {
  if (modelId.empty()) return {};
  std::string out(sessionId);
  out += kStoredIdSeparator;
  out += modelId;
  return out;
}

std::string fromStoredRowId(std::string_view sessionId, std::string_view storedId) {
  if (storedId.size() > sessionId.size() + kStoredIdSeparator.size() && storedId.starts_with(sessionId) &&
      storedId.substr(sessionId.size(), kStoredIdSeparator.size()) == kStoredIdSeparator)
    return std::string(storedId.substr(sessionId.size() + kStoredIdSeparator.size()));
  return std::string(storedId);
}

std::string segmentIdOfLap(std::string_view sessionId, std::string_view storedSubSessionId, size_t segmentRowCount) {
  if (storedSubSessionId.empty()) return segmentRowCount == 1 ? std::string(sessionId) : std::string();
  return fromStoredRowId(sessionId, storedSubSessionId);
}

}  // namespace kestrun
