#pragma once
// TCX (Training Center XML) files to training sessions: one sport segment with one lap per lap element
// that has a track, the trackpoints as per-sample series, and the device named by the creator.
//
// Elements are matched by namespace and local name: the Training Center namespace under any prefix (an
// unprefixed element is read whatever its default namespace), and for speed, run cadence and power the activity extension namespace or the customary "ns3"
// prefix, declared or not. Laps are recognised by their local name alone.
#include <optional>
#include <string>
#include <string_view>

#include "core/features/training/model/training_session.h"

namespace kestrun {

namespace xml {
class Document;
}

// None when the document has no TrainingCenterDatabase root or no Activities; every other problem
// (malformed XML, unreadable times or numbers, no lap with a track, ...) throws FormatError.
std::optional<TrainingSession> parseTcx(std::string_view text);

namespace tcx_parser {

Device parseDevice(const xml::Document& document);
// "polar", "garmin" or "unknown" from the author and the creator's product name.
std::string parseManufacturer(std::string_view authorName, std::string_view productName);

}  // namespace tcx_parser
}  // namespace kestrun
