#include "core/features/training/components/graph/utils/threshold_line_form.h"

#include <cctype>
#include <charconv>
#include <map>

#include "core/features/training/components/graph/utils/graph_utils.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

ThresholdLineForm::ThresholdLineForm(const std::optional<ThresholdLine>& editing,
                                     const std::vector<std::string>& availableVariables) {
  if (editing) {
    editedId_ = editing->id;
    label_ = editing->label;
    value_ = valueText(editing->value);
    color_ = editing->color;
    variable_ = editing->variable;
    style_ = editing->lineStyle;
  } else {
    variable_ = availableVariables.empty() ? "hr" : availableVariables.front();
  }
}

std::string ThresholdLineForm::filterValueText(std::string_view text) {
  size_t i = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) continue;
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    break;
  }
  return std::string(text.substr(0, i));
}

const std::vector<ThresholdLinePreset>& ThresholdLineForm::presetsFor(std::string_view variable) {
  static const std::map<std::string_view, std::vector<ThresholdLinePreset>> table{
      {"hr",
       {{"LT HR", "Lactate threshold heart rate"},
        {"Max HR", "Maximum heart rate"},
        {"Aerobic HR", "Aerobic threshold"},
        {"Recovery HR", "Recovery zone upper limit"}}},
      {"power", {{"FTP", "Functional threshold power"}, {"MAP", "Maximal aerobic power"}, {"Sweet Spot", "88-94% FTP zone"}}},
      {"pace", {{"Threshold", "Threshold pace"}, {"Goal Pace", "Target race pace"}, {"Easy Pace", "Easy run pace upper limit"}}},
      {"speed", {{"Target Speed", "Target speed"}, {"Max Speed", "Maximum speed"}}},
  };
  static const std::vector<ThresholdLinePreset> none;
  const auto it = table.find(variable);
  return it == table.end() ? none : it->second;
}

std::string ThresholdLineForm::valueText(double value) { return plainText(Json(value)); }

void ThresholdLineForm::setLabel(std::string text) {
  if (text != label_) labelError_.reset();
  label_ = std::move(text);
}

void ThresholdLineForm::setValueText(std::string_view text) {
  auto filtered = filterValueText(text);
  if (filtered != value_) valueError_.reset();
  value_ = std::move(filtered);
}

std::optional<ThresholdLine> ThresholdLineForm::submit(int64_t nowMs) {
  const auto label = trimmed(label_);
  labelError_ = label.empty() ? std::optional<std::string>("Please enter a label") : std::nullopt;
  valueError_ = GraphUtils::validateThresholdValue(value_, variable_);
  if (labelError_ || valueError_) return std::nullopt;
  ThresholdLine line;
  line.id = editedId_ ? *editedId_ : std::to_string(nowMs);
  line.label = label;
  // The filter leaves digits and one point; from_chars ignores the process locale.
  [[maybe_unused]] const auto parsed = std::from_chars(value_.data(), value_.data() + value_.size(), line.value);
  line.color = color_;
  line.variable = variable_;
  line.lineStyle = style_;
  line.isAlertEnabled = false;
  return line;
}

}  // namespace kestrun
