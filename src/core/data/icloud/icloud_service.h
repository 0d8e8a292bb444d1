#pragma once
// The app's only way to iCloud: the host's "com.kestrun/icloud" channel.
#include <optional>
#include <string>

namespace kestrun {

class MethodChannel;

class ICloudService {
 public:
  static constexpr const char* kChannelName = "com.kestrun/icloud";
  static ICloudService& instance();

  // A channel error answers false (logged); a missing handler or a non-boolean answer throws.
  bool isICloudAvailable() const;
  // The Documents folder; a channel error answers nothing (logged); other failures throw.
  std::optional<std::string> getICloudDocumentsPath() const;

 private:
  ICloudService() = default;
};

}  // namespace kestrun
