#pragma once
// Security-scoped bookmarks keep a user-chosen folder reachable across launches on a sandboxed desktop.
// This platform has no sandbox: the bookmark text is the canonical absolute path, resolving answers it
// while it exists, and starting or stopping access always succeeds.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrun {

class BookmarkPlatform {
 public:
  virtual ~BookmarkPlatform() = default;
  virtual std::string bookmark(const std::string& path) = 0;     // throws when the path cannot be bookmarked
  virtual std::string resolve(const std::string& bookmark) = 0;  // the path it designates now; throws if none
  virtual bool startAccessing(const std::string& path) = 0;
  virtual bool stopAccessing(const std::string& path) = 0;
};

class PathBookmarkPlatform final : public BookmarkPlatform {
 public:
  std::string bookmark(const std::string& path) override;
  std::string resolve(const std::string& bookmark) override;
  bool startAccessing(const std::string&) override { return true; }
  bool stopAccessing(const std::string&) override { return true; }
};

class MacOSBookmarkService {
 public:
  explicit MacOSBookmarkService(std::shared_ptr<BookmarkPlatform> platform = nullptr);

  // The process-wide service, created on first use over the path platform.
  static MacOSBookmarkService& instance();

  // True when access to `expectedPath` is active (already, or newly started because the bookmark
  // resolves to exactly that path).
  bool activateBookmark(const std::string& bookmark, const std::string& expectedPath);
  // Ends every access this service started.
  void stopAccessingCurrentResource();
  std::optional<std::string> createBookmarkForFile(const std::string& path);

  size_t activeResourceCount() const;

 private:
  std::shared_ptr<BookmarkPlatform> platform_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> activeResources_;  // expected path -> absolute path of the entity
};

}  // namespace kestrun
