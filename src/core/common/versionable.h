#pragma once
// Version stamps of configuration records that are mirrored between folders, and the newest-wins merge
// used when two copies meet. The local copy is always the first argument and wins every tie.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/common/enum_names.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct Versionable {
  std::optional<std::string> fileVersion{};  // only its presence is ever tested
  std::optional<DateTime> updatedAt{};
  std::optional<DateTime> createdAt{};

  // "fileVersion", "updatedAt", "createdAt" (ISO 8601), each only when set.
  Json versionToMap() const;
  // Adds the stamps to the end of a record's map.
  void appendVersionTo(Json& map) const;
  // Throws TypeError when "fileVersion" or a stamp is not text, FormatError for a stamp that is no date-time.
  static Versionable parseVersion(const Json& map);

  bool operator==(const Versionable&) const = default;
};

enum class MissingVersionResolution { preferLocal, preferCloud, preferVersioned, preferCloudWhenBothVersioned };
KESTRUN_ENUM_NAMES(MissingVersionResolution, "preferLocal", "preferCloud", "preferVersioned",
                   "preferCloudWhenBothVersioned");

// Records reach their stamps through versionOf, so lists may hold values or shared pointers.
inline const Versionable& versionOf(const Versionable& v) { return v; }
template <class T>
const Versionable& versionOf(const std::shared_ptr<T>& p) {
  return versionOf(*p);
}

enum class VersionWinner { local, cloud };

// The decision of selectNewestVersionedItem on bare stamps; the secondary timestamps are already read.
VersionWinner decideNewestVersion(const Versionable& local, const Versionable& cloud,
                                  const std::optional<DateTime>& localSecondary,
                                  const std::optional<DateTime>& cloudSecondary,
                                  MissingVersionResolution resolution);

template <class T>
using SecondaryTimestamp = std::function<std::optional<DateTime>(const T&)>;

// Returns one of the two arguments, never a copy.
template <class T>
const T& selectNewestVersionedItem(const T& local, const T& cloud, const SecondaryTimestamp<T>& secondaryTimestamp = {},
                                   MissingVersionResolution resolution = MissingVersionResolution::preferLocal) {
  std::optional<DateTime> localSecondary, cloudSecondary;
  const auto& l = versionOf(local);
  const auto& c = versionOf(cloud);
  // The secondary stamps matter only when the update stamps do not decide.
  if (secondaryTimestamp && !(l.updatedAt && c.updatedAt)) {
    localSecondary = secondaryTimestamp(local);
    cloudSecondary = secondaryTimestamp(cloud);
  }
  return decideNewestVersion(l, c, localSecondary, cloudSecondary, resolution) == VersionWinner::cloud ? cloud : local;
}

// Local order first (each local item merged with the first cloud item of its key), then the cloud-only items
// in cloud order. Later cloud duplicates of a local key are dropped; cloud-only duplicates are all kept.
template <class T, class KeyOf>
std::vector<T> mergeVersionedCollectionsByKey(const std::vector<T>& local, const std::vector<T>& cloud, KeyOf keyOf,
                                              const SecondaryTimestamp<T>& secondaryTimestamp = {},
                                              MissingVersionResolution resolution = MissingVersionResolution::preferLocal) {
  std::unordered_map<std::string, const T*> localByKey;
  for (const auto& item : local) localByKey[std::string(keyOf(item))] = &item;
  std::unordered_map<std::string, const T*> firstCloudByKey;
  for (const auto& item : cloud) firstCloudByKey.try_emplace(std::string(keyOf(item)), &item);

  std::vector<T> result{};
  result.reserve(local.size() + cloud.size());
  for (const auto& item : local) {
    auto it = firstCloudByKey.find(std::string(keyOf(item)));
    if (it == firstCloudByKey.end() || &versionOf(*it->second) == &versionOf(item))
      result.push_back(item);
    else
      result.push_back(selectNewestVersionedItem<T>(item, *it->second, secondaryTimestamp, resolution));
  }
  for (const auto& item : cloud)
    if (!localByKey.contains(std::string(keyOf(item)))) result.push_back(item);
  return result;
}

// Whether the local copy must be written to the cloud: its update stamp (or, lacking both, its creation stamp)
// is strictly later.
bool isLocalVersionNewerThanCloud(const Versionable& local, const Versionable& cloud);
template <class T>
bool isLocalVersionNewerThanCloud(const T& local, const T& cloud) {
  return isLocalVersionNewerThanCloud(versionOf(local), versionOf(cloud));
}

}  // namespace kestrun
