#pragma once
// Whether a goal or limit line is to be reached or stayed below. A stand-in in its own namespace until the
// widget specification's limit type lands on main; the values and their order are the same.
namespace kestrun::ui_pending {

enum class LimitType { moreThan, lessThan };

}  // namespace kestrun::ui_pending
