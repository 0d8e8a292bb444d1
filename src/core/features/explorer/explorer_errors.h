#pragma once
// The text of a caught error for the explorer's log lines.
#include <exception>
#include <string>

#include "core/kernel/error_text.h"

namespace kestrun {

inline std::string errorText(const std::exception& e) { return e.what(); }
inline std::string errorText(const std::exception_ptr& e) { return errorTextForm(e); }

}  // namespace kestrun
