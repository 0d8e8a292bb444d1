#pragma once
// A whole FIT file: header, records in file order, checksum.
//
//   FitFile file = FitFile::fromBytes(bytes);                 // throws on anything malformed
//   for (const SessionMessage* s : file.messagesOf<SessionMessage>()) s->sportProfileName();
//   for (const RecordMessage* r : file.messagesOf<RecordMessage>()) r->timestamp();  // incl. compressed headers
//
// Message classes and their getters come from "core/features/training/fit/profile/fit_messages.h".
//
// Memory is linear in the file: a message holds only the fields its definition carries, so a
// record-heavy activity takes about 19 bytes of heap per file byte (bench_fit_decode reports it; a
// one-hour 1 Hz activity of 120 KB decodes into about 2.3 MB). Each field value costs at least one byte
// of input; the costliest layouts are one-byte fields (about 40 bytes per file byte for numbers, about
// 170 for texts) and records without fields (about 180), so no file of n bytes takes much more than
// 200 n bytes of heap.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/features/training/fit/fit_record.h"

namespace kestrun::fit {

struct ProtocolVersion {
  int major = 2;
  int minor = 3;
  static ProtocolVersion fromBytes(std::span<const uint8_t> bytes);
  uint8_t toByte() const { return static_cast<uint8_t>(((major & 0xF) << 4) | (minor & 0xF)); }
  bool operator==(const ProtocolVersion&) const = default;
};

struct ProfileVersion {
  int major = 21;
  int minor = 60;
  static ProfileVersion fromBytes(std::span<const uint8_t> bytes);
  uint16_t toValue() const { return static_cast<uint16_t>(major * 100 + minor); }
  std::string toString() const { return std::to_string(major) + "." + std::to_string(minor); }
  bool operator==(const ProfileVersion&) const = default;
};

namespace Fit {
inline constexpr ProtocolVersion protocolVersion{2, 3};
inline constexpr ProfileVersion profileVersion{21, 60};
}  // namespace Fit

class FitFileHeader {
 public:
  // recordsLength outside 0..4294967295 or crc outside 0..65535 fail with FitArgumentError.
  explicit FitFileHeader(int64_t recordsLength, std::optional<int64_t> crc = std::nullopt,
                         ProtocolVersion protocolVersion = Fit::protocolVersion,
                         ProfileVersion profileVersion = Fit::profileVersion);
  // Exactly the header bytes: their count must equal the first byte.
  static FitFileHeader fromBytes(std::span<const uint8_t> bytes);

  ProtocolVersion protocolVersion;
  ProfileVersion profileVersion;
  uint32_t recordsLength;
  std::optional<uint16_t> crc;

  uint32_t headerSize() const { return crc ? 14 : 12; }
  void toBytes(std::vector<uint8_t>& out) const;
};

class FitFile {
 public:
  FitFile(FitFileHeader header, std::vector<FitRecord> records, uint16_t crc)
      : header(std::move(header)), records(std::move(records)), crc(crc) {}

  // Decodes one whole file held in memory. Throws FormatError / FitArgumentError / RangeError /
  // FitChecksumError; nothing partial is returned.
  static FitFile fromBytes(std::span<const uint8_t> bytes);
  std::vector<uint8_t> toBytes() const;

  FitFileHeader header;
  std::vector<FitRecord> records;
  uint16_t crc;

  // The data messages in file order.
  std::vector<const DataMessage*> dataMessages() const;
  // The data messages of one profile message class (e.g. messagesOf<RecordMessage>()).
  template <class T>
  std::vector<const T*> messagesOf() const {
    std::vector<const T*> out;
    for (const FitRecord& r : records)
      if (r.data && r.data->globalId() == T::kGlobalId)
        if (auto* m = dynamic_cast<const T*>(r.data.get())) out.push_back(m);
    return out;
  }
};

}  // namespace kestrun::fit
