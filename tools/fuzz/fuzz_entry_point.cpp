#include "fuzz/fuzz_entry_point.h"

#include <algorithm>
#include <map>

namespace kestrun::fuzz {
namespace {

// Filled by static registrations before main: a function-local table has no initialisation-order trouble.
std::map<std::string, EntryPointInfo, std::less<>>& registry() {
  static std::map<std::string, EntryPointInfo, std::less<>> table;
  return table;
}

}  // namespace

Registration::Registration(const char* name, const char* corpus, EntryPoint run) {
  registry().emplace(name, EntryPointInfo{name, corpus, run});
}

std::vector<EntryPointInfo> entryPoints() {
  std::vector<EntryPointInfo> out;
  for (const auto& [name, info] : registry()) out.push_back(info);
  return out;
}

const EntryPointInfo* findEntryPoint(std::string_view name) {
  const auto it = registry().find(name);
  return it == registry().end() ? nullptr : &it->second;
}

}  // namespace kestrun::fuzz
