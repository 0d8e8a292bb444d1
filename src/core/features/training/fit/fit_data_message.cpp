#include "core/features/training/fit/fit_data_message.h"

#include <algorithm>

#include "core/features/training/fit/fields/fit_field_spec.h"
#include "core/kernel/errors.h"

namespace kestrun::fit {

DataMessage::DataMessage(const MessageSpec* spec, std::shared_ptr<const DefinitionMessage> definition,
                         std::vector<DeveloperField> developerFields)
    : Message(spec ? spec->globalId : (definition ? definition->globalId() : 0),
              definition ? definition->endian() : Endian::little),
      spec_(spec),
      definition_(std::move(definition)),
      developerFields_(std::move(developerFields)) {
  if (!definition_) return;
  if (spec_) {
    const auto& layout = definition_->layoutFor(spec_);
    fields_.reserve(layout.profileIndexes.size());
    for (size_t k = 0; k < layout.profileIndexes.size(); ++k)
      fields_.emplace_back(spec_->fields[layout.profileIndexes[k]], layout.sizes[k], false);
  } else {
    fields_.reserve(definition_->fieldDefinitions().size());
    for (const auto& d : definition_->fieldDefinitions()) fields_.emplace_back(d.id, d.type, d.size);
  }
}

DataMessage::DataMessage(const MessageSpec& spec) : Message(spec.globalId, Endian::little), spec_(&spec), growable_(true) {}

DataMessage::~DataMessage() = default;

std::string_view DataMessage::fitName() const { return spec_ ? spec_->name : std::string_view("generic"); }

uint32_t DataMessage::size() const {
  uint32_t size = 0;
  for (const Field& f : fields_) size += f.size();
  for (const DeveloperField& f : developerFields_) size += f.size();
  return size;
}

const Field* DataMessage::getField(uint8_t id) const {
  for (const Field& f : fields_)
    if (f.id() == id) return &f;
  return nullptr;
}

Field* DataMessage::getField(uint8_t id) {
  for (Field& f : fields_)
    if (f.id() == id) return &f;
  return nullptr;
}

const DeveloperField* DataMessage::getDeveloperField(uint8_t developerDataIndex, uint8_t id) const {
  for (const DeveloperField& f : developerFields_)
    if (f.developerDataIndex() == developerDataIndex && f.id() == id) return &f;
  return nullptr;
}

DeveloperField* DataMessage::getDeveloperField(uint8_t developerDataIndex, uint8_t id) {
  for (DeveloperField& f : developerFields_)
    if (f.developerDataIndex() == developerDataIndex && f.id() == id) return &f;
  return nullptr;
}

Field& DataMessage::fieldForWriting(uint8_t id) {
  if (Field* f = getField(id)) return *f;
  const FieldSpec* fieldSpec = spec_ ? spec_->find(id) : nullptr;
  if (!fieldSpec) throw ArgumentError("Message " + std::string(fitName()) + " has no field " + std::to_string(id));
  // The four messages the workout export writes keep the shared timestamp field fixed; other profile
  // messages built for writing (test files, benchmarks) may carry a time.
  Field field(*fieldSpec, 0, growable_ && !(id == 253 && spec_->encodable));
  const size_t order = spec_->indexOf(fieldSpec);
  auto pos = std::find_if(fields_.begin(), fields_.end(),
                          [&](const Field& f) { return spec_->indexOf(&f.spec()) > order; });
  return *fields_.insert(pos, std::move(field));
}

void DataMessage::setDefinitionMessage(std::shared_ptr<const DefinitionMessage> definition) {
  definition_ = std::move(definition);
  setEndian(definition_->endian());
  for (Field& f : fields_) {
    const FieldDefinition* d = definition_->getFieldDefinition(f.id());
    f.setSize(d ? d->size : 0);
  }
  for (DeveloperField& f : developerFields_) {
    const DeveloperFieldDefinition* d = definition_->getDeveloperFieldDefinition(f.id());
    f.setSize(d ? d->size : 0);
  }
}

std::optional<FitValue> DataMessage::fieldValue(uint8_t id) const {
  const Field* f = getField(id);
  if (!f || f->size() == 0) return std::nullopt;
  return f->getValue(f->getValidSubField(fields_));
}

std::optional<int64_t> DataMessage::fieldInt(uint8_t id) const {
  auto v = fieldValue(id);
  return v ? integerValue(*v) : std::nullopt;
}

std::optional<double> DataMessage::fieldReal(uint8_t id) const {
  auto v = fieldValue(id);
  return v ? numericValue(*v) : std::nullopt;
}

std::optional<std::string> DataMessage::fieldText(uint8_t id) const {
  auto v = fieldValue(id);
  if (!v) return std::nullopt;
  if (auto s = std::get_if<std::string>(&*v)) return *s;
  return toString(*v);
}

std::optional<std::vector<std::optional<FitValue>>> DataMessage::fieldValues(uint8_t id) const {
  const Field* f = getField(id);
  if (!f || f->size() == 0) return std::nullopt;
  return f->getValues();
}

std::optional<std::vector<int64_t>> DataMessage::fieldInts(uint8_t id) const {
  auto all = fieldValues(id);
  if (!all) return std::nullopt;
  std::vector<int64_t> out;
  for (const auto& v : *all)
    if (v)
      if (auto i = integerValue(*v)) out.push_back(*i);
  return out;
}

std::optional<std::vector<double>> DataMessage::fieldReals(uint8_t id) const {
  auto all = fieldValues(id);
  if (!all) return std::nullopt;
  std::vector<double> out;
  for (const auto& v : *all)
    if (v)
      if (auto d = numericValue(*v)) out.push_back(*d);
  return out;
}

std::optional<std::vector<std::string>> DataMessage::fieldTexts(uint8_t id) const {
  auto all = fieldValues(id);
  if (!all) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& v : *all)
    if (v) out.push_back(toString(*v));
  return out;
}

std::optional<FitValue> DataMessage::valueByName(std::string_view name) const {
  if (!spec_) return std::nullopt;
  const FieldSpec* f = spec_->findByName(name);
  if (!f) return std::nullopt;
  if (f->id == 253 && name == "timestamp") {
    auto t = timestampOrHeaderTime();
    return t ? std::optional<FitValue>(*t) : std::nullopt;
  }
  return fieldValue(f->id);
}

void DataMessage::setFieldValue(uint8_t id, const FitValue& newValue) {
  Field& f = fieldForWriting(id);
  const SubField* sub = f.getValidSubField(fields_);
  FitValue raw = f.encodeValue(newValue, sub);
  // Setters of scaled fields take reals; an unscaled reading of such a field stores a whole number.
  if (std::holds_alternative<double>(raw) && !isFloatType(f.type()) && f.type() != BaseType::STRING)
    raw = roundHalfAwayFromZero(std::get<double>(raw));
  f.setEncodedValue(0, raw);
}

void DataMessage::clearField(uint8_t id) { fieldForWriting(id).clear(); }

std::optional<int64_t> DataMessage::headerTimestamp() const {
  if (!headerTime_) return std::nullopt;
  return static_cast<int64_t>(*headerTime_) * 1000 + kFitEpochMs;
}

std::optional<int64_t> DataMessage::timestampOrHeaderTime() const {
  if (auto t = fieldInt(253)) return t;
  return headerTimestamp();
}

}  // namespace kestrun::fit
