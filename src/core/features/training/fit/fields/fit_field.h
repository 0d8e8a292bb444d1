#pragma once
// The raw values of one field of one message and their conversion to values in units.
//
// A field keeps its raw values as bit patterns: integers sign- or zero-extended to 64 bits, floats
// as their IEEE bits (so an all-ones float is recognised as invalid), texts apart. One value lives
// inline; more values and texts go to a side allocation, so a decoded record of a dozen single-value
// fields costs a dozen small objects and one vector.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/training/fit/fields/fit_base_type.h"
#include "core/features/training/fit/fields/fit_field_spec.h"
#include "core/features/training/fit/fields/fit_value.h"

namespace kestrun::fit {

// How the bits of one numeric slot become its value: the raw number of the base type, then scale and
// offset when the field (or the sub-field read) has them; date-times are rounded to whole numbers.
struct NumericDecoding {
  BaseType type;
  double scale = 1;
  double offset = 0;
  bool dateTime = false;

  static FitNumber raw(BaseType type, uint64_t bits) {
    switch (type) {
      case BaseType::FLOAT32:
        return FitNumber::ofReal(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits))));
      case BaseType::FLOAT64:
        return FitNumber::ofReal(std::bit_cast<double>(bits));
      case BaseType::UINT64:
      case BaseType::UINT64Z:
        return FitNumber::ofUnsigned(bits);
      default:
        return FitNumber::ofInteger(static_cast<int64_t>(bits));
    }
  }
  FitNumber decode(uint64_t bits) const {
    const FitNumber value = raw(type, bits);
    if (scale == 1 && offset == 0) return value;
    const double scaled = value.toReal() / scale - offset;
    if (dateTime) return FitNumber::ofInteger(roundHalfAwayFromZero(scaled));
    return FitNumber::ofReal(scaled);
  }
  // decode(bits).toReal() and decode(bits).toInteger(), straight.
  double real(uint64_t bits) const {
    double value;
    switch (type) {
      case BaseType::FLOAT32:
        value = static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits)));
        break;
      case BaseType::FLOAT64:
        value = std::bit_cast<double>(bits);
        break;
      case BaseType::UINT64:
      case BaseType::UINT64Z:
        value = static_cast<double>(bits);
        break;
      default:
        value = static_cast<double>(static_cast<int64_t>(bits));
    }
    if (scale == 1 && offset == 0) return value;
    const double scaled = value / scale - offset;
    return dateTime ? static_cast<double>(roundHalfAwayFromZero(scaled)) : scaled;
  }
  int64_t integer(uint64_t bits) const {
    if (scale == 1 && offset == 0 && !isFloatType(type)) return static_cast<int64_t>(bits);
    return decode(bits).toInteger();
  }
};

class Field {
 public:
  // A profile field (or a developer field's description) with `size` bytes in its message.
  // A size that is not a multiple of the base type's size fails with FitArgumentError.
  Field(const FieldSpec& spec, uint32_t size, bool growable);
  // A plain field of a generic message: name "field", no scale, offset or units.
  Field(uint8_t id, BaseType type, uint32_t size);

  Field(const Field& other);
  Field& operator=(const Field& other);
  Field(Field&&) noexcept = default;
  Field& operator=(Field&&) noexcept = default;
  ~Field();

  static uint32_t getLengthFromSize(BaseType type, uint32_t size);

  uint8_t id() const { return id_; }
  BaseType type() const { return type_; }
  std::string_view name() const { return spec_->name; }
  double scale() const { return spec_->scale; }
  double offset() const { return spec_->offset; }
  std::string_view units() const { return spec_->units; }
  std::string_view mainTypeName() const { return spec_->mainTypeName; }
  std::span<const SubField> subFields() const { return spec_->subFields; }
  const FieldSpec& spec() const { return *spec_; }
  uint32_t size() const { return size_; }
  bool growable() const { return growable_; }
  // Number of value slots.
  uint32_t length() const { return count_; }

  // Raw values.
  bool isSet(uint32_t index) const;
  std::optional<FitValue> encodedValue(uint32_t index) const;
  uint64_t rawBits(uint32_t index) const;

  // Decoding: the first value (none when there is no value or it is the base type's invalid value),
  // every value (invalid ones kept), one raw value.
  std::optional<FitValue> getValue(const SubField* subField = nullptr) const;
  std::vector<std::optional<FitValue>> getValues() const;
  std::optional<FitValue> decodeValue(const std::optional<FitValue>& raw, const SubField* subField = nullptr) const;
  // What getValue gives when the first slot holds `bits` (a numeric field read from its bytes).
  std::optional<FitValue> valueOfBits(uint64_t bits, const SubField* subField = nullptr) const {
    if (bits == BaseTypeExtension::invalidRawValue(type_)) return std::nullopt;
    return numberOfBits(bits, subField).toValue();
  }
  // The decoded value of a valid numeric slot: raw, or scaled and offset (date-times rounded to whole).
  FitNumber numberOfBits(uint64_t bits, const SubField* subField = nullptr) const {
    return numericDecoding(subField).decode(bits);
  }
  NumericDecoding numericDecoding(const SubField* subField = nullptr) const {
    return {type_, subField ? subField->scale : spec_->scale, subField ? subField->offset : spec_->offset,
            spec_->mainTypeName == "date_time"};
  }
  const SubField* getValidSubField(std::span<const Field> fields) const;

  // Reading from a data record (decode phase).
  void readAllFromBytes(std::span<const uint8_t> bytes, Endian endian);

  // Writing (encode phase).
  FitValue encodeValue(const FitValue& value, const SubField* subField = nullptr) const;
  void setValue(const FitValue& value, const SubField* subField = nullptr);
  void setEncodedValue(int64_t index, const FitValue& raw);
  uint32_t calculateSize() const;
  void clear();
  void setSize(uint32_t size) { size_ = size; }
  void toBytes(std::vector<uint8_t>& out, Endian endian) const;

 protected:
  const FieldSpec* spec_;

 private:
  struct Extra {
    std::vector<uint64_t> more;       // slots 1.. of numeric fields
    std::vector<std::string> texts;   // every slot of a STRING field
    std::vector<uint8_t> unset;       // per-slot flags, used only in the mixed state
  };
  static constexpr uint8_t kAllSet = 0, kAllUnset = 1, kMixed = 2;
  Extra& extra();
  void makeUnsetSlots(uint32_t length);
  void markSet(uint32_t index);
  void setBits(uint32_t index, uint64_t bits);
  void appendUnsetSlot();
  std::optional<FitValue> decodeBits(uint64_t bits, const SubField* subField) const;
  FitValue rawFromBits(uint64_t bits) const { return NumericDecoding::raw(type_, bits).toValue(); }

  uint32_t size_ = 0;
  uint32_t count_ = 0;
  uint64_t first_ = 0;
  std::unique_ptr<Extra> extra_;
  uint8_t id_ = 0;
  BaseType type_ = BaseType::ENUM;
  bool growable_ = false;
  uint8_t state_ = kAllSet;
};

// Whether a reference field's value selects a sub-field: it equals one of the listed values.
bool subFieldReferenceMatches(const FitValue& value, std::span<const int64_t> values);

// A field that a field description of the file defines, tied to its developer data index.
class DeveloperField : public Field {
 public:
  DeveloperField(std::shared_ptr<const FieldSpec> spec, uint8_t developerDataIndex, uint32_t size, bool growable);
  uint8_t developerDataIndex() const { return developerDataIndex_; }
  const std::shared_ptr<const FieldSpec>& sharedSpec() const { return owner_; }
  // A copy of this template with another size, owned by one data message.
  DeveloperField withSize(uint32_t size) const;

 private:
  std::shared_ptr<const FieldSpec> owner_;
  uint8_t developerDataIndex_;
};

}  // namespace kestrun::fit
