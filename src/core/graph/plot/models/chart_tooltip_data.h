#pragma once
// The content of a chart's tooltip card: a title (as a rule the x at the cursor), one entry per value, tag
// chips and an optional footer. Every chart with a cursor fills one, the session graphs included.
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

enum class ChartTooltipCardStyle { standard, plainText };
KESTRUN_ENUM_NAMES(ChartTooltipCardStyle, "standard", "plainText");

// Line-icon glyphs of the card: by the series' graph type, and the higher / lower marks of the footer.
inline constexpr char32_t kChartGlyphLine = 0xE2A5;
inline constexpr char32_t kChartGlyphBar = 0xE2A3;
inline constexpr char32_t kChartGlyphArea = 0xE4D3;
inline constexpr char32_t kChartGlyphPoint = 0xE48A;
inline constexpr char32_t kChartGlyphStackedBar = 0xE60A;
inline constexpr char32_t kChartGlyphHigher = 0xE191;
inline constexpr char32_t kChartGlyphLower = 0xE190;

struct ChartTooltipEntry {
  std::string label;
  std::string value;
  Argb color = 0;
  std::optional<char32_t> icon{};
  std::optional<std::string> secondValue{};  // a range series' second child
  bool operator==(const ChartTooltipEntry&) const = default;
};

struct ChartTooltipTag {
  std::string name;
  Argb color = 0;
  bool operator==(const ChartTooltipTag&) const = default;
};

struct ChartTooltipFooter {
  std::string text;
  Argb color = 0;
  std::optional<char32_t> icon{};
  bool operator==(const ChartTooltipFooter&) const = default;
};

struct ChartTooltipData {
  std::optional<std::string> title{};
  std::vector<ChartTooltipEntry> entries{};
  std::vector<ChartTooltipTag> tags{};
  ChartTooltipCardStyle cardStyle = ChartTooltipCardStyle::standard;
  std::optional<ChartTooltipFooter> footer{};

  // No title text, entries, tags or footer: no card is shown.
  bool isEmpty() const { return (!title || title->empty()) && entries.empty() && tags.empty() && !footer; }
  bool operator==(const ChartTooltipData&) const = default;
};

}  // namespace kestrun
