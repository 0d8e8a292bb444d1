#include "core/data/icloud/icloud_service.h"

#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/platform/method_channel.h"

namespace kestrun {

ICloudService& ICloudService::instance() {
  static ICloudService service;
  return service;
}

bool ICloudService::isICloudAvailable() const {
  try {
    const EncodableValue answer = MethodChannel(kChannelName).invokeMethod("isICloudAvailable");
    if (const bool* value = answer.get<bool>()) return *value;
    throw FormatError("isICloudAvailable answered a non-boolean value");
  } catch (const PlatformError& e) {
    getLogger().error("Error checking iCloud availability: " + e.message.value_or(""), e.what());
    return false;
  }
}

std::optional<std::string> ICloudService::getICloudDocumentsPath() const {
  try {
    const EncodableValue answer = MethodChannel(kChannelName).invokeMethod("getICloudDocumentsPath");
    if (const std::string* text = answer.string()) return *text;
    if (answer.isNull()) return std::nullopt;
    throw FormatError("getICloudDocumentsPath answered a non-string value");
  } catch (const PlatformError& e) {
    getLogger().error("Error getting iCloud path: " + e.message.value_or(""), e.what());
    return std::nullopt;
  }
}

}  // namespace kestrun
