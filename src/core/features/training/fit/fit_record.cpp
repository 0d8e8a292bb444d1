#include "core/features/training/fit/fit_record.h"

#include <string>

#include "core/features/training/fit/fit_errors.h"

namespace kestrun::fit {

RecordHeader::RecordHeader(int localId, bool isDefinition, bool hasDeveloperFields, bool isTimeCompressed,
                           int timeOffsetSeconds)
    : localId(0),
      isDefinition(isDefinition),
      hasDeveloperFields(hasDeveloperFields),
      isTimeCompressed(isTimeCompressed),
      timeOffsetSeconds(0) {
  const int maxLocalId = isTimeCompressed ? 3 : 15;
  if (localId < 0 || localId > maxLocalId)
    throw FitArgumentError("localId", "Not in range [0," + std::to_string(maxLocalId) + "]", std::to_string(localId));
  if (timeOffsetSeconds < 0 || timeOffsetSeconds > 31)
    throw FitArgumentError("timeOffsetSeconds", "Not in range [0,31]", std::to_string(timeOffsetSeconds));
  this->localId = static_cast<uint8_t>(localId);
  this->timeOffsetSeconds = static_cast<uint8_t>(isTimeCompressed ? timeOffsetSeconds : 0);
}

RecordHeader RecordHeader::fromMessage(const Message& message) {
  auto definition = dynamic_cast<const DefinitionMessage*>(&message);
  return RecordHeader(0, definition != nullptr, definition && definition->hasDeveloperFields());
}

uint8_t RecordHeader::toByte() const {
  if (isTimeCompressed)
    return static_cast<uint8_t>(0x80 | ((localId << 5) & 0x60) | (timeOffsetSeconds & 0x1F));
  uint8_t byte = isDefinition ? (hasDeveloperFields ? 0x60 : 0x40) : 0x00;
  return static_cast<uint8_t>(byte | (localId & 0x0F));
}

void DefinitionTable::put(uint8_t localId, std::shared_ptr<DefinitionMessage> definition) {
  auto& slot = byLocalId_[localId & 0x0F];
  if (!slot) order_.push_back(localId & 0x0F);
  slot = std::move(definition);
}

const std::shared_ptr<DefinitionMessage>* DefinitionTable::lookup(uint8_t localId) const {
  const auto& own = byLocalId_[localId & 0x0F];
  if (own) return &own;
  if (order_.empty()) return nullptr;
  return &byLocalId_[order_.front()];
}

FitRecord FitRecord::fromMessage(std::shared_ptr<DefinitionMessage> definition) {
  RecordHeader header = RecordHeader::fromMessage(*definition);
  return FitRecord{header, std::move(definition), nullptr};
}

FitRecord FitRecord::fromMessage(std::shared_ptr<DataMessage> message) {
  RecordHeader header = RecordHeader::fromMessage(*message);
  return FitRecord{header, nullptr, std::move(message)};
}

const Message& FitRecord::message() const {
  if (definition) return *definition;
  return *data;
}

}  // namespace kestrun::fit
