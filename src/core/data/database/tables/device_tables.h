#pragma once
// Devices: the atomic find-or-create and the device lists. The lookup and the insert run in one
// BEGIN IMMEDIATE transaction, so two overlapping calls for the same new device yield one row, also
// across processes (the table has no unique key to do it). The placeholder row that stands for "no
// device" is never matched and never listed.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/database/generated/training_tables.h"

namespace kestrun {

class KestrunDatabase;

enum class DeviceColumn { serialNumber, manufacturer, product, deviceType };

// One lookup: rows whose columns equal all the given values (LIMIT 1, no ORDER BY).
struct DeviceMatch {
  std::vector<std::pair<DeviceColumn, std::string>> equal;
};

// The lookups, tried in order, and the row inserted when none finds a device.
struct DeviceLookupRule {
  std::vector<DeviceMatch> lookups;
  DevicesCompanion insertRow;
};

struct FoundDevice {
  int64_t id = 0;
  bool created = false;  // true when the row was inserted by this call
};

FoundDevice findOrCreateDevice(KestrunDatabase& db, const DeviceLookupRule& rule);

// The session writer's rule: equal manufacturer, product and type; a new row gets the serial number,
// or "unknown" when there is none.
DeviceLookupRule sessionWriterDeviceRule(const std::string& manufacturer, const std::string& product,
                                         const std::string& deviceType, const std::optional<std::string>& serial);
// The device catalogue's rule: "Apple Health" devices by manufacturer, product and type; others first by a
// non-empty serial number, then by manufacturer, product and type; a new row gets the serial or "".
DeviceLookupRule deviceCatalogueRule(const std::string& deviceType, const std::string& manufacturer,
                                     const std::string& product, const std::optional<std::string>& serial);

// Every device but the placeholder, by id.
std::vector<DeviceEntity> listDevices(KestrunDatabase& db);
// The devices with these ids (the placeholder left out).
std::vector<DeviceEntity> devicesByIds(KestrunDatabase& db, const std::vector<int64_t>& ids);

}  // namespace kestrun
