#include "core/local_agent_core/agent/text_tool_call_parser.h"

#include <QString>
#include <optional>

#include "core/common/text.h"

namespace kestrun::agent {
namespace {

constexpr std::string_view kHermesOpen = "<tool_call>";
constexpr std::string_view kHermesClose = "</tool_call>";
constexpr std::string_view kLfm2Open = "<|tool_call_start|>";
constexpr std::string_view kGemmaQuote = "<|\"|>";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isKeyChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isNameChar(char c) { return isKeyChar(c) || c == '.' || c == '-'; }

size_t skipSpace(std::string_view text, size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}
// End of the name starting at `at` (== at when there is none).
size_t scanName(std::string_view text, size_t at, bool (*inName)(char) = isNameChar) {
  if (at >= text.size() || !isNameStart(text[at])) return at;
  size_t end = at + 1;
  while (end < text.size() && inName(text[end])) ++end;
  return end;
}
bool startsAt(std::string_view text, size_t at, std::string_view part) { return text.substr(at, part.size()) == part; }

// The earliest of several closing tags at or after `from`: its position and length.
std::optional<std::pair<size_t, size_t>> firstOf(std::string_view text, size_t from,
                                                 std::initializer_list<std::string_view> tags) {
  std::optional<std::pair<size_t, size_t>> best;
  for (auto tag : tags) {
    const size_t at = text.find(tag, from);
    if (at != std::string_view::npos && (!best || at < best->first)) best = std::pair{at, tag.size()};
  }
  return best;
}

struct Block {
  size_t begin = 0;  // of the opening tag
  size_t end = 0;    // after the closing tag
  std::string_view payload;
  std::string_view name;  // the XML form's function name
};

enum class Tags { hermes, gemma, lfm2 };

// The first block of a tag kind at or after `from`. Without a closing tag after an opening one no later
// block can close either, so the search ends there.
std::optional<Block> findTagged(std::string_view text, size_t from, Tags kind) {
  while (true) {
    if (kind == Tags::hermes) {
      const size_t open = text.find(kHermesOpen, from);
      if (open == std::string_view::npos) return std::nullopt;
      const size_t start = open + kHermesOpen.size();
      const size_t close = text.find(kHermesClose, start);
      if (close == std::string_view::npos) return std::nullopt;
      return Block{open, close + kHermesClose.size(), text.substr(start, close - start), {}};
    }
    if (kind == Tags::lfm2) {
      const size_t open = text.find(kLfm2Open, from);
      if (open == std::string_view::npos) return std::nullopt;
      const size_t start = open + kLfm2Open.size();
      const auto close = firstOf(text, start, {"<|tool_call_end|>", "<|redacted_tool_call_end_kimi|>"});
      if (!close) return std::nullopt;
      return Block{open, close->first + close->second, text.substr(start, close->first - start), {}};
    }
    const size_t open = text.find("<|tool_call", from);
    if (open == std::string_view::npos) return std::nullopt;
    size_t start = open + 11;
    if (startsAt(text, start, ">"))
      start += 1;
    else if (startsAt(text, start, "|>"))
      start += 2;
    else {
      from = open + 1;
      continue;
    }
    const auto close = firstOf(text, start, {"<tool_call|>", "<|tool_call|>"});
    if (!close) return std::nullopt;
    return Block{open, close->first + close->second, text.substr(start, close->first - start), {}};
  }
}

// "<tool_call> <function=NAME>BODY </function> </tool_call>".
std::optional<Block> findXmlFunction(std::string_view text, size_t from) {
  while (true) {
    const size_t open = text.find(kHermesOpen, from);
    if (open == std::string_view::npos) return std::nullopt;
    from = open + 1;
    const size_t function = skipSpace(text, open + kHermesOpen.size());
    if (!startsAt(text, function, "<function=")) continue;
    const size_t nameStart = function + 10;
    const size_t nameEnd = scanName(text, nameStart);
    if (nameEnd == nameStart || !startsAt(text, nameEnd, ">")) continue;
    const size_t body = nameEnd + 1;
    for (size_t close = text.find("</function>", body); close != std::string_view::npos;
         close = text.find("</function>", close + 1)) {
      const size_t tail = skipSpace(text, close + 11);
      if (startsAt(text, tail, kHermesClose))
        return Block{open, tail + kHermesClose.size(), text.substr(body, close - body),
                     text.substr(nameStart, nameEnd - nameStart)};
    }
    return std::nullopt;
  }
}

Json xmlParameters(std::string_view body) {
  Json args = Json::object();
  for (size_t at = body.find("<parameter="); at != std::string_view::npos; at = body.find("<parameter=", at + 1)) {
    const size_t keyStart = at + 11;
    const size_t keyEnd = scanName(body, keyStart);
    if (keyEnd == keyStart || !startsAt(body, keyEnd, ">")) continue;
    const size_t close = body.find("</parameter>", keyEnd + 1);
    if (close == std::string_view::npos) break;
    const std::string value = trimmed(body.substr(keyEnd + 1, close - keyEnd - 1));
    Json decoded = value.empty() ? Json(std::string()) : Json::parse(value, nullptr, false);
    args[std::string(body.substr(keyStart, keyEnd - keyStart))] = decoded.is_discarded() ? Json(value) : decoded;
    at = close;
  }
  return args;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Bare keys after "{" or "," get their quotes: {domain: "sleep"} -> {"domain": "sleep"}.
std::string quoteBareKeys(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    out += c;
    ++at;
    if (c != '{' && c != ',') continue;
    const size_t keyStart = skipSpace(text, at);
    const size_t keyEnd = scanName(text, keyStart, isKeyChar);
    if (keyEnd == keyStart) continue;
    const size_t colon = skipSpace(text, keyEnd);
    if (!startsAt(text, colon, ":")) continue;
    out.append(text.substr(at, keyStart - at));
    out += '"';
    out.append(text.substr(keyStart, keyEnd - keyStart));
    out += '"';
    out.append(text.substr(keyEnd, colon + 1 - keyEnd));
    at = colon + 1;
  }
  return out;
}

class Collector {
 public:
  Collector(const std::set<std::string>& allowed) : allowed_(allowed) {}

  void add(const std::string& name, const Json& arguments) {
    calls_.push_back({"call_text_" + std::to_string(calls_.size()), name, arguments.dump()});
  }
  bool allows(const std::string& name) const { return allowed_.count(name) > 0; }
  std::vector<LLMToolCall> take() { return std::move(calls_); }
  bool empty() const { return calls_.empty(); }

  void parsePayload(std::string_view raw, bool gemma, bool singleToolFallback) {
    const std::string payload = trimmed(replaceAll(std::string(raw), kGemmaQuote, "\""));
    if (gemma && gemmaCall(payload)) return;
    const Json decoded = Json::parse(payload, nullptr, false);
    if (decoded.is_discarded()) return;
    if (decoded.is_array()) {
      for (const auto& item : decoded)
        if (item.is_object()) readMap(item, singleToolFallback);
    } else if (decoded.is_object()) {
      readMap(decoded, singleToolFallback);
    }
  }

 private:
  // "call:NAME{...}" decides the payload: true when it has that form.
  bool gemmaCall(std::string_view payload) {
    if (!startsAt(payload, 0, "call:")) return false;
    const size_t nameEnd = scanName(payload, 5);
    if (nameEnd == 5) return false;
    const size_t object = skipSpace(payload, nameEnd);
    if (!startsAt(payload, object, "{") || payload.back() != '}') return false;
    const std::string name(payload.substr(5, nameEnd - 5));
    if (!allows(name)) return true;
    const Json arguments = Json::parse(quoteBareKeys(payload.substr(object)), nullptr, false);
    if (arguments.is_object()) add(name, arguments);
    return true;
  }

  static std::optional<Json> coerced(const Json* value) {
    if (!value || value->is_null()) return Json::object();
    if (value->is_object()) return *value;
    if (value->is_string()) {
      Json decoded = Json::parse(value->get_ref<const std::string&>(), nullptr, false);
      if (decoded.is_object()) return decoded;
    }
    return std::nullopt;
  }

  // A bare date range written under the tool's key becomes the "dateRange" of the rest.
  static Json merged(Json arguments, const Json& rest) {
    if (arguments.size() == 1 && arguments.contains("type") && !rest.contains("dateRange")) {
      Json out = rest;
      out["dateRange"] = std::move(arguments);
      return out;
    }
    for (auto it = rest.begin(); it != rest.end(); ++it) arguments[it.key()] = it.value();
    return arguments;
  }

  void readMap(const Json& map, bool singleToolFallback) {
    if (const auto name = map.find("name"); name != map.end() && name->is_string()) {
      const std::string& tool = name->get_ref<const std::string&>();
      const auto arguments = map.find("arguments");
      if (!allows(tool)) return;
      if (auto args = coerced(arguments == map.end() ? nullptr : &*arguments)) add(tool, *args);
      return;
    }
    std::vector<std::string> toolKeys;
    for (auto it = map.begin(); it != map.end(); ++it)
      if (allows(it.key())) toolKeys.push_back(it.key());
    if (toolKeys.size() == 1) {
      auto args = coerced(&map.at(toolKeys[0]));
      if (!args) return;
      Json rest = map;
      rest.erase(toolKeys[0]);
      add(toolKeys[0], rest.empty() ? *args : merged(std::move(*args), rest));
      return;
    }
    if (singleToolFallback && allowed_.size() == 1) add(*allowed_.begin(), map);
  }

  const std::set<std::string>& allowed_;
  std::vector<LLMToolCall> calls_;
};

// Text without the blocks of one tag kind.
std::string withoutBlocks(const std::string& text, Tags kind) {
  std::string out;
  size_t from = 0;
  while (auto block = findTagged(text, from, kind)) {
    out.append(text, from, block->begin - from);
    from = block->end;
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string withoutAll(std::string text, std::initializer_list<std::string_view> tags) {
  for (auto tag : tags) text = replaceAll(std::move(text), tag, "");
  return text;
}

}  // namespace

std::vector<LLMToolCall> TextToolCallParser::tryParse(std::string_view text, const std::set<std::string>& allowedNames,
                                                      bool allowBareJson) {
  Collector calls(allowedNames);
  size_t from = 0;
  while (const auto block = findXmlFunction(text, from)) {
    from = block->end;
    const std::string name(block->name);
    if (calls.allows(name)) calls.add(name, xmlParameters(block->payload));
  }
  if (!calls.empty()) return calls.take();

  for (Tags kind : {Tags::hermes, Tags::gemma, Tags::lfm2}) {
    from = 0;
    while (const auto block = findTagged(text, from, kind)) {
      from = block->end;
      if (!trimmed(block->payload).empty()) calls.parsePayload(block->payload, kind == Tags::gemma, false);
    }
  }
  if (!calls.empty() || !allowBareJson) return calls.take();

  std::string bare = trimmed(text);
  if (bare.size() >= 6 && bare.compare(0, 3, "```") == 0 && bare.compare(bare.size() - 3, 3, "```") == 0) {
    std::string_view inner = std::string_view(bare).substr(3, bare.size() - 6);
    if (inner.size() >= 4 && asciiLower(inner.substr(0, 4)) == "json") inner.remove_prefix(4);
    bare = trimmed(inner);
  }
  if (!bare.empty() && ((bare.front() == '{' && bare.back() == '}') || (bare.front() == '[' && bare.back() == ']')))
    calls.parsePayload(bare, false, allowedNames.size() == 1);
  return calls.take();
}

std::string TextToolCallParser::stripToolCallMarkup(std::string_view text) {
  std::string out(text);
  for (Tags kind : {Tags::hermes, Tags::gemma, Tags::lfm2}) out = withoutBlocks(out, kind);
  // An opening (or stray end) tag left over starts an unfinished call: nothing after it is shown.
  size_t cut = std::string::npos;
  for (std::string_view tag : {"<tool_call", "<|tool_call", "<tool_response", "<|tool_response"}) {
    const size_t at = out.find(tag);
    if (at != std::string::npos && at < cut && out.find('>', at) != std::string::npos) cut = at;
  }
  if (cut != std::string::npos) out.resize(cut);
  out = withoutAll(std::move(out), {"<tool_call>", "</tool_call>", "<tool_response>", "</tool_response>",
                                    "<|tool_call_start|>", "<|tool_call_start>", "<|tool_call_end|>", "<|tool_call_end>",
                                    "<|redacted_tool_call_end_kimi|>", "<|redacted_tool_call_end_kimi>",
                                    "<|tool_call|>", "<|tool_call>"});
  return trimmed(out);
}

bool TextToolCallParser::containsToolLikeMarkup(std::string_view text) {
  for (std::string_view mark : {"<tool_call>", "<|tool_call", "\"arguments\"", "\"name\""})
    if (text.find(mark) != std::string_view::npos) return true;
  return false;
}

std::string modelOutputForDiagnostics(std::string_view text) {
  constexpr qsizetype kLimit = 12'000;
  std::string out = trimmed(text);
  if (utf16Length(out) <= static_cast<size_t>(kLimit)) return out;
  const QString whole = QString::fromStdString(out);
  return whole.left(kLimit).toStdString() + "\n[truncated " + std::to_string(whole.size() - kLimit) + " characters]";
}

}  // namespace kestrun::agent
