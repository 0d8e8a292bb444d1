#include "core/features/scripting/language/program_cache.h"

namespace kestrun::script {
namespace {

// Every input of compilation, each part length-prefixed so different splits never collide.
std::string cacheKey(const std::vector<ScriptSource>& files, const CompileOptions& options) {
  std::string key;
  auto add = [&key](const std::string& part) {
    key += std::to_string(part.size());
    key += ':';
    key += part;
  };
  for (const ScriptSource& file : files) {
    add(file.uri);
    add(file.text);
  }
  key += '|';
  for (const auto& [uri, names] : options.libraries) {
    add(uri);
    key += std::to_string(names.size());
    for (const std::string& n : names) add(n);
  }
  return key;
}

}  // namespace

CompileResult ProgramCache::compile(const std::vector<ScriptSource>& files, const CompileOptions& options) {
  std::string key = cacheKey(files, options);
  {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      entries_.splice(entries_.begin(), entries_, it->second);
      return CompileResult::success(it->second->second);
    }
  }
  // Compiled outside the lock: two threads missing on one text both compile, and the first insert wins.
  CompileResult result = compileProgram(files, options);
  if (result.isFailure()) return result;
  std::lock_guard lock(mutex_);
  if (auto it = index_.find(key); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    return CompileResult::success(it->second->second);
  }
  entries_.emplace_front(key, result.value());
  index_[std::move(key)] = entries_.begin();
  while (entries_.size() > capacity_) {
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  return result;
}

size_t ProgramCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void ProgramCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
}

ProgramCache& ProgramCache::shared() {
  static ProgramCache cache;
  return cache;
}

}  // namespace kestrun::script
