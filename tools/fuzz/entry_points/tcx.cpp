// TCX files: a whole session, no session, or a FormatError; the XML reader never fetches anything.
#include <string_view>

#include "core/features/training/parsers/tcx_parser.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entry_point.h"

KESTRUN_FUZZ_ENTRY_POINT(tcx, "tcx") {
  using namespace kestrun;
  std::optional<TrainingSession> session;
  try {
    session = parseTcx(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  } catch (const FormatError&) {
    return;
  }
  if (session)
    if (auto problem = fuzz::sessionInconsistency(*session)) throw fuzz::Finding("parseTcx: " + *problem);
}
