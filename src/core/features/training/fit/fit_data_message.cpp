#include "core/features/training/fit/fit_data_message.h"

#include <algorithm>

#include "core/features/training/fit/decode/decoded_layout.h"
#include "core/features/training/fit/fields/fit_field_spec.h"
#include "core/kernel/errors.h"

namespace kestrun::fit {

namespace {

inline uint64_t readBits(const uint8_t* p, BaseType type, Endian endian) {
  const uint32_t width = baseTypeSize(type);
  return readSlotBits(p, width, isSignedType(type) && width < 8 ? 64 - 8 * width : 0, endian);
}

// Getters of a flat message: the same answers as the built fields would give, read from the content.
struct FlatReader {
  const DecodedLayout& layout;
  const uint8_t* content;
  Endian endian;

  Field built(const Field& f) const {
    Field copy(f);
    copy.readAllFromBytes({content + layout.offsetOf(&f), f.size()}, endian);
    return copy;
  }
  std::optional<FitValue> firstValue(const Field& f, const SubField* sub) const {
    if (f.type() == BaseType::STRING) return built(f).getValue(sub);
    if (f.length() == 0) return std::nullopt;
    return f.valueOfBits(readBits(content + layout.offsetOf(&f), f.type(), endian), sub);
  }
  const SubField* validSubField(const Field& f) const {
    for (const SubField& sub : f.subFields())
      for (const SubFieldReference& ref : sub.references) {
        const Field* r = layout.field(ref.fieldId);
        if (!r || r->size() == 0) continue;
        auto value = firstValue(*r, nullptr);
        if (value && subFieldReferenceMatches(*value, ref.values)) return &sub;
      }
    return nullptr;
  }
  const Field* present(uint8_t id) const {
    const Field* f = layout.field(id);
    return f && f->size() != 0 ? f : nullptr;
  }
  // fieldValue without the variant, for the numeric getters; none for texts, as their numeric view is.
  // The numeric value of field `id` through `as` (the decoding to a real or an integer); none when the
  // field is absent, empty, a text or holds its invalid value.
  template <class T, class As>
  std::optional<T> number(uint8_t id, As as) const {
    const uint8_t slot = layout.slotOfId[id];
    if (!slot) return std::nullopt;
    const DecodedLayout::FlatField& flat = layout.flatFields[slot - 1u];
    if (!flat.width) return std::nullopt;
    const uint64_t bits = flat.bitsIn(content, endian);
    if (bits == flat.invalid) return std::nullopt;
    if (!flat.hasSubFields) return as(flat.decoding, bits);
    const Field& f = layout.fields[slot - 1u];
    return as(f.numericDecoding(validSubField(f)), bits);
  }
};

}  // namespace

DataMessage::DataMessage(const MessageSpec* spec, std::shared_ptr<const DefinitionMessage> definition,
                         std::vector<DeveloperField> developerFields)
    : Message(spec ? spec->globalId : (definition ? definition->globalId() : 0),
              definition ? definition->endian() : Endian::little) {
  auto s = std::make_unique<State>();
  s->spec = spec;
  s->definition = std::move(definition);
  s->developerFields = std::move(developerFields);
  if (s->definition) {
    if (spec) {
      const auto& layout = s->definition->layoutFor(spec);
      s->fields.reserve(layout.profileIndexes.size());
      for (size_t k = 0; k < layout.profileIndexes.size(); ++k)
        s->fields.emplace_back(spec->fields[layout.profileIndexes[k]], layout.sizes[k], false);
    } else {
      s->fields.reserve(s->definition->fieldDefinitions().size());
      for (const auto& d : s->definition->fieldDefinitions()) s->fields.emplace_back(d.id, d.type, d.size);
    }
  }
  context_.store(reinterpret_cast<uintptr_t>(s.release()) | kOwnsState, std::memory_order_release);
}

DataMessage::DataMessage(const MessageSpec& spec) : Message(spec.globalId, Endian::little), flags_(kGrowable) {
  auto* s = new State;
  s->spec = &spec;
  context_.store(reinterpret_cast<uintptr_t>(s) | kOwnsState, std::memory_order_release);
}

DataMessage::DataMessage(const DecodedLayout& layout)
    : Message(layout.globalId, layout.endian), flags_(kInlineContent) {
  context_.store(reinterpret_cast<uintptr_t>(&layout), std::memory_order_release);
}

DataMessage::DataMessage(const DataMessage& other)
    : Message(other), flags_(static_cast<uint8_t>(other.flags_ & ~kInlineContent)), headerTime_(other.headerTime_) {
  const State& o = other.state();
  auto* s = new State{nullptr, o.spec, o.definition, o.fields, o.developerFields};
  context_.store(reinterpret_cast<uintptr_t>(s) | kOwnsState, std::memory_order_release);
}

DataMessage::~DataMessage() {
  const uintptr_t c = context_.load(std::memory_order_acquire);
  if (c & kOwnsState) delete reinterpret_cast<State*>(c & ~kOwnsState);
}

const DataMessage::State& DataMessage::state() const {
  uintptr_t c = context_.load(std::memory_order_acquire);
  if (c & kOwnsState) return *reinterpret_cast<const State*>(c & ~kOwnsState);
  const auto& layout = *reinterpret_cast<const DecodedLayout*>(c);
  auto built = std::make_unique<State>();
  built->layout = &layout;
  built->spec = layout.spec;
  built->definition = layout.definition;
  built->fields = layout.fields;
  built->developerFields = layout.developerFields;
  readContent(*built, {content(), layout.contentSize});
  const uintptr_t mine = reinterpret_cast<uintptr_t>(built.get()) | kOwnsState;
  if (context_.compare_exchange_strong(c, mine, std::memory_order_acq_rel, std::memory_order_acquire)) {
    built.release();
    return *reinterpret_cast<const State*>(mine & ~kOwnsState);
  }
  return *reinterpret_cast<const State*>(c & ~kOwnsState);  // another thread built them first
}

uint32_t DataMessage::contentSize() const {
  if (const DecodedLayout* layout = flatLayout()) return layout->contentSize;
  const State& s = state();
  return s.layout && (flags_ & kInlineContent) ? s.layout->contentSize : 0;
}

const MessageSpec* DataMessage::spec() const {
  if (const DecodedLayout* layout = flatLayout()) return layout->spec;
  return state().spec;
}

std::string_view DataMessage::fitName() const {
  const MessageSpec* s = spec();
  return s ? s->name : std::string_view("generic");
}

std::span<const Field> DataMessage::fields() const { return state().fields; }
std::span<Field> DataMessage::fields() { return mutableState().fields; }
const std::vector<DeveloperField>& DataMessage::developerFields() const { return state().developerFields; }
std::vector<DeveloperField>& DataMessage::developerFields() { return mutableState().developerFields; }

const std::shared_ptr<const DefinitionMessage>& DataMessage::definitionMessage() const {
  if (const DecodedLayout* layout = flatLayout()) return layout->definition;
  return state().definition;
}

uint32_t DataMessage::size() const {
  if (const DecodedLayout* layout = flatLayout()) return layout->messageSize;
  const State& s = state();
  uint32_t size = 0;
  for (const Field& f : s.fields) size += f.size();
  for (const DeveloperField& f : s.developerFields) size += f.size();
  return size;
}

const Field* DataMessage::getField(uint8_t id) const {
  for (const Field& f : state().fields)
    if (f.id() == id) return &f;
  return nullptr;
}

Field* DataMessage::getField(uint8_t id) {
  for (Field& f : mutableState().fields)
    if (f.id() == id) return &f;
  return nullptr;
}

const DeveloperField* DataMessage::getDeveloperField(uint8_t developerDataIndex, uint8_t id) const {
  for (const DeveloperField& f : state().developerFields)
    if (f.developerDataIndex() == developerDataIndex && f.id() == id) return &f;
  return nullptr;
}

DeveloperField* DataMessage::getDeveloperField(uint8_t developerDataIndex, uint8_t id) {
  for (DeveloperField& f : mutableState().developerFields)
    if (f.developerDataIndex() == developerDataIndex && f.id() == id) return &f;
  return nullptr;
}

Field& DataMessage::fieldForWriting(uint8_t id) {
  if (Field* f = getField(id)) return *f;
  State& s = mutableState();
  const FieldSpec* fieldSpec = s.spec ? s.spec->find(id) : nullptr;
  if (!fieldSpec) throw ArgumentError("Message " + std::string(fitName()) + " has no field " + std::to_string(id));
  // The four messages the workout export writes keep the shared timestamp field fixed; other profile
  // messages built for writing (test files, benchmarks) may carry a time.
  Field field(*fieldSpec, 0, (flags_ & kGrowable) && !(id == 253 && s.spec->encodable));
  const size_t order = s.spec->indexOf(fieldSpec);
  auto pos = std::find_if(s.fields.begin(), s.fields.end(),
                          [&](const Field& f) { return s.spec->indexOf(&f.spec()) > order; });
  return *s.fields.insert(pos, std::move(field));
}

void DataMessage::setDefinitionMessage(std::shared_ptr<const DefinitionMessage> definition) {
  State& s = mutableState();
  s.definition = std::move(definition);
  setEndian(s.definition->endian());
  for (Field& f : s.fields) {
    const FieldDefinition* d = s.definition->getFieldDefinition(f.id());
    f.setSize(d ? d->size : 0);
  }
  for (DeveloperField& f : s.developerFields) {
    const DeveloperFieldDefinition* d = s.definition->getDeveloperFieldDefinition(f.id());
    f.setSize(d ? d->size : 0);
  }
}

std::optional<FitValue> DataMessage::fieldValue(uint8_t id) const {
  if (const DecodedLayout* layout = flatLayout(); layout && layout->flat) {
    const FlatReader reader{*layout, content(), endian()};
    const Field* f = reader.present(id);
    return f ? reader.firstValue(*f, reader.validSubField(*f)) : std::nullopt;
  }
  const State& s = state();
  const Field* f = getField(id);
  if (!f || f->size() == 0) return std::nullopt;
  return f->getValue(f->getValidSubField(s.fields));
}

std::optional<int64_t> DataMessage::fieldInt(uint8_t id) const {
  if (const DecodedLayout* layout = flatLayout(); layout && layout->flat)
    return FlatReader{*layout, content(), endian()}.number<int64_t>(
        id, [](const NumericDecoding& d, uint64_t bits) { return d.integer(bits); });
  auto v = fieldValue(id);
  return v ? integerValue(*v) : std::nullopt;
}

std::optional<double> DataMessage::fieldReal(uint8_t id) const {
  if (const DecodedLayout* layout = flatLayout(); layout && layout->flat)
    return FlatReader{*layout, content(), endian()}.number<double>(
        id, [](const NumericDecoding& d, uint64_t bits) { return d.real(bits); });
  auto v = fieldValue(id);
  return v ? numericValue(*v) : std::nullopt;
}

std::optional<std::string> DataMessage::fieldText(uint8_t id) const {
  auto v = fieldValue(id);
  if (!v) return std::nullopt;
  if (auto s = std::get_if<std::string>(&*v)) return *s;
  return toString(*v);
}

std::optional<int64_t> DataMessage::fieldIntThroughSubField(uint8_t id, std::string_view subFieldName) const {
  std::optional<FitValue> value;
  if (const DecodedLayout* layout = flatLayout(); layout && layout->flat) {
    const FlatReader reader{*layout, content(), endian()};
    const Field* f = reader.present(id);
    if (!f) return std::nullopt;
    const SubField* sub = reader.validSubField(*f);
    if (!sub || sub->name != subFieldName) return std::nullopt;
    value = reader.firstValue(*f, sub);
  } else {
    const Field* f = getField(id);
    if (!f || f->size() == 0) return std::nullopt;
    const SubField* sub = f->getValidSubField(state().fields);
    if (!sub || sub->name != subFieldName) return std::nullopt;
    value = f->getValue(sub);
  }
  return value ? integerValue(*value) : std::nullopt;
}

std::optional<std::vector<std::optional<FitValue>>> DataMessage::fieldValues(uint8_t id) const {
  if (const DecodedLayout* layout = flatLayout(); layout && layout->flat) {
    const FlatReader reader{*layout, content(), endian()};
    const Field* f = reader.present(id);
    if (!f) return std::nullopt;
    return reader.built(*f).getValues();
  }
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
  const MessageSpec* s = spec();
  if (!s) return std::nullopt;
  const FieldSpec* f = s->findByName(name);
  if (!f) return std::nullopt;
  if (f->id == 253 && name == "timestamp") {
    auto t = timestampOrHeaderTime();
    return t ? std::optional<FitValue>(*t) : std::nullopt;
  }
  return fieldValue(f->id);
}

void DataMessage::setFieldValue(uint8_t id, const FitValue& newValue) {
  Field& f = fieldForWriting(id);
  const SubField* sub = f.getValidSubField(state().fields);
  FitValue raw = f.encodeValue(newValue, sub);
  // Setters of scaled fields take reals; an unscaled reading of such a field stores a whole number.
  if (std::holds_alternative<double>(raw) && !isFloatType(f.type()) && f.type() != BaseType::STRING)
    raw = roundHalfAwayFromZero(std::get<double>(raw));
  f.setEncodedValue(0, raw);
}

void DataMessage::clearField(uint8_t id) { fieldForWriting(id).clear(); }

std::optional<int64_t> DataMessage::headerTimestamp() const {
  if (!(flags_ & kHasHeaderTime)) return std::nullopt;
  return static_cast<int64_t>(headerTime_) * 1000 + kFitEpochMs;
}

std::optional<int64_t> DataMessage::timestampOrHeaderTime() const {
  if (auto t = fieldInt(253)) return t;
  return headerTimestamp();
}

}  // namespace kestrun::fit
