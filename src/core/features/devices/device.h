#pragma once
// A recording device (watch, bike computer, ring, phone, sensor) and, once stored, its `devices` row id.
#include <cstdint>
#include <optional>
#include <string>

#include "core/kernel/json.h"

namespace kestrun {

struct Device {
  std::optional<int64_t> id;
  std::optional<std::string> serialNumber;
  std::optional<std::string> manufacturerId;  // carried from a stored row only
  std::string manufacturer;
  std::string product;
  std::string deviceType;

  Device copyWith(std::optional<int64_t> newId = std::nullopt) const;

  Json toMap() const;
  std::string toJson() const;
  static Device fromMap(const Json& map);  // throws FormatError

  // manufacturerId takes no part.
  bool operator==(const Device& o) const {
    return id == o.id && serialNumber == o.serialNumber && manufacturer == o.manufacturer && product == o.product &&
           deviceType == o.deviceType;
  }
  size_t hashCode() const;
  std::string toString() const;
};

enum class SessionDeviceRole { recording, powerMeter, hrMonitor, cadenceSensor, speedSensor, trainer, other };

// Stored text of a role ("power_meter"); fromString gives `other` for an unknown text (case counts).
std::string sessionDeviceRoleValue(SessionDeviceRole role);
SessionDeviceRole sessionDeviceRoleFromString(const std::string& text);
// "SessionDeviceRole.powerMeter".
std::string toString(SessionDeviceRole role);

// The link of one training session to one stored device, with the device's role in it.
struct SessionDevice {
  std::string sessionId;
  int64_t deviceId = 0;
  SessionDeviceRole role = SessionDeviceRole::other;
  Device device;
  std::optional<std::string> sourceDeviceName;
  std::optional<std::string> sourceDeviceSerial;

  Json toMap() const;
  static SessionDevice fromMap(const Json& map);  // throws FormatError

  bool operator==(const SessionDevice& o) const {
    return sessionId == o.sessionId && deviceId == o.deviceId && role == o.role && device == o.device &&
           sourceDeviceName == o.sourceDeviceName && sourceDeviceSerial == o.sourceDeviceSerial;
  }
  size_t hashCode() const;
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::Device> {
  size_t operator()(const kestrun::Device& d) const noexcept { return d.hashCode(); }
};
template <>
struct std::hash<kestrun::SessionDevice> {
  size_t operator()(const kestrun::SessionDevice& d) const noexcept { return d.hashCode(); }
};
