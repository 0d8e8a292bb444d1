// libFuzzer target for the FIT decoder: any input must end in a decoded file or a codec error, never
// a crash, a hang or unbounded memory. Decoded files are also read through every field and written back.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "core/features/training/fit/fit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrun::fit;
  try {
    FitFile file = FitFile::fromBytes(std::span<const uint8_t>(data, size));
    for (const DataMessage* message : file.dataMessages()) {
      for (const Field& field : message->fields()) {
        (void)field.getValue(field.getValidSubField(message->fields()));
        (void)field.getValues();
      }
      for (const DeveloperField& field : message->developerFields()) (void)field.getValues();
      (void)message->timestampOrHeaderTime();
    }
    (void)file.toBytes();
  } catch (const std::exception&) {
  }
  return 0;
}
