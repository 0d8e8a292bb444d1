#pragma once
// What every data record of one definition shares once decoded: the message class, the fields the
// record carries (as unset prototypes), where each field's bytes lie in the content, and the errors such a
// record raises. Worked out once per definition (and per set of developer field descriptions), so
// decoding a record is a copy of its content bytes.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "core/features/training/fit/fit_data_message.h"

namespace kestrun::fit {

// One value slot of `width` bytes; `signShift` sign-extends a narrow signed slot.
inline uint64_t readSlotBits(const uint8_t* p, uint32_t width, unsigned signShift, Endian endian) {
  uint64_t v = 0;
  if (endian == Endian::little) {
    switch (width) {
      case 1:
        v = p[0];
        break;
      case 2: {
        uint16_t x;
        std::memcpy(&x, p, 2);
        v = x;
        break;
      }
      case 4: {
        uint32_t x;
        std::memcpy(&x, p, 4);
        v = x;
        break;
      }
      default:
        std::memcpy(&v, p, 8);
        break;
    }
  } else {
    for (uint32_t i = 0; i < width; ++i) v = (v << 8) | p[i];
  }
  if (signShift) v = static_cast<uint64_t>(static_cast<int64_t>(v << signShift) >> signShift);
  return v;
}

struct DecodedLayout {
  const MessageSpec* spec = nullptr;
  std::shared_ptr<const DefinitionMessage> definition;
  uint16_t globalId = 0;
  Endian endian = Endian::little;
  uint32_t contentSize = 0;  // the definition's data size: bytes after the record header
  uint32_t messageSize = 0;  // what DataMessage::size() answers
  uint32_t developerVersion = 0;  // the developer field descriptions it was worked out under

  // The fields a freshly built message of this definition holds, values unset.
  std::vector<Field> fields;
  std::vector<DeveloperField> developerFields;
  // Raised for every record of the definition: building the message (bad sizes, undescribed developer
  // fields), then reading its content (empty fields).
  std::exception_ptr buildError;
  std::exception_ptr readError;

  // Where a getter finds one field's bytes, and how they decode when no sub-field applies.
  struct FlatField {
    uint32_t offset = 0;
    uint8_t width = 0;  // bytes of the first slot; 0 for texts and empty fields, which getters read as built
    uint8_t signShift = 0;  // sign extension of a narrow signed slot: 64 - 8 * width, else 0
    bool hasSubFields = false;
    uint64_t invalid = 0;
    NumericDecoding decoding{BaseType::ENUM};

    // The first slot's bits as Field::readAllFromBytes stores them: sign-extended for signed types.
    uint64_t bitsIn(const uint8_t* content, Endian endian) const {
      return readSlotBits(content + offset, width, signShift, endian);
    }
  };
  // Field ids are unique, so each field's bytes have one place: getters read them without building fields.
  bool flat = false;
  std::vector<FlatField> flatFields;      // parallel to `fields`
  std::array<uint8_t, 256> slotOfId{};  // field id -> index in `fields` plus one; 0 when absent
  // Offset of a full timestamp (field 253, at least four bytes) in the content, or -1.
  int32_t timestampOffset = -1;

  const Field* field(uint8_t id) const { return slotOfId[id] ? &fields[slotOfId[id] - 1u] : nullptr; }
  uint32_t offsetOf(const Field* f) const { return flatFields[static_cast<size_t>(f - fields.data())].offset; }
};

// The fields of a message that holds them: built for writing, decoded by the old road, copied, or built
// from a flat message's content on first use.
struct DataMessage::State {
  const DecodedLayout* layout = nullptr;  // set when built from a decoded record's content
  const MessageSpec* spec = nullptr;
  std::shared_ptr<const DefinitionMessage> definition;
  std::vector<Field> fields;
  std::vector<DeveloperField> developerFields;
};

}  // namespace kestrun::fit
