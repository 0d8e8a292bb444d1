#include "core/settings/bookmark_service.h"

#include <filesystem>
#include <vector>

#include "core/logging/kestrun_logger.h"

namespace fs = std::filesystem;

namespace kestrun {

std::string PathBookmarkPlatform::bookmark(const std::string& path) {
  return fs::canonical(fs::absolute(path)).string();  // throws when the path does not exist
}

std::string PathBookmarkPlatform::resolve(const std::string& bookmark) {
  std::error_code ec;
  if (!fs::exists(bookmark, ec)) throw std::runtime_error("The bookmarked item no longer exists");
  return fs::canonical(bookmark).string();
}

MacOSBookmarkService::MacOSBookmarkService(std::shared_ptr<BookmarkPlatform> platform)
    : platform_(platform ? std::move(platform) : std::make_shared<PathBookmarkPlatform>()) {}

MacOSBookmarkService& MacOSBookmarkService::instance() {
  static MacOSBookmarkService service;
  return service;
}

bool MacOSBookmarkService::activateBookmark(const std::string& bookmark, const std::string& expectedPath) {
  try {
    {
      std::lock_guard lock(mutex_);
      if (activeResources_.count(expectedPath)) return true;
    }
    const std::string resolved = platform_->resolve(bookmark);
    if (resolved != expectedPath) {
      getLogger().error("Resolved bookmark path (" + resolved + ") does not match expected path (" + expectedPath + ")");
      return false;
    }
    const std::string absolute = fs::absolute(resolved).string();
    platform_->startAccessing(absolute);
    std::lock_guard lock(mutex_);
    activeResources_[expectedPath] = absolute;
    return true;
  } catch (const std::exception& e) {
    getLogger().error("Error activating security-scoped bookmark", e.what());
    return false;
  }
}

void MacOSBookmarkService::stopAccessingCurrentResource() {
  std::vector<std::string> entities;
  {
    std::lock_guard lock(mutex_);
    if (activeResources_.empty()) return;
    for (const auto& [expected, absolute] : activeResources_) entities.push_back(absolute);
    activeResources_.clear();
  }
  try {
    for (const auto& path : entities) {
      platform_->stopAccessing(path);
      getLogger().info("Stopped accessing security-scoped resource: " + path);
    }
  } catch (const std::exception& e) {
    getLogger().error("Error stopping access to security-scoped resource", e.what());
  }
}

std::optional<std::string> MacOSBookmarkService::createBookmarkForFile(const std::string& path) {
  try {
    std::string bookmark = platform_->bookmark(path);
    getLogger().info("Created security-scoped bookmark for file: " + path);
    return bookmark;
  } catch (const std::exception& e) {
    getLogger().error("Failed to create security-scoped bookmark for file", e.what());
    return std::nullopt;
  }
}

size_t MacOSBookmarkService::activeResourceCount() const {
  std::lock_guard lock(mutex_);
  return activeResources_.size();
}

}  // namespace kestrun
