#include "core/features/agent/chat/question_prompt.h"

#include <functional>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"

namespace kestrun {
namespace {

std::optional<ArgbColor> colorAt(const Json& map, std::string_view key) {
  const auto v = json_fields::optInt(map, key);
  if (!v) return std::nullopt;
  return static_cast<ArgbColor>(static_cast<uint64_t>(*v) & 0xFFFFFFFFu);
}

size_t hashReal(const std::optional<double>& v) { return v ? std::hash<double>()(*v) : 0x77; }

}  // namespace

Json QuestionPromptStyle::toMap() const {
  Json out = Json::object();
  if (backgroundColor) out["backgroundColor"] = static_cast<int64_t>(*backgroundColor);
  if (textColor) out["textColor"] = static_cast<int64_t>(*textColor);
  if (borderRadius) out["borderRadius"] = *borderRadius;
  if (padding)
    out["padding"] = Json{{"left", padding->left}, {"top", padding->top}, {"right", padding->right},
                          {"bottom", padding->bottom}};
  return out;
}

QuestionPromptStyle QuestionPromptStyle::fromMap(const Json& map) {
  using namespace json_fields;
  QuestionPromptStyle out;
  out.backgroundColor = colorAt(map, "backgroundColor");
  out.textColor = colorAt(map, "textColor");
  out.borderRadius = optNumber(map, "borderRadius");
  if (const Json* p = optObject(map, "padding"))
    out.padding = QuestionPromptInsets{number(*p, "left", 0), number(*p, "top", 0), number(*p, "right", 0),
                                       number(*p, "bottom", 0)};
  return out;
}

size_t QuestionPromptStyle::hash() const {
  size_t h = backgroundColor ? *backgroundColor : 0x11;
  h = hashCombine(h, textColor ? *textColor : 0x12);
  h = hashCombine(h, hashReal(borderRadius));
  if (padding)
    for (double side : {padding->left, padding->top, padding->right, padding->bottom})
      h = hashCombine(h, std::hash<double>()(side));
  return h;
}

Json QuestionPromptWidgetModel::toMap() const {
  Json out = Json::object();
  out["text"] = text;
  if (prompt) out["prompt"] = *prompt;
  if (style) out["style"] = style->toMap();
  return out;
}

QuestionPromptWidgetModel QuestionPromptWidgetModel::fromMap(const Json& map) {
  using namespace json_fields;
  QuestionPromptWidgetModel out;
  out.text = json_fields::text(map, "text");
  out.prompt = optText(map, "prompt");
  // Read only when the key is there: then it must be a map, null included.
  if (map.is_object() && map.contains("style")) {
    const Json& style = map["style"];
    if (!style.is_object()) throwTypeMismatch("style", "a map", style);
    out.style = QuestionPromptStyle::fromMap(style);
  }
  return out;
}

std::string QuestionPromptWidgetModel::toString() const {
  return "QuestionPromptWidgetModel(text: " + text + ", prompt: " + prompt.value_or("null") +
         ", style: " + (style ? style->toMap().dump() : std::string("null")) + ")";
}

size_t QuestionPromptWidgetModel::hash() const {
  size_t h = std::hash<std::string>()(text);
  h = hashCombine(h, std::hash<std::string>()(prompt.value_or("\x01")));
  return hashCombine(h, style ? style->hash() : 0x13);
}

}  // namespace kestrun
