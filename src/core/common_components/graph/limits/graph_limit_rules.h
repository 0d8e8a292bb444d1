#pragma once
// The edits of a series' limit lines as both limit editors make them. Every edit of an existing limit names
// it by id and works on the list as it is when the edit lands, so an edit that waited cannot hit another
// limit after a removal or a reorder; a limit that is gone takes no edit.
#include <optional>
#include <string>
#include <vector>

#include "core/widget_spec/graph_limit.h"

namespace kestrun {

inline constexpr ArgbColor kLimitBlueAccent = 0xFF448AFFu;
inline constexpr LimitType kNewLimitDefaultType = LimitType::lessThan;

// The shortest decimal text that reads back as the same number; whole numbers end in ".0" (5 -> "5.0").
std::string formatLimitValue(double value);
// A decimal number, surrounding blanks allowed; none for anything else (empty, "abc", "1,5", "inf").
std::optional<double> parseLimitValue(const std::string& text);

std::vector<GraphLimit> appendLimit(const std::vector<GraphLimit>& limits, std::string id, double value, ArgbColor color,
                                    LimitType type);
std::vector<GraphLimit> removeLimitAt(const std::vector<GraphLimit>& limits, size_t index);
// Each of these is none when no limit has the id any more.
std::optional<std::vector<GraphLimit>> withLimitValue(const std::vector<GraphLimit>& limits, const std::string& id,
                                                      double value);
std::optional<std::vector<GraphLimit>> withLimitType(const std::vector<GraphLimit>& limits, const std::string& id,
                                                     LimitType type);
std::optional<std::vector<GraphLimit>> withLimitColor(const std::vector<GraphLimit>& limits, const std::string& id,
                                                      ArgbColor color);
// The desktop colour "Save": the current limit with that id gets the colour and moves to the end.
std::optional<std::vector<GraphLimit>> withLimitColorSaved(const std::vector<GraphLimit>& limits, const std::string& id,
                                                           ArgbColor color);

}  // namespace kestrun
