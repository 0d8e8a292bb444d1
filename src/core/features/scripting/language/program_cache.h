#pragma once
// Compiled programs by their whole source text, so repeated runs of one script parse once.
// Bounded and least-recently used; safe to use from several threads.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/features/scripting/language/program.h"

namespace kestrun::script {

class ProgramCache {
 public:
  explicit ProgramCache(size_t capacity = 64) : capacity_(capacity == 0 ? 1 : capacity) {}

  // The cached program of these files and options, compiled on a miss. Compile errors are not cached:
  // a failing text is usually being edited.
  CompileResult compile(const std::vector<ScriptSource>& files, const CompileOptions& options = {});

  size_t size() const;
  void clear();

  // The process-wide cache the script runs use.
  static ProgramCache& shared();

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const Program>>;
  size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace kestrun::script
