#pragma once
// The state of the add/edit threshold line dialog without its widgets: the typed texts, the chosen
// variable, colour and style, the two error texts and the submit that turns them into a line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/training/models/threshold_line.h"

namespace kestrun {

struct ThresholdLinePreset {
  std::string_view name;
  std::string_view description;  // not shown
};

inline constexpr std::array<Argb, 8> kThresholdLinePalette{0xFFEF4444u, 0xFFF97316u, 0xFFEAB308u, 0xFF22C55Eu,
                                                           0xFF3B82F6u, 0xFF8B5CF6u, 0xFFEC4899u, 0xFF06B6D4u};

class ThresholdLineForm {
 public:
  // Editing: the line's fields; adding: empty texts, red, dashed, the first variable ("hr" when none).
  ThresholdLineForm(const std::optional<ThresholdLine>& editing, const std::vector<std::string>& availableVariables);

  // The longest leading part of the text that is digits with at most one decimal point.
  static std::string filterValueText(std::string_view text);
  // The quick presets of a variable; empty for variables without any.
  static const std::vector<ThresholdLinePreset>& presetsFor(std::string_view variable);
  // 250 gives "250.0", 4.25 gives "4.25".
  static std::string valueText(double value);

  // Each edit of a field clears that field's error only.
  void setLabel(std::string text);
  void setValueText(std::string_view text);  // kept filtered
  void setVariable(std::string key) { variable_ = std::move(key); }
  void setColor(Argb c) { color_ = c; }
  void setLineStyle(LineStyle s) { style_ = s; }
  void applyPreset(const ThresholdLinePreset& p) { setLabel(std::string(p.name)); }

  // Sets both errors at once; a line only when both are clear. A new line's id is nowMs in decimal.
  std::optional<ThresholdLine> submit(int64_t nowMs);

  bool isEditing() const { return editedId_.has_value(); }
  const std::string& label() const { return label_; }
  const std::string& value() const { return value_; }
  const std::string& variable() const { return variable_; }
  Argb color() const { return color_; }
  LineStyle lineStyle() const { return style_; }
  const std::optional<std::string>& labelError() const { return labelError_; }
  const std::optional<std::string>& valueError() const { return valueError_; }

 private:
  std::optional<std::string> editedId_;
  std::string label_, value_, variable_;
  Argb color_ = kThresholdLinePalette[0];
  LineStyle style_ = LineStyle::dashed;
  std::optional<std::string> labelError_, valueError_;
};

}  // namespace kestrun
