#pragma once
// The store of saved filters. Every operation blocks and throws on a store error, so UI callers run it on a
// worker.
#include <string>
#include <vector>

#include "core/features/filter/saved_kestrun_filter.h"

namespace kestrun {

class AbstractKestrunFilterRepository {
 public:
  virtual ~AbstractKestrunFilterRepository() = default;
  // Oldest first.
  virtual std::vector<SavedKestrunFilter> getFilters() = 0;
  // A new saved filter with a new id; saving the same name twice gives two.
  virtual void saveFilter(const std::string& name, const std::vector<KestrunFilter>& filters) = 0;
  // An id that no saved filter has changes nothing.
  virtual void deleteFilter(const std::string& id) = 0;
};

}  // namespace kestrun
