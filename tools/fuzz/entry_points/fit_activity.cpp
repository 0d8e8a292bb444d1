// FIT activity files (checksum made right): a whole session, no session, or a codec error.
#include "core/features/training/parsers/fit_activity_parser.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entry_point.h"

KESTRUN_FUZZ_ENTRY_POINT(fit_activity, "fit") {
  using namespace kestrun;
  const std::vector<uint8_t> bytes = fuzz::withFitChecksum(input);
  std::optional<TrainingSession> session;
  if (fuzz::stopsWithCodecError([&] { session = parseFit(bytes); })) return;
  if (!session) return;
  if (auto problem = fuzz::sessionInconsistency(*session)) throw fuzz::Finding("parseFit: " + *problem);
  // Half the inputs (by length, so a reproducer stays one) also as an account export naming its own id
  // and integration, which adds the filler lap of the end.
  if (input.size() % 2 == 0) return;
  if (fuzz::stopsWithCodecError([&] { session = parseFit(bytes, {.idFromIntegration = "1", .integration = "polar"}); }))
    throw fuzz::Finding("parseFit: the export options turned a parsed file into an error");
  if (session)
    if (auto problem = fuzz::sessionInconsistency(*session)) throw fuzz::Finding("parseFit as polar: " + *problem);
}
