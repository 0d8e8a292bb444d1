#pragma once
// The stored catalogue of recording devices (`devices`): finds the row matching a described device and
// inserts one when none does, atomically, so overlapping imports never create two rows for one device.
#include <cstdint>
#include <optional>
#include <string>

#include "core/data/database/generated/training_tables.h"
#include "core/features/devices/device.h"

namespace kestrun {

class KestrunDatabase;

// The `training_session_devices` row of a link (the nested device is not part of it).
TrainingSessionDeviceEntity fromModelSessionDevice(const SessionDevice& link);

class DeviceService {
 public:
  explicit DeviceService(KestrunDatabase& database) : database_(database) {}

  // Apple Health: the row with this maker, product and kind. Others: a row with this serial (when one is
  // given and not empty), else the row with this maker, product and kind; else a new row.
  int64_t findOrCreateDevice(const std::string& deviceType, const std::string& manufacturer,
                             const std::string& product, const std::optional<std::string>& serialNumber = std::nullopt);
  int64_t getOrCreateAppleHealthDevice(const std::string& sourceDeviceId, const std::string& sourceName);
  int64_t getOrCreateGarminDeviceFromName(const std::string& name);
  int64_t getOrCreateOuraDevice();
  int64_t getOrCreatePolarDevice(const std::string& serialNumber);

  // "bike_computer" for names starting with "edge", "watch" for the watch families, else "unknown".
  static std::string inferGarminDeviceType(const std::string& name);
  // "watch", "phone" or "unknown" from an Apple Health source name.
  static std::string appleHealthDeviceType(const std::string& sourceName);

 private:
  KestrunDatabase& database_;
};

}  // namespace kestrun
