#pragma once
// Segment and lap ids as stored. Importers make these ids from start times, and the tables key them
// globally, so the same workout saved under two session ids would collide and lose laps. The stored id
// is therefore the session id, "::" and the model's id, which is unique per session. Reading accepts
// both forms: the prefix is removed only when it equals the row's own session id, so files written
// before this form (upgraded or restored) read back unchanged.
#include <string>
#include <string_view>

namespace kestrun {

inline constexpr std::string_view kStoredIdSeparator = "::";

// The stored form of a segment id, of a lap id, or of a lap's non-empty sub_session_id.
// The empty text stays empty (a lap that names no segment).
std::string toStoredRowId(std::string_view sessionId, std::string_view modelId);
// The model's id from a stored one of the row whose session_id is `sessionId`.
std::string fromStoredRowId(std::string_view sessionId, std::string_view storedId);

// The model segment id a lap row belongs to: its sub_session_id read back, where an empty one stands for
// the session's own id when the session has exactly one segment row. The lap belongs to the segment whose
// model id equals the answer (and to none when no segment has that id).
std::string segmentIdOfLap(std::string_view sessionId, std::string_view storedSubSessionId, size_t segmentRowCount);

}  // namespace kestrun
