#pragma once
// A whole FIT file: header, records in file order, checksum.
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
      if (r.data && r.data->globalId() == T::kGlobalId && r.data->spec()) out.push_back(static_cast<const T*>(r.data.get()));
    return out;
  }
};

}  // namespace kestrun::fit
