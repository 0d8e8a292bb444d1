#include "core/features/devices/device.h"

#include <array>
#include <nlohmann/json.hpp>

#include "core/features/training/model/model_hash.h"
#include "core/features/training/model/model_map_codec.h"
#include "core/kernel/errors.h"

namespace kestrun {

using namespace model_codec;

namespace {

struct RoleEntry {
  SessionDeviceRole role;
  const char* value;
  const char* name;
};
constexpr std::array<RoleEntry, 7> kRoles{{
    {SessionDeviceRole::recording, "recording", "recording"},
    {SessionDeviceRole::powerMeter, "power_meter", "powerMeter"},
    {SessionDeviceRole::hrMonitor, "hr_monitor", "hrMonitor"},
    {SessionDeviceRole::cadenceSensor, "cadence_sensor", "cadenceSensor"},
    {SessionDeviceRole::speedSensor, "speed_sensor", "speedSensor"},
    {SessionDeviceRole::trainer, "trainer", "trainer"},
    {SessionDeviceRole::other, "other", "other"},
}};

Json optionalToJson(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
std::string optionalText(const std::optional<std::string>& v) { return v ? *v : "null"; }

// A key that must be present with a text or null; a missing key means absent too.
std::optional<std::string> textOrNull(const Json& map, const char* key) { return model_codec::optionalText(map, key); }

}  // namespace

std::string sessionDeviceRoleValue(SessionDeviceRole role) { return kRoles[static_cast<size_t>(role)].value; }

SessionDeviceRole sessionDeviceRoleFromString(const std::string& text) {
  for (const auto& e : kRoles)
    if (text == e.value) return e.role;
  return SessionDeviceRole::other;
}

std::string toString(SessionDeviceRole role) {
  return std::string("SessionDeviceRole.") + kRoles[static_cast<size_t>(role)].name;
}

Device Device::copyWith(std::optional<int64_t> newId) const {
  Device d = *this;
  if (newId) d.id = newId;
  return d;
}

Json Device::toMap() const {
  Json m = Json::object();
  m["id"] = id ? Json(*id) : Json(nullptr);
  m["serial_number"] = optionalToJson(serialNumber);
  m["manufacturer"] = manufacturer;
  m["product"] = product;
  m["device_type"] = deviceType;
  return m;
}

std::string Device::toJson() const { return toJsonText(toMap()); }

Device Device::fromMap(const Json& map) {
  requireObject(map, "device");
  Device d;
  d.id = requiredInt(map, "id");
  d.serialNumber = requiredText(map, "serial_number");
  d.manufacturer = requiredText(map, "manufacturer");
  d.product = requiredText(map, "product");
  d.deviceType = requiredText(map, "device_type");
  return d;
}

size_t Device::hashCode() const {
  return FieldHasher().add(id).add(serialNumber).add(manufacturer).add(product).add(deviceType).value();
}

std::string Device::toString() const {
  return "Device(id: " + (id ? std::to_string(*id) : std::string("null")) +
         ", serialNumber: " + optionalText(serialNumber) + ", manufacturer: " + manufacturer +
         ", product: " + product + ", deviceType: " + deviceType + ")";
}

Json SessionDevice::toMap() const {
  Json m = Json::object();
  m["session_id"] = sessionId;
  m["device_id"] = deviceId;
  m["device_role"] = sessionDeviceRoleValue(role);
  m["device"] = device.toMap();
  m["source_device_name"] = optionalToJson(sourceDeviceName);
  m["source_device_serial"] = optionalToJson(sourceDeviceSerial);
  return m;
}

SessionDevice SessionDevice::fromMap(const Json& map) {
  requireObject(map, "session device");
  SessionDevice s;
  s.sessionId = requiredText(map, "session_id");
  s.deviceId = requiredInt(map, "device_id");
  s.role = sessionDeviceRoleFromString(requiredText(map, "device_role"));
  const Json* device = present(map, "device");
  if (!device) throw FormatError("\"device\" must be a map, got nothing");
  s.device = Device::fromMap(*device);
  s.sourceDeviceName = textOrNull(map, "source_device_name");
  s.sourceDeviceSerial = textOrNull(map, "source_device_serial");
  return s;
}

size_t SessionDevice::hashCode() const {
  return FieldHasher()
      .add(sessionId)
      .add(deviceId)
      .add(static_cast<int64_t>(role))
      .add(device.hashCode())
      .add(sourceDeviceName)
      .add(sourceDeviceSerial)
      .value();
}

std::string SessionDevice::toString() const {
  return "SessionDevice(sessionId: " + sessionId + ", deviceId: " + std::to_string(deviceId) +
         ", role: " + kestrun::toString(role) + ", device: " + device.toString() +
         ", sourceDeviceName: " + optionalText(sourceDeviceName) +
         ", sourceDeviceSerial: " + optionalText(sourceDeviceSerial) + ")";
}

}  // namespace kestrun
