#pragma once
// A clickable question the assistant offers in a reply, with its optional button style.
#include <cstddef>
#include <optional>
#include <string>

#include "core/common/argb_color.h"
#include "core/kernel/json.h"

namespace kestrun {

struct QuestionPromptInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const QuestionPromptInsets&) const = default;
};

struct QuestionPromptStyle {
  std::optional<ArgbColor> backgroundColor;
  std::optional<ArgbColor> textColor;
  std::optional<double> borderRadius;
  std::optional<QuestionPromptInsets> padding;

  // Colours as ARGB integers, "borderRadius" a real, "padding" {"left","top","right","bottom"}; absent
  // fields are left out.
  Json toMap() const;
  // Missing padding sides are 0; a value of another JSON kind throws TypeError.
  static QuestionPromptStyle fromMap(const Json& map);
  bool operator==(const QuestionPromptStyle&) const = default;
  size_t hash() const;
};

struct QuestionPromptWidgetModel {
  std::string text;               // shown on the prompt
  std::optional<std::string> prompt;  // sent as the user's message when chosen
  std::optional<QuestionPromptStyle> style;

  Json toMap() const;  // "text", then "prompt" and "style" when present
  static QuestionPromptWidgetModel fromMap(const Json& map);
  std::string toString() const;
  bool operator==(const QuestionPromptWidgetModel&) const = default;
  size_t hash() const;
};

}  // namespace kestrun
