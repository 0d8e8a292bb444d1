#include "core/features/devices/device_service.h"

#include <QString>

#include "core/settings/local_first/icloud_config_sync.h"
#include "core/data/database/kestrun_database.h"

namespace kestrun {

namespace {

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::optional<int64_t> firstId(sql::Database& db, std::string_view sql, const sql::Args& args) {
  const auto rows = db.select(sql, args);
  if (rows.empty()) return std::nullopt;
  return rows.front().requireInt("id");
}

}  // namespace

TrainingSessionDeviceEntity fromModelSessionDevice(const SessionDevice& link) {
  TrainingSessionDeviceEntity row;
  row.sessionId = link.sessionId;
  row.deviceId = link.deviceId;
  row.deviceRole = sessionDeviceRoleValue(link.role);
  row.sourceDeviceName = link.sourceDeviceName;
  row.sourceDeviceSerial = link.sourceDeviceSerial;
  return row;
}

int64_t DeviceService::findOrCreateDevice(const std::string& deviceType, const std::string& manufacturer,
                                          const std::string& product, const std::optional<std::string>& serialNumber) {
  sql::Database& db = database_;
  bool inserted = false;
  // One immediate transaction around the look-ups and the insert: two imports describing the same new
  // device cannot both miss and both insert.
  const int64_t id = db.transaction([&]() -> int64_t {
    const sql::Args described{manufacturer, product, deviceType};
    constexpr std::string_view byDescription =
        "SELECT id FROM devices WHERE manufacturer = ? AND product = ? AND device_type = ? LIMIT 1";
    if (manufacturer == "Apple Health") {
      if (auto found = firstId(db, byDescription, described)) return *found;
    } else {
      if (serialNumber && !serialNumber->empty())
        if (auto found = firstId(db, "SELECT id FROM devices WHERE serial_number = ? LIMIT 1", {*serialNumber}))
          return *found;
      if (auto found = firstId(db, byDescription, described)) return *found;
    }
    inserted = true;
    return db.insert("INSERT INTO devices (serial_number, manufacturer, product, device_type) VALUES (?, ?, ?, ?)",
                     {serialNumber.value_or(""), manufacturer, product, deviceType});
  });
  if (inserted) notifyCloudSyncWrite();
  return id;
}

std::string DeviceService::appleHealthDeviceType(const std::string& sourceName) {
  const std::string l = lower(sourceName);
  if (contains(l, "watch")) return "watch";
  if (contains(l, "iphone")) return "phone";
  return "unknown";
}

std::string DeviceService::inferGarminDeviceType(const std::string& name) {
  const std::string l = lower(name);
  if (l.rfind("edge", 0) == 0) return "bike_computer";
  for (const char* k : {"forerunner", "fenix", "instinct", "vivoactive", "vivo", "marq", "desire"})
    if (contains(l, k)) return "watch";
  return "unknown";
}

int64_t DeviceService::getOrCreateAppleHealthDevice(const std::string& sourceDeviceId, const std::string& sourceName) {
  return findOrCreateDevice(appleHealthDeviceType(sourceName), "Apple Health", sourceName, sourceDeviceId);
}

int64_t DeviceService::getOrCreateGarminDeviceFromName(const std::string& name) {
  return findOrCreateDevice(inferGarminDeviceType(name), "Garmin", name);
}

int64_t DeviceService::getOrCreateOuraDevice() { return findOrCreateDevice("ring", "Oura", "Oura Ring"); }

int64_t DeviceService::getOrCreatePolarDevice(const std::string& serialNumber) {
  return findOrCreateDevice("unknown", "Polar", "Unknown Polar Device", serialNumber);
}

}  // namespace kestrun
