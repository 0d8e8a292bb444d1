// Decoding: bytes of a whole file -> FitFile. Every length, size and offset taken from the file is
// checked against the buffer before it is used.
#include <cstring>

#include "core/features/training/fit/decode/byte_reader.h"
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

RecordHeader RecordHeader::fromBytes(std::span<const uint8_t> bytes) {
  const uint8_t b = slice(bytes, 0, 1)[0];
  if (b & 0x80) return RecordHeader((b >> 5) & 0x03, false, false, true, b & 0x1F);
  return RecordHeader(b & 0x0F, (b & 0x40) != 0, (b & 0x20) != 0);
}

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

void DataMessage::readFromBytes(std::span<const uint8_t> bytes) {
  if (!definition_) throw FormatError("DefinitionMessage cannot be null.");
  const auto& defs = definition_->fieldDefinitions();
  const DefinitionMessage::Layout* layout = spec_ ? &definition_->layoutFor(spec_) : nullptr;
  size_t position = 0;
  for (size_t j = 0; j < defs.size(); ++j) {
    Field* field = nullptr;
    if (layout) {
      const int32_t k = layout->fieldOfDefinition[j];
      if (k >= 0) field = &fields_[static_cast<size_t>(k)];
    } else {
      field = getField(defs[j].id);
    }
    if (!field) {
      position += defs[j].size;
      continue;
    }
    if (field->size() == 0) throw FormatError("Field " + std::string(field->name()) + " is empty");
    field->readAllFromBytes(slice(bytes, position, field->size()), endian());
    position += field->size();
  }
  for (const auto& d : definition_->developerFieldDefinitions()) {
    DeveloperField* field = getDeveloperField(d.developerDataIndex, d.id);
    if (!field)
      throw FormatError("Developer Field id: " + std::to_string(d.developerDataIndex) + ":" + std::to_string(d.id) +
                        " is not defined for message " + std::string(fitName()) + ":" + std::to_string(globalId()));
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

namespace {
// The full timestamp (field 253) of a data record's content, unless absent, too short or invalid.
std::optional<uint32_t> fullTimestamp(const DefinitionMessage& definition, std::span<const uint8_t> content) {
  size_t offset = 0;
  for (const auto& d : definition.fieldDefinitions()) {
    if (d.id == 253) {
      if (d.size < 4) return std::nullopt;
      const auto value = static_cast<uint32_t>(readUnsigned(content, offset, 4, definition.endian()));
      if (value == BaseTypeExtension::invalidRawValue(BaseType::UINT32)) return std::nullopt;
      return value;
    }
    offset += d.size;
  }
  return std::nullopt;
}
}  // namespace

FitFile FitFile::fromBytes(std::span<const uint8_t> bytes) {
  const size_t headerSize = slice(bytes, 0, 1)[0];
  FitFileHeader header = FitFileHeader::fromBytes(slice(bytes, 0, headerSize));
  uint16_t crc = crc16(bytes.first(headerSize));
  size_t position = header.crc ? 14 : 12;
  int64_t remaining = header.recordsLength;

  DefinitionTable definitions;
  DeveloperFieldTable developerFields;
  std::vector<FitRecord> records;
  std::optional<uint32_t> lastTime;  // reference for compressed-timestamp headers

  while (remaining > 0) {
    if (position >= bytes.size()) detail::throwTruncated(position, 1, 0);
    FitRecord record = FitRecord::fromBytes(definitions, bytes.subspan(position), developerFields);
    size_t length;
    if (record.isDefinition()) {
      const auto& def = *record.definition;
      length = 1 + 5 + 3 * def.fieldDefinitions().size();
      if (record.header.hasDeveloperFields) length += 1 + 3 * def.developerFieldDefinitions().size();
      definitions.put(record.header.localId, record.definition);
    } else {
      DataMessage& message = *record.data;
      length = 1 + message.definitionMessage()->definedDataSize();
      // The 5-bit offset replaces the low bits of the last time, rolling over every 32 seconds.
      if (record.header.isTimeCompressed && lastTime) {
        const uint32_t offset = record.header.timeOffsetSeconds;
        const uint32_t rebuilt = *lastTime + ((offset - *lastTime) & 0x1F);
        message.setHeaderTime(rebuilt);
        lastTime = rebuilt;
      }
      // Any message whose definition carries field 253 resets the reference, whether or not its
      // profile message lists that field.
      if (auto full = fullTimestamp(*message.definitionMessage(), bytes.subspan(position + 1))) lastTime = full;
      if (message.globalId() == 206 && message.spec()) registerDeveloperField(message, developerFields);
    }
    crc = crc16(slice(bytes, position, length), crc);
    position += length;
    remaining -= static_cast<int64_t>(length);
    records.push_back(std::move(record));
  }

  const auto stored = static_cast<uint16_t>(readUnsigned(bytes, position, 2, Endian::little));
  if (stored != crc) throw FitChecksumError(crc, stored);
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
