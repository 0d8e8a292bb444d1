#pragma once
// Sport tests used by the analytics until the shared sport classifier lands in core/common.
#include <string_view>

namespace kestrun::analytics {

bool isCyclingSport(std::string_view type);
bool isRunningSport(std::string_view type);

}  // namespace kestrun::analytics
