#include "core/data/file_storage/file_lock.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace kestrun {
namespace {

std::string lockKey(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(fs::path(path), error), error);
  if (!error) return canonical.string();
  return fs::absolute(fs::path(path)).lexically_normal().string();
}

}  // namespace

std::shared_ptr<std::mutex> fileLockFor(const std::string& path) {
  static std::mutex registryMutex;
  // Entries stay for the process's life: the locked files are a handful of configuration files.
  static std::map<std::string, std::shared_ptr<std::mutex>> locks;
  const std::string key = lockKey(path);
  std::lock_guard guard(registryMutex);
  auto& lock = locks[key];
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

}  // namespace kestrun
