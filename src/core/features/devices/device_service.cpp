#include "core/features/devices/device_service.h"

#include <QString>

#include "core/settings/local_first/icloud_config_sync.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/device_tables.h"

namespace kestrun {

namespace {

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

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
  // The store's atomic find-or-create: the look-ups and the insert in one immediate transaction.
  const FoundDevice found =
      kestrun::findOrCreateDevice(database_, deviceCatalogueRule(deviceType, manufacturer, product, serialNumber));
  if (found.created) notifyCloudSyncWrite();
  return found.id;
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
