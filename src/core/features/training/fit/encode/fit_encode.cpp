// Encoding: the bytes of fields, messages, records and whole files.
#include <bit>

#include "core/features/training/fit/fit_crc.h"
#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"

namespace kestrun::fit {

namespace {
void appendUnsigned(std::vector<uint8_t>& out, uint64_t value, size_t width, Endian endian) {
  for (size_t i = 0; i < width; ++i) {
    const size_t shift = 8 * (endian == Endian::little ? i : width - 1 - i);
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

uint8_t sizeByte(uint16_t size) {
  if (size > 255) throw StateError("Field size " + std::to_string(size) + " exceeds the 255 bytes a FIT field can hold");
  return static_cast<uint8_t>(size);
}
}  // namespace

void Field::toBytes(std::vector<uint8_t>& out, Endian endian) const {
  const size_t start = out.size();
  for (uint32_t i = 0; i < count_; ++i) {
    if (!isSet(i)) throw FitArgumentError("encodedValue", "Must not be null", "null");
    if (type_ == BaseType::STRING) {
      const std::string& text = extra_->texts[i];
      out.insert(out.end(), text.begin(), text.end());
      out.push_back(0);
    } else {
      appendUnsigned(out, rawBits(i), baseTypeSize(type_), endian);
    }
  }
  // Padded with zeros up to the field's size, or cut to it.
  out.resize(start + size_, 0);
}

void DefinitionMessage::toBytes(std::vector<uint8_t>& out) const {
  out.push_back(0);
  out.push_back(endian() == Endian::big ? 1 : 0);
  appendUnsigned(out, globalId(), 2, endian());
  out.push_back(static_cast<uint8_t>(fieldDefinitions_.size()));
  for (const auto& d : fieldDefinitions_) {
    out.push_back(d.id);
    out.push_back(sizeByte(d.size));
    out.push_back(baseTypeCode(d.type));
  }
  if (!developerFieldDefinitions_.empty()) {
    out.push_back(static_cast<uint8_t>(developerFieldDefinitions_.size()));
    for (const auto& d : developerFieldDefinitions_) {
      out.push_back(d.id);
      out.push_back(sizeByte(d.size));
      out.push_back(d.developerDataIndex);
    }
  }
}

void DataMessage::toBytes(std::vector<uint8_t>& out) const {
  const auto& definition = definitionMessage();
  if (!definition) {
    for (const Field& f : fields())
      if (f.size() != 0) f.toBytes(out, endian());
    for (const DeveloperField& f : developerFields())
      if (f.size() != 0) f.toBytes(out, endian());
    return;
  }
  for (const auto& d : definition->fieldDefinitions()) {
    const Field* f = getField(d.id);
    if (!f) continue;
    if (f->size() == 0) throw StateError("Field for id: " + std::to_string(d.id) + " is not valid.");
    f->toBytes(out, endian());
  }
  for (const auto& d : definition->developerFieldDefinitions()) {
    const DeveloperField* f = getDeveloperField(d.developerDataIndex, d.id);
    const std::string key = std::to_string(d.developerDataIndex) + ":" + std::to_string(d.id);
    if (!f) throw StateError("Developer field for id: " + key + " not found.");
    if (f->size() == 0) throw StateError("Developer field for id: " + key + " is not valid.");
    f->toBytes(out, endian());
  }
}

void FitFileHeader::toBytes(std::vector<uint8_t>& out) const {
  out.push_back(static_cast<uint8_t>(headerSize()));
  out.push_back(protocolVersion.toByte());
  appendUnsigned(out, profileVersion.toValue(), 2, Endian::little);
  appendUnsigned(out, recordsLength, 4, Endian::little);
  out.insert(out.end(), {'.', 'F', 'I', 'T'});
  if (crc) appendUnsigned(out, *crc, 2, Endian::little);
}

std::vector<uint8_t> FitFile::toBytes() const {
  std::vector<uint8_t> out;
  header.toBytes(out);
  for (const FitRecord& record : records) {
    if (record.definition) {
      // The developer flag follows the definition written, so a decoded definition that set the flag
      // without listing developer fields is not written with a count byte missing.
      out.push_back(RecordHeader(record.header.localId, true, record.definition->hasDeveloperFields()).toByte());
      record.definition->toBytes(out);
    } else {
      out.push_back(record.header.toByte());
      record.data->toBytes(out);
    }
  }
  const uint16_t computed = crc16(out);
  if (crc != 0 && crc != computed)
    throw StateError("Calculated crc (" + std::to_string(computed) + ") != defined crc (" + std::to_string(crc) + ")");
  appendUnsigned(out, crc, 2, Endian::little);
  return out;
}

}  // namespace kestrun::fit
