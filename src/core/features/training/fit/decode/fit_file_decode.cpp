// Decoding: bytes of a whole file -> FitFile. Every length, size and offset taken from the file is
// checked against the buffer before it is used.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/features/training/fit/decode/byte_reader.h"
#include "core/features/training/fit/decode/decoded_layout.h"
#include "core/features/training/fit/decode/developer_field_registry.h"
#include "core/features/training/fit/decode/utf8.h"
#include "core/features/training/fit/fit_crc.h"
#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/message_factory.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::fit {

using detail::readUnsigned;
using detail::slice;

ProtocolVersion ProtocolVersion::fromBytes(std::span<const uint8_t> bytes) {
  const uint8_t b = slice(bytes, 0, 1)[0];
  return ProtocolVersion{b >> 4, b & 0x0F};
}

ProfileVersion ProfileVersion::fromBytes(std::span<const uint8_t> bytes) {
  const auto value = static_cast<int>(readUnsigned(bytes, 0, 2, Endian::little));
  return ProfileVersion{value / 100, value % 100};
}

FitFileHeader::FitFileHeader(int64_t recordsLength, std::optional<int64_t> crc, ProtocolVersion protocolVersion,
                             ProfileVersion profileVersion)
    : protocolVersion(protocolVersion), profileVersion(profileVersion), recordsLength(0) {
  if (recordsLength < 0 || recordsLength > 4294967295LL)
    throw FitArgumentError("recordsLength", "not in range [0,4294967295]", std::to_string(recordsLength));
  if (crc && (*crc < 0 || *crc > 65535))
    throw FitArgumentError("crc", "not in range [0,65535]", std::to_string(*crc));
  this->recordsLength = static_cast<uint32_t>(recordsLength);
  if (crc) this->crc = static_cast<uint16_t>(*crc);
}

FitFileHeader FitFileHeader::fromBytes(std::span<const uint8_t> bytes) {
  const uint8_t size = slice(bytes, 0, 1)[0];
  if (size != bytes.size())
    throw FitArgumentError("", "Size " + std::to_string(size) + " does not match bytes length: " +
                                   std::to_string(bytes.size()),
                           "");
  auto protocol = ProtocolVersion::fromBytes(slice(bytes, 1, 1));
  auto profile = ProfileVersion::fromBytes(slice(bytes, 2, 2));
  const auto recordsLength = static_cast<int64_t>(readUnsigned(bytes, 4, 4, Endian::little));
  auto signature = slice(bytes, 8, 4);
  if (!detail::isValidUtf8(signature)) throw FormatError("FIT header data type is not valid UTF-8");
  if (std::memcmp(signature.data(), ".FIT", 4) != 0) getLogger().warning(".FIT not in header");
  std::optional<int64_t> crc;
  if (bytes.size() == 14) crc = static_cast<int64_t>(readUnsigned(bytes, 12, 2, Endian::little));
  return FitFileHeader(recordsLength, crc, protocol, profile);
}

RecordHeader RecordHeader::fromBytes(std::span<const uint8_t> bytes) { return fromByte(slice(bytes, 0, 1)[0]); }

std::shared_ptr<DefinitionMessage> DefinitionMessage::fromBytes(std::span<const uint8_t> content,
                                                                bool hasDeveloperFields) {
  const Endian endian = slice(content, 1, 1)[0] == 0 ? Endian::little : Endian::big;
  const auto globalId = static_cast<int64_t>(readUnsigned(content, 2, 2, endian));
  const size_t n = slice(content, 4, 1)[0];
  auto triples = slice(content, 5, 3 * n);
  std::vector<FieldDefinition> defs;
  defs.reserve(n);
  for (size_t i = 0; i < n; ++i)
    defs.push_back({triples[3 * i], triples[3 * i + 1], BaseTypeExtension::fromValue(triples[3 * i + 2])});
  std::vector<DeveloperFieldDefinition> devDefs;
  if (hasDeveloperFields) {
    const size_t m = slice(content, 5 + 3 * n, 1)[0];
    auto devTriples = slice(content, 6 + 3 * n, 3 * m);
    devDefs.reserve(m);
    for (size_t i = 0; i < m; ++i) devDefs.push_back({devTriples[3 * i], devTriples[3 * i + 1], devTriples[3 * i + 2]});
  }
  return std::make_shared<DefinitionMessage>(globalId, endian, std::move(defs), std::move(devDefs));
}

void Field::readAllFromBytes(std::span<const uint8_t> bytes, Endian endian) {
  if (type_ == BaseType::STRING) {
    // Split at every NUL and drop the piece after the last one. A text that fills the field without
    // a terminator therefore gives no value.
    const std::string text = detail::decodeUtf8Lenient(bytes);
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\0') {
        pieces.emplace_back(text, start, i - start);
        start = i + 1;
      }
    count_ = static_cast<uint32_t>(pieces.size());
    state_ = kAllSet;
    if (extra_ || count_) {
      extra().texts = std::move(pieces);
      extra_->unset.clear();
    }
    return;
  }
  const uint32_t width = baseTypeSize(type_);
  for (uint32_t i = 0; i < count_; ++i) {
    uint64_t v = readUnsigned(bytes, static_cast<size_t>(i) * width, width, endian);
    if (isSignedType(type_) && width < 8) {
      const unsigned shift = 64 - 8 * width;
      v = static_cast<uint64_t>(static_cast<int64_t>(v << shift) >> shift);
    }
    if (i == 0)
      first_ = v;
    else
      extra_->more[i - 1] = v;
  }
  state_ = kAllSet;
  if (extra_) extra_->unset.clear();
}

void DataMessage::readFromBytes(std::span<const uint8_t> bytes) { readContent(mutableState(), bytes); }

void DataMessage::readContent(State& s, std::span<const uint8_t> bytes) const {
  if (!s.definition) throw FormatError("DefinitionMessage cannot be null.");
  const auto& defs = s.definition->fieldDefinitions();
  const DefinitionMessage::Layout* layout = s.spec ? &s.definition->layoutFor(s.spec) : nullptr;
  auto firstField = [&](uint8_t id) -> Field* {
    for (Field& f : s.fields)
      if (f.id() == id) return &f;
    return nullptr;
  };
  const std::string_view name = s.spec ? s.spec->name : std::string_view("generic");
  size_t position = 0;
  for (size_t j = 0; j < defs.size(); ++j) {
    Field* field = nullptr;
    if (layout) {
      const int32_t k = layout->fieldOfDefinition[j];
      if (k >= 0) field = &s.fields[static_cast<size_t>(k)];
    } else {
      field = firstField(defs[j].id);
    }
    if (!field) {
      position += defs[j].size;
      continue;
    }
    if (field->size() == 0) throw FormatError("Field " + std::string(field->name()) + " is empty");
    field->readAllFromBytes(slice(bytes, position, field->size()), endian());
    position += field->size();
  }
  for (const auto& d : s.definition->developerFieldDefinitions()) {
    DeveloperField* field = nullptr;
    for (DeveloperField& f : s.developerFields)
      if (f.developerDataIndex() == d.developerDataIndex && f.id() == d.id) {
        field = &f;
        break;
      }
    if (!field)
      throw FormatError("Developer Field id: " + std::to_string(d.developerDataIndex) + ":" + std::to_string(d.id) +
                        " is not defined for message " + std::string(name) + ":" + std::to_string(globalId()));
    if (field->size() == 0) throw FormatError("Developer Field " + std::string(field->name()) + " is empty");
    field->readAllFromBytes(slice(bytes, position, field->size()), endian());
    position += field->size();
  }
}

FitRecord FitRecord::fromBytes(const DefinitionTable& definitions, std::span<const uint8_t> bytes,
                               const DeveloperFieldTable& developerFields) {
  const RecordHeader header = RecordHeader::fromBytes(bytes);
  auto content = bytes.subspan(1);
  if (header.isDefinition) return FitRecord{header, DefinitionMessage::fromBytes(content, header.hasDeveloperFields), nullptr};
  const auto* definition = definitions.lookup(header.localId);
  if (!definition) throw FormatError("DefinitionMessage not defined for localId: " + std::to_string(header.localId));
  auto message = MessageFactory::fromDefinition(*definition, (*definition)->getDeveloperFields(developerFields));
  message->readFromBytes(slice(content, 0, (*definition)->definedDataSize()));
  return FitRecord{header, nullptr, std::move(message)};
}

// Owns the flat messages of one decoded file. Each sits in a chunk, its content bytes right behind it;
// every record's message pointer shares ownership of the whole store, so no message is a heap object
// of its own.
struct DecodedStore {
  static constexpr size_t kChunkBytes = 32 * 1024;
  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    size_t used = 0;
    size_t capacity = 0;
  };
  std::vector<std::unique_ptr<DecodedLayout>> layouts;
  std::vector<Chunk> chunks;

  static size_t entrySize(uint32_t contentSize) { return sizeof(DataMessage) + ((contentSize + 7u) & ~size_t{7}); }

  void* allocate(size_t n) {
    if (chunks.empty() || chunks.back().capacity - chunks.back().used < n) {
      const size_t capacity = std::max(n, kChunkBytes);
      chunks.push_back({std::unique_ptr<std::byte[]>(new std::byte[capacity]), 0, capacity});
    }
    Chunk& c = chunks.back();
    void* at = c.bytes.get() + c.used;
    c.used += n;
    return at;
  }

  ~DecodedStore() {
    for (Chunk& c : chunks)
      for (size_t at = 0; at < c.used;) {
        auto* message = reinterpret_cast<DataMessage*>(c.bytes.get() + at);
        at += entrySize(message->contentSize());
        message->~DataMessage();
      }
  }
};

namespace {

// What every record of `definition` shares, given the developer fields described so far. The message is
// built once the ordinary way, so the sizes it refuses and the fields it lacks fail each record exactly
// as building that record's message would.
std::unique_ptr<DecodedLayout> makeLayout(const std::shared_ptr<DefinitionMessage>& definition,
                                          const DeveloperFieldTable& developerFields) {
  auto layout = std::make_unique<DecodedLayout>();
  layout->definition = definition;
  layout->globalId = definition->globalId();
  layout->endian = definition->endian();
  layout->contentSize = definition->definedDataSize();
  const auto& defs = definition->fieldDefinitions();
  size_t offset = 0;
  for (const auto& d : defs) {
    if (d.id == 253) {
      if (d.size >= 4) layout->timestampOffset = static_cast<int32_t>(offset);
      break;
    }
    offset += d.size;
  }
  try {
    auto prototype = MessageFactory::fromDefinition(definition, definition->getDeveloperFields(developerFields));
    layout->spec = prototype->spec();
    layout->fields.assign(prototype->fields().begin(), prototype->fields().end());
    layout->developerFields = prototype->developerFields();
    layout->messageSize = prototype->size();
    try {
      const std::vector<uint8_t> zeros(layout->contentSize);
      prototype->readFromBytes(zeros);  // what fails here fails for any content
    } catch (...) {
      layout->readError = std::current_exception();
    }
  } catch (...) {
    layout->buildError = std::current_exception();
    return layout;
  }
  if (layout->readError) return layout;

  // Flat getters need each field id once, so that a field's bytes have one place in the content.
  std::array<bool, 256> seen{};
  for (const auto& d : defs) {
    if (seen[d.id]) return layout;
    seen[d.id] = true;
  }
  layout->flatFields.assign(layout->fields.size(), {});
  uint32_t position = 0;
  for (const auto& d : defs) {
    uint32_t size = d.size;
    for (size_t k = 0; k < layout->fields.size(); ++k) {
      const Field& f = layout->fields[k];
      if (f.id() != d.id) continue;
      auto& flat = layout->flatFields[k];
      flat.offset = position;
      const bool numeric = f.size() != 0 && f.type() != BaseType::STRING && f.length() > 0;
      flat.width = numeric ? static_cast<uint8_t>(baseTypeSize(f.type())) : 0;
      flat.signShift = isSignedType(f.type()) && flat.width < 8 ? static_cast<uint8_t>(64 - 8 * flat.width) : 0;
      flat.hasSubFields = !f.subFields().empty();
      flat.invalid = BaseTypeExtension::invalidRawValue(f.type());
      flat.decoding = f.numericDecoding();
      layout->slotOfId[d.id] = static_cast<uint8_t>(k + 1);
      size = f.size();
      break;
    }
    position += size;
  }
  layout->flat = layout->fields.size() < 256;
  return layout;
}

bool sameLayout(const DefinitionMessage& a, const DefinitionMessage& b) {
  return a.globalId() == b.globalId() && a.endian() == b.endian() && a.fieldDefinitions() == b.fieldDefinitions() &&
         a.developerFieldDefinitions() == b.developerFieldDefinitions();
}

// Writers that keep one local id redefine it whenever the message type changes; a definition equal to a
// recent one shares that one's layout.
const DecodedLayout* layoutFor(DecodedStore& store, const std::shared_ptr<DefinitionMessage>& definition,
                               const DeveloperFieldTable& developerFields, uint32_t developerVersion) {
  constexpr size_t kRecent = 32;
  const auto& layouts = store.layouts;
  for (size_t k = layouts.size(); k-- > 0 && layouts.size() - k <= kRecent;)
    if (layouts[k]->developerVersion == developerVersion && sameLayout(*layouts[k]->definition, *definition))
      return layouts[k].get();
  store.layouts.push_back(makeLayout(definition, developerFields));
  store.layouts.back()->developerVersion = developerVersion;
  return store.layouts.back().get();
}

}  // namespace

FitFile FitFile::fromBytes(std::span<const uint8_t> bytes) {
  const size_t headerSize = slice(bytes, 0, 1)[0];
  FitFileHeader header = FitFileHeader::fromBytes(slice(bytes, 0, headerSize));
  const size_t recordsStart = header.crc ? 14 : 12;
  size_t position = recordsStart;
  int64_t remaining = header.recordsLength;

  DefinitionTable definitions;
  DeveloperFieldTable developerFields;
  uint32_t developerVersion = 0;  // bumped by each field description
  struct CachedLayout {
    const DefinitionMessage* definition = nullptr;
    uint32_t developerVersion = 0;
    const DecodedLayout* layout = nullptr;
  };
  CachedLayout cache[16];
  auto store = std::make_shared<DecodedStore>();
  std::vector<FitRecord> records;
  records.reserve(std::min<size_t>(header.recordsLength, bytes.size()) / 24 + 8);
  std::optional<uint32_t> lastTime;  // reference for compressed-timestamp headers

  while (remaining > 0) {
    if (position >= bytes.size()) detail::throwTruncated(position, 1, 0);
    const RecordHeader recordHeader = RecordHeader::fromByte(bytes[position]);
    const auto content = bytes.subspan(position + 1);
    size_t length;
    if (recordHeader.isDefinition) {
      auto definition = DefinitionMessage::fromBytes(content, recordHeader.hasDeveloperFields);
      length = 1 + 5 + 3 * definition->fieldDefinitions().size();
      if (recordHeader.hasDeveloperFields) length += 1 + 3 * definition->developerFieldDefinitions().size();
      definitions.put(recordHeader.localId, definition);
      records.push_back(FitRecord{recordHeader, std::move(definition), nullptr});
    } else {
      const auto* definition = definitions.lookup(recordHeader.localId);
      if (!definition)
        throw FormatError("DefinitionMessage not defined for localId: " + std::to_string(recordHeader.localId));
      CachedLayout& cached = cache[recordHeader.localId & 0x0F];
      if (cached.definition != definition->get() || cached.developerVersion != developerVersion)
        cached = {definition->get(), developerVersion, layoutFor(*store, *definition, developerFields, developerVersion)};
      const DecodedLayout& layout = *cached.layout;
      if (layout.buildError) std::rethrow_exception(layout.buildError);
      const auto data = slice(content, 0, layout.contentSize);
      if (layout.readError) std::rethrow_exception(layout.readError);

      void* slot = store->allocate(DecodedStore::entrySize(layout.contentSize));
      DataMessage* message = MessageFactory::placeDecoded(slot, layout);
      std::memcpy(static_cast<std::byte*>(slot) + sizeof(DataMessage), data.data(), data.size());
      length = 1 + layout.contentSize;
      // The 5-bit offset replaces the low bits of the last time, rolling over every 32 seconds.
      if (recordHeader.isTimeCompressed && lastTime) {
        const uint32_t offset = recordHeader.timeOffsetSeconds;
        const uint32_t rebuilt = *lastTime + ((offset - *lastTime) & 0x1F);
        message->setHeaderTime(rebuilt);
        lastTime = rebuilt;
      }
      // Any message whose definition carries field 253 resets the reference, whether or not its
      // profile message lists that field.
      if (layout.timestampOffset >= 0) {
        const auto full = static_cast<uint32_t>(
            readUnsigned(data, static_cast<size_t>(layout.timestampOffset), 4, layout.endian));
        if (full != BaseTypeExtension::invalidRawValue(BaseType::UINT32)) lastTime = full;
      }
      if (layout.globalId == 206 && layout.spec) {
        registerDeveloperField(*message, developerFields);
        ++developerVersion;
      }
      records.push_back(FitRecord{recordHeader, nullptr, std::shared_ptr<DataMessage>(store, message)});
    }
    position += length;
    remaining -= static_cast<int64_t>(length);
  }

  const uint16_t crc = crc16(bytes.subspan(recordsStart, position - recordsStart), crc16(bytes.first(headerSize)));
  const auto stored = static_cast<uint16_t>(readUnsigned(bytes, position, 2, Endian::little));
  if (stored != crc) throw FitChecksumError(crc, stored);
  records.shrink_to_fit();
  return FitFile(std::move(header), std::move(records), crc);
}

std::vector<const DataMessage*> FitFile::dataMessages() const {
  std::vector<const DataMessage*> out;
  out.reserve(records.size());
  for (const FitRecord& r : records)
    if (r.data) out.push_back(r.data.get());
  return out;
}

}  // namespace kestrun::fit
