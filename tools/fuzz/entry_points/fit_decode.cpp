// The FIT decoder: any bytes end in a decoded file or a codec error. A decoded file is read through
// every field and written back; the writer may refuse it with a state error.
#include "core/features/training/fit/fit_file.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entry_point.h"

KESTRUN_FUZZ_ENTRY_POINT(fit_decode, "fit") {
  using namespace kestrun::fit;
  (void)kestrun::fuzz::stopsWithCodecError([&] {
    const FitFile file = FitFile::fromBytes(input);
    for (const DataMessage* message : file.dataMessages()) {
      for (const Field& field : message->fields()) {
        (void)field.getValue(field.getValidSubField(message->fields()));
        (void)field.getValues();
      }
      for (const DeveloperField& field : message->developerFields()) (void)field.getValues();
      (void)message->timestampOrHeaderTime();
    }
    try {
      (void)file.toBytes();
    } catch (const kestrun::StateError&) {
      // Documented: a decoded file whose bytes do not come back the same (a definition's developer flag
      // without developer fields, …) keeps its checksum, which the writer then refuses.
    }
  });
}
