#include "core/data/database/tables/device_tables.h"

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/sql_lists.h"

namespace kestrun {

namespace {
std::string_view columnName(DeviceColumn c) {
  switch (c) {
    case DeviceColumn::serialNumber:
      return "serial_number";
    case DeviceColumn::manufacturer:
      return "manufacturer";
    case DeviceColumn::product:
      return "product";
    case DeviceColumn::deviceType:
      return "device_type";
  }
  return "serial_number";
}

DeviceMatch byMakerProductType(const std::string& manufacturer, const std::string& product,
                               const std::string& deviceType) {
  return DeviceMatch{{{DeviceColumn::manufacturer, manufacturer},
                      {DeviceColumn::product, product},
                      {DeviceColumn::deviceType, deviceType}}};
}

DevicesCompanion newDevice(const std::string& serial, const std::string& manufacturer, const std::string& product,
                           const std::string& deviceType) {
  DevicesCompanion c;
  c.serialNumber = serial;
  c.manufacturer = manufacturer;
  c.product = product;
  c.deviceType = deviceType;
  return c;
}
}  // namespace

FoundDevice findOrCreateDevice(KestrunDatabase& db, const DeviceLookupRule& rule) {
  return db.transaction([&] {
    for (const auto& match : rule.lookups) {
      std::string sql = "SELECT id FROM devices WHERE id <> ?";
      sql::Args args{kPlaceholderDeviceId};
      for (const auto& [column, value] : match.equal) {
        sql += " AND ";
        sql += columnName(column);
        sql += " = ?";
        args.emplace_back(value);
      }
      sql += " LIMIT 1";
      auto rows = db.select(sql, args);
      if (!rows.empty()) return FoundDevice{rows.front().requireInt("id"), false};
    }
    return FoundDevice{db.devices().insert(rule.insertRow), true};
  });
}

DeviceLookupRule sessionWriterDeviceRule(const std::string& manufacturer, const std::string& product,
                                         const std::string& deviceType, const std::optional<std::string>& serial) {
  return DeviceLookupRule{{byMakerProductType(manufacturer, product, deviceType)},
                          newDevice(serial.value_or("unknown"), manufacturer, product, deviceType)};
}

DeviceLookupRule deviceCatalogueRule(const std::string& deviceType, const std::string& manufacturer,
                                     const std::string& product, const std::optional<std::string>& serial) {
  DeviceLookupRule rule;
  if (manufacturer != "Apple Health" && serial && !serial->empty())
    rule.lookups.push_back(DeviceMatch{{{DeviceColumn::serialNumber, *serial}}});
  rule.lookups.push_back(byMakerProductType(manufacturer, product, deviceType));
  rule.insertRow = newDevice(serial.value_or(""), manufacturer, product, deviceType);
  return rule;
}

std::vector<DeviceEntity> listDevices(KestrunDatabase& db) {
  return db.devices().select("WHERE id <> ? ORDER BY id", {kPlaceholderDeviceId});
}

std::vector<DeviceEntity> devicesByIds(KestrunDatabase& db, const std::vector<int64_t>& ids) {
  if (ids.empty()) return {};
  sql::Args args{kPlaceholderDeviceId};
  for (auto id : ids) args.emplace_back(id);
  return db.devices().select("WHERE id <> ? AND id IN " + placeholders(ids.size()) + " ORDER BY id", args);
}

}  // namespace kestrun
