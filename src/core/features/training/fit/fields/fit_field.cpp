#include "core/features/training/fit/fields/fit_field.h"

#include <bit>
#include <cstring>

#include "core/features/training/fit/fit_errors.h"

namespace kestrun::fit {

namespace {

constexpr FieldSpec plainSpec(BaseType type) { return FieldSpec{0, type, "field", 1, 0, {}, {}, {}, {}}; }
constexpr FieldSpec kPlainSpecs[] = {
    plainSpec(BaseType::ENUM),   plainSpec(BaseType::SINT8),   plainSpec(BaseType::UINT8),
    plainSpec(BaseType::SINT16), plainSpec(BaseType::UINT16),  plainSpec(BaseType::SINT32),
    plainSpec(BaseType::UINT32), plainSpec(BaseType::STRING),  plainSpec(BaseType::FLOAT32),
    plainSpec(BaseType::FLOAT64), plainSpec(BaseType::UINT8Z), plainSpec(BaseType::UINT16Z),
    plainSpec(BaseType::UINT32Z), plainSpec(BaseType::BYTE),   plainSpec(BaseType::SINT64),
    plainSpec(BaseType::UINT64), plainSpec(BaseType::UINT64Z),
};
const FieldSpec& plainSpecFor(BaseType type) {
  for (const FieldSpec& s : kPlainSpecs)
    if (s.type == type) return s;
  return kPlainSpecs[0];
}

}  // namespace

bool subFieldReferenceMatches(const FitValue& value, std::span<const int64_t> list) {
  auto number = numericValue(value);
  if (!number) return false;
  for (int64_t candidate : list)
    if (static_cast<double>(candidate) == *number) return true;
  return false;
}

bool SubField::isValid(std::span<const Field> fields) const {
  for (const SubFieldReference& ref : references) {
    for (const Field& f : fields) {
      if (f.id() != ref.fieldId) continue;
      if (f.size() != 0) {
        auto value = f.getValue();
        if (value && subFieldReferenceMatches(*value, ref.values)) return true;
      }
      break;  // only the first field with that id counts
    }
  }
  return false;
}

uint32_t Field::getLengthFromSize(BaseType type, uint32_t size) {
  if (type == BaseType::STRING) return size == 0 ? 0 : 1;
  const uint32_t width = baseTypeSize(type);
  if (size % width != 0)
    throw FitArgumentError("", "Size is not a multiple of type: size: " + std::to_string(size) +
                                   ", type: " + toString(type),
                           "");
  return size / width;
}

Field::Field(const FieldSpec& spec, uint32_t size, bool growable)
    : spec_(&spec), size_(size), id_(spec.id), type_(spec.type), growable_(growable) {
  makeUnsetSlots(getLengthFromSize(type_, size));
}

Field::Field(uint8_t id, BaseType type, uint32_t size)
    : spec_(&plainSpecFor(type)), size_(size), id_(id), type_(type), growable_(false) {
  makeUnsetSlots(getLengthFromSize(type_, size));
}

void Field::makeUnsetSlots(uint32_t length) {
  count_ = length;
  state_ = length ? kAllUnset : kAllSet;
  if (type_ == BaseType::STRING) {
    if (length) extra().texts.resize(length);
  } else if (length > 1) {
    extra().more.resize(length - 1);
  }
}

Field::Field(const Field& other)
    : spec_(other.spec_),
      size_(other.size_),
      count_(other.count_),
      first_(other.first_),
      extra_(other.extra_ ? std::make_unique<Extra>(*other.extra_) : nullptr),
      id_(other.id_),
      type_(other.type_),
      growable_(other.growable_),
      state_(other.state_) {}

Field& Field::operator=(const Field& other) {
  if (this != &other) {
    Field copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Field::~Field() = default;

Field::Extra& Field::extra() {
  if (!extra_) extra_ = std::make_unique<Extra>();
  return *extra_;
}

void Field::appendUnsetSlot() {
  Extra& e = extra();
  if (type_ == BaseType::STRING)
    e.texts.emplace_back();
  else if (count_ >= 1)
    e.more.push_back(0);
  if (state_ == kAllSet && count_ > 0) {
    e.unset.assign(count_, 0);
    state_ = kMixed;
  }
  if (state_ == kMixed) e.unset.push_back(1);
  if (count_ == 0) state_ = kAllUnset;
  ++count_;
}

void Field::markSet(uint32_t index) {
  if (state_ == kAllSet) return;
  if (state_ == kAllUnset) {
    if (count_ == 1) {
      state_ = kAllSet;
      return;
    }
    extra().unset.assign(count_, 1);
    state_ = kMixed;
  }
  extra_->unset[index] = 0;
}

bool Field::isSet(uint32_t index) const {
  if (index >= count_) return false;
  if (state_ == kAllSet) return true;
  if (state_ == kAllUnset) return false;
  return !extra_->unset[index];
}

uint64_t Field::rawBits(uint32_t index) const { return index == 0 ? first_ : extra_->more[index - 1]; }

void Field::setBits(uint32_t index, uint64_t bits) {
  if (index == 0)
    first_ = bits;
  else
    extra_->more[index - 1] = bits;
  markSet(index);
}

std::optional<FitValue> Field::encodedValue(uint32_t index) const {
  if (!isSet(index)) return std::nullopt;
  if (type_ == BaseType::STRING) return FitValue(extra_->texts[index]);
  return rawFromBits(rawBits(index));
}

std::optional<FitValue> Field::decodeBits(uint64_t bits, const SubField* subField) const {
  return numberOfBits(bits, subField).toValue();
}

std::optional<FitValue> Field::decodeValue(const std::optional<FitValue>& raw, const SubField* subField) const {
  if (!raw) return std::nullopt;
  if (std::holds_alternative<std::string>(*raw)) return raw;
  const double scale = subField ? subField->scale : spec_->scale;
  const double offset = subField ? subField->offset : spec_->offset;
  if (scale == 1 && offset == 0) return raw;
  const double value = *numericValue(*raw) / scale - offset;
  if (spec_->mainTypeName == "date_time") return FitValue(roundHalfAwayFromZero(value));
  return FitValue(value);
}

std::optional<FitValue> Field::getValue(const SubField* subField) const {
  if (count_ == 0 || !isSet(0)) return std::nullopt;
  if (type_ == BaseType::STRING) return FitValue(extra_->texts[0]);
  // Compared on the raw bits, so an all-ones float is absent too.
  if (first_ == BaseTypeExtension::invalidRawValue(type_)) return std::nullopt;
  return decodeBits(first_, subField);
}

std::vector<std::optional<FitValue>> Field::getValues() const {
  std::vector<std::optional<FitValue>> values;
  values.reserve(count_);
  for (uint32_t i = 0; i < count_; ++i) values.push_back(decodeValue(encodedValue(i)));
  return values;
}

const SubField* Field::getValidSubField(std::span<const Field> fields) const {
  for (const SubField& sub : spec_->subFields)
    if (sub.isValid(fields)) return &sub;
  return nullptr;
}

FitValue Field::encodeValue(const FitValue& value, const SubField* subField) const {
  if (std::holds_alternative<std::string>(value)) return value;
  const double scale = subField ? subField->scale : spec_->scale;
  const double offset = subField ? subField->offset : spec_->offset;
  const BaseType type = subField ? subField->type : type_;
  if (scale == 1 && offset == 0) return value;
  const double raw = (*numericValue(value) + offset) * scale;
  if (isFloatType(type)) return raw;
  return roundHalfAwayFromZero(raw);
}

void Field::setValue(const FitValue& value, const SubField* subField) {
  setEncodedValue(0, encodeValue(value, subField));
}

void Field::setEncodedValue(int64_t index, const FitValue& raw) {
  if (index < 0) return;
  // Check the kind first so a refused value leaves the field as it was.
  const bool isText = std::holds_alternative<std::string>(raw);
  const bool isReal = std::holds_alternative<double>(raw);
  if (type_ == BaseType::STRING ? !isText : (isText || isReal != isFloatType(type_)))
    throw FitTypeError("Value " + toString(raw) + " does not fit " + toString(type_));

  bool appended = false;
  while (static_cast<uint64_t>(index) >= count_) {
    if (!growable_ && type_ != BaseType::STRING) throw StateError("Field is not growable.");
    appendUnsetSlot();
    appended = true;
  }
  const auto slot = static_cast<uint32_t>(index);
  if (type_ == BaseType::STRING) {
    Extra& e = extra();
    e.texts[slot] = std::get<std::string>(raw);
    markSet(slot);
  } else if (isReal) {
    const double d = std::get<double>(raw);
    setBits(slot, type_ == BaseType::FLOAT32 ? std::bit_cast<uint32_t>(static_cast<float>(d))
                                            : std::bit_cast<uint64_t>(d));
  } else if (auto u = std::get_if<uint64_t>(&raw)) {
    setBits(slot, *u);
  } else {
    setBits(slot, static_cast<uint64_t>(std::get<int64_t>(raw)));
  }

  if (!appended && type_ != BaseType::STRING) return;
  const uint32_t needed = calculateSize();
  if (size_ >= needed) return;
  if (growable_) {
    size_ = needed;
    return;
  }
  throw StateError("Size exceeds fixed field size of " + std::to_string(size_) +
                   " bytes. Consider making field growable.");
}

uint32_t Field::calculateSize() const {
  if (type_ != BaseType::STRING) return count_ * baseTypeSize(type_);
  uint32_t total = 0;
  for (uint32_t i = 0; i < count_; ++i)
    if (isSet(i)) total += static_cast<uint32_t>(extra_->texts[i].size()) + 1;
  return total;
}

void Field::clear() {
  size_ = 0;
  count_ = 0;
  first_ = 0;
  extra_.reset();
  state_ = kAllSet;
  growable_ = true;
}

DeveloperField::DeveloperField(std::shared_ptr<const FieldSpec> spec, uint8_t developerDataIndex, uint32_t size,
                               bool growable)
    : Field(*spec, size, growable), owner_(std::move(spec)), developerDataIndex_(developerDataIndex) {}

DeveloperField DeveloperField::withSize(uint32_t size) const {
  return DeveloperField(owner_, developerDataIndex_, size, growable());
}

}  // namespace kestrun::fit
