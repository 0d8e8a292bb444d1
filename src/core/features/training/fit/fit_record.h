#pragma once
// A record of a FIT file: its one-byte header and a definition or data message.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/features/training/fit/fit_data_message.h"
#include "core/features/training/fit/fit_definition_message.h"

namespace kestrun::fit {

struct RecordHeader {
  // Normal header: local id 0..15; compressed-timestamp header: local id 0..3, offset 0..31.
  // Out-of-range values fail with FitArgumentError named "localId" (or "timeOffsetSeconds").
  RecordHeader(int localId, bool isDefinition, bool hasDeveloperFields = false, bool isTimeCompressed = false,
               int timeOffsetSeconds = 0);

  static RecordHeader fromBytes(std::span<const uint8_t> bytes);
  // Every byte is a valid header.
  static RecordHeader fromByte(uint8_t b) {
    if (b & 0x80) return RecordHeader(Unchecked{}, (b >> 5) & 0x03, false, false, true, b & 0x1F);
    return RecordHeader(Unchecked{}, b & 0x0F, (b & 0x40) != 0, (b & 0x20) != 0, false, 0);
  }
  static RecordHeader fromMessage(const Message& message);
  uint8_t toByte() const;

  uint8_t localId;
  bool isDefinition;
  bool hasDeveloperFields;
  bool isTimeCompressed;
  uint8_t timeOffsetSeconds;

 private:
  struct Unchecked {};
  RecordHeader(Unchecked, int localId, bool isDefinition, bool hasDeveloperFields, bool isTimeCompressed,
               int timeOffsetSeconds)
      : localId(static_cast<uint8_t>(localId)),
        isDefinition(isDefinition),
        hasDeveloperFields(hasDeveloperFields),
        isTimeCompressed(isTimeCompressed),
        timeOffsetSeconds(static_cast<uint8_t>(timeOffsetSeconds)) {}
};

// Local id -> definition in force, remembering the order in which local ids were first defined.
class DefinitionTable {
 public:
  void put(uint8_t localId, std::shared_ptr<DefinitionMessage> definition);
  // The definition of `localId`, or else that of the local id defined first; none when empty.
  const std::shared_ptr<DefinitionMessage>* lookup(uint8_t localId) const;
  bool empty() const { return order_.empty(); }

 private:
  std::shared_ptr<DefinitionMessage> byLocalId_[16];
  std::vector<uint8_t> order_;
};

struct FitRecord {
  RecordHeader header;
  std::shared_ptr<DefinitionMessage> definition;  // set for definition records
  std::shared_ptr<DataMessage> data;              // set for data records

  static FitRecord fromMessage(std::shared_ptr<DefinitionMessage> definition);
  static FitRecord fromMessage(std::shared_ptr<DataMessage> message);
  // Decodes one record from `bytes` (record header byte to the end of the buffer).
  static FitRecord fromBytes(const DefinitionTable& definitions, std::span<const uint8_t> bytes,
                             const DeveloperFieldTable& developerFields);

  bool isDefinition() const { return header.isDefinition; }
  const Message& message() const;
};

}  // namespace kestrun::fit
