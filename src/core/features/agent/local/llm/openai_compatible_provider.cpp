#include "core/features/agent/local/llm/openai_compatible_provider.h"

#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QUrl>
#include <charconv>

#include <nlohmann/json.hpp>

#include "core/features/agent/local/llm/llm_http_exception.h"
#include "core/http/http_client.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/local_agent_logger.h"

namespace kestrun::agent {

namespace {

std::string trimmedText(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

std::string cut(const std::string& text, size_t limit) {
  return text.size() > limit ? text.substr(0, limit) + "..." : text;
}

// Reads a chat-completions chunk in one pass, keeping only what the stream needs; an "error" value is left
// to the document reader.
class ChunkReader {
 public:
  using number_integer_t = int64_t;
  using number_float_t = double;
  using string_t = std::string;

  struct Call {
    bool isObject = false;
    std::optional<int64_t> index;
    bool indexNotInteger = false;
    std::optional<std::string> id, name, arguments;
  };
  bool rootIsObject = false;
  bool hasError = false;
  bool hasUsage = false;
  bool deltaSeen = false;
  bool callsSeen = false;
  std::optional<std::string> finishReason;
  std::string content, reasoning, deltaKeys;
  std::vector<Call> calls;

  bool null() { return scalar(Kind::null); }
  bool boolean(bool) { return scalar(Kind::other); }
  bool number_integer(number_integer_t v) { return integer(v); }
  bool number_float(number_float_t) { return scalar(Kind::number); }
  bool string(string_t& value) {
    const Slot slot = childSlot();
    after();
    if (slot == Slot::finishReason) finishReason = value;
    else if (slot == Slot::content) content = std::move(value);
    else if (slot == Slot::reasoning) reasoning = std::move(value);
    else if (slot == Slot::callId) calls.back().id = std::move(value);
    else if (slot == Slot::callName) calls.back().name = std::move(value);
    else if (slot == Slot::callArguments) calls.back().arguments = std::move(value);
    else if (slot == Slot::error) hasError = true;
    else if (slot == Slot::usage) hasUsage = true;
    else if (slot == Slot::callIndex) calls.back().indexNotInteger = true;
    return true;
  }
  bool start_object(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(true); }
  bool end_array() { return close(); }
  bool key(string_t& name) {
    Frame& frame = frames_.back();
    frame.key = Slot::other;
    switch (frame.slot) {
      case Slot::root:
        if (name == "error") frame.key = Slot::error;
        else if (name == "usage") frame.key = Slot::usage;
        else if (name == "choices") frame.key = Slot::choices;
        break;
      case Slot::choice:
        if (name == "finish_reason") frame.key = Slot::finishReason;
        else if (name == "delta") frame.key = Slot::delta;
        break;
      case Slot::delta:
        deltaKeys += (deltaKeys.empty() ? "" : ",") + name;
        if (name == "content") frame.key = Slot::content;
        else if (name == "reasoning_content") frame.key = Slot::reasoning;
        else if (name == "tool_calls") frame.key = Slot::toolCalls;
        break;
      case Slot::call:
        if (name == "index") frame.key = Slot::callIndex;
        else if (name == "id") frame.key = Slot::callId;
        else if (name == "function") frame.key = Slot::function;
        break;
      case Slot::function:
        if (name == "name") frame.key = Slot::callName;
        else if (name == "arguments") frame.key = Slot::callArguments;
        break;
      default:
        break;
    }
    return true;
  }

 private:
  enum class Slot { other, root, error, usage, choices, choice, finishReason, delta, content, reasoning, toolCalls,
                    call, callIndex, callId, function, callName, callArguments };
  enum class Kind { null, number, other };
  struct Frame {
    Slot slot;
    bool isArray;
    Slot key = Slot::other;  // objects: the slot of the value after the current key
    size_t count = 0;        // arrays: values seen
  };

  // Where the value that starts now sits.
  Slot childSlot() const {
    if (frames_.empty()) return Slot::root;
    const Frame& frame = frames_.back();
    if (!frame.isArray) return frame.key;
    if (frame.slot == Slot::choices) return frame.count == 0 ? Slot::choice : Slot::other;
    if (frame.slot == Slot::toolCalls) return Slot::call;
    return Slot::other;
  }
  // A value has been read in the current frame.
  void after() {
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().count;
  }
  bool scalar(Kind kind) {
    const Slot slot = childSlot();
    after();
    if (slot == Slot::error && kind != Kind::null) hasError = true;
    if (slot == Slot::usage && kind != Kind::null) hasUsage = true;
    if (slot == Slot::callIndex && kind != Kind::null) calls.back().indexNotInteger = true;
    if (slot == Slot::call) calls.push_back({});  // an entry that is no object: fails the call
    return true;
  }
  bool integer(int64_t value) {
    const Slot slot = childSlot();
    if (slot == Slot::callIndex) {
      after();
      calls.back().index = value;
      return true;
    }
    return scalar(Kind::number);
  }
  bool open(bool isArray) {
    Slot slot = childSlot();
    after();
    if (slot == Slot::error) hasError = true;
    if (slot == Slot::usage) hasUsage = true;
    if (slot == Slot::root) rootIsObject = !isArray;
    // A container where a scalar or the other kind of container belongs carries nothing of ours.
    const bool wantsArray = slot == Slot::choices || slot == Slot::toolCalls;
    const bool wantsObject = slot == Slot::root || slot == Slot::choice || slot == Slot::delta || slot == Slot::call ||
                             slot == Slot::function;
    if (slot == Slot::call) calls.push_back({!isArray, {}, false, {}, {}, {}});
    if (slot == Slot::callIndex) calls.back().indexNotInteger = true;
    if ((isArray && !wantsArray) || (!isArray && !wantsObject)) slot = Slot::other;
    if (slot == Slot::delta) deltaSeen = true;
    if (slot == Slot::toolCalls) callsSeen = true;
    frames_.push_back({slot, isArray});
    return true;
  }
  bool close() {
    frames_.pop_back();
    return true;
  }

  std::vector<Frame> frames_;
};


// A strict JSON reader that hands each value to a ChunkReader as it goes; false for text that is not JSON.
// The text is known to be valid UTF-8 already.
class JsonScanner {
 public:
  JsonScanner(std::string_view text, ChunkReader& sink) : p_(text.data()), end_(text.data() + text.size()), sink_(sink) {}

  bool run() {
    skipSpace();
    if (!value(0)) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }
  bool value(int depth) {
    if (p_ == end_ || depth > 512) return false;
    switch (*p_) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"':
        text_.clear();
        return string(text_) && sink_.string(text_);
      case 't': return literal("true") && sink_.boolean(true);
      case 'f': return literal("false") && sink_.boolean(false);
      case 'n': return literal("null") && sink_.null();
      default: return number();
    }
  }
  bool object(int depth) {
    ++p_;
    sink_.start_object(0);
    skipSpace();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return sink_.end_object();
    }
    while (true) {
      skipSpace();
      if (p_ == end_ || *p_ != '"') return false;
      key_.clear();
      if (!string(key_)) return false;
      sink_.key(key_);
      skipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skipSpace();
      if (!value(depth + 1)) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      return sink_.end_object();
    }
  }
  bool array(int depth) {
    ++p_;
    sink_.start_array(0);
    skipSpace();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return sink_.end_array();
    }
    while (true) {
      skipSpace();
      if (!value(depth + 1)) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return sink_.end_array();
    }
  }
  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool unit(uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex(p_[i]);
      if (digit < 0) return false;
      out = (out << 4) | static_cast<uint32_t>(digit);
    }
    p_ += 4;
    return true;
  }
  static void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  bool escape(std::string& out) {
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    uint32_t code = 0;
    if (!unit(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
  }
  bool string(std::string& out) {
    ++p_;
    const char* start = p_;
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(start, p_);
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        out.append(start, p_);
        ++p_;
        if (!escape(out)) return false;
        start = p_;
        continue;
      }
      ++p_;
    }
    return false;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  bool number() {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (digit(*p_)) {
      while (p_ < end_ && digit(*p_)) ++p_;
    } else {
      return false;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (integral) {
      int64_t value = 0;
      auto [at, error] = std::from_chars(start, p_, value);
      if (error == std::errc() && at == p_) return sink_.number_integer(value);
    }
    return sink_.number_float(0.0);  // only the kind matters here
  }

  const char* p_;
  const char* end_;
  ChunkReader& sink_;
  std::string key_;
  std::string text_;
};

}  // namespace

std::string OpenAICompatibleConfig::normalizedBaseUrl() const {
  std::string base = trimmedText(baseUrl);
  if (!base.empty() && base.back() == '/') base.pop_back();
  const QString path = QUrl(QString::fromStdString(base)).path();
  if (path.isEmpty() || path == QLatin1String("/")) base += "/v1";
  return base;
}

void ToolCallBuffers::start(int index, std::string id, std::string name) {
  if (ToolCallBuffer* existing = find(index)) {
    *existing = {index, std::move(id), std::move(name), {}};
    return;
  }
  buffers_.push_back({index, std::move(id), std::move(name), {}});
}

ToolCallBuffer* ToolCallBuffers::find(int index) {
  for (auto& buffer : buffers_)
    if (buffer.index == index) return &buffer;
  return nullptr;
}

std::optional<LLMUsage> parseOpenAiUsage(const Json& usage) {
  if (!usage.is_object()) return std::nullopt;
  LLMUsage out;
  for (auto [key, field] : {std::pair{"prompt_tokens", &LLMUsage::promptTokens},
                            std::pair{"completion_tokens", &LLMUsage::completionTokens},
                            std::pair{"total_tokens", &LLMUsage::totalTokens}}) {
    auto it = usage.find(key);
    if (it == usage.end() || it->is_null()) continue;
    if (!it->is_number_integer()) return std::nullopt;
    out.*field = it->get<int64_t>();
  }
  return out;
}

std::string describeProviderError(const std::string& model, const Json& error) {
  std::string text;
  if (error.is_string()) {
    text = error.get<std::string>();
  } else if (error.is_object()) {
    for (const char* key : {"message", "detail", "error", "type"}) {
      auto it = error.find(key);
      if (it == error.end() || it->is_null()) continue;
      text = it->is_string() ? it->get<std::string>() : it->dump();
      break;
    }
  }
  if (trimmedText(text).empty()) text = error.dump();
  return "Model provider error (" + model + "): " + trimmedText(text);
}

bool isOpenAiReasoningModel(const std::string& model) {
  const QString lower = QString::fromStdString(model).toLower();
  for (const char* prefix : {"gpt-5", "o1", "o3", "o4"})
    if (lower.startsWith(QLatin1String(prefix))) return true;
  return false;
}

// ---- stream parsing ----

OpenAISseParser::OpenAISseParser(std::string model, Emit onEvent) : model_(std::move(model)), emit_(std::move(onEvent)) {}

bool OpenAISseParser::feed(std::string_view piece) {
  if (ended_) return true;
  for (const std::string& text : reader_.feed(piece)) {
    line(text);
    if (ended_) break;
  }
  return ended_;
}

void OpenAISseParser::finish() {
  if (ended_) return;
  for (const std::string& text : reader_.finish()) {
    line(text);
    if (ended_) return;
  }
  end(false);
}

void OpenAISseParser::line(const std::string& text) {
  if (text == "data: [DONE]") return end(true);
  if (text.rfind("data: ", 0) == 0) chunk(text.substr(6));
  // event lines and "data:" without the space carry nothing here
}

void OpenAISseParser::chunk(const std::string& raw) {
  // Read in one pass without building a document: this runs for every delta of every answer.
  ChunkReader reader;
  const bool parsed = JsonScanner(raw, reader).run();
  if (!parsed || !reader.rootIsObject) {
    getLogger().w("[OpenAI SSE] failed to parse chunk: " + std::string(parsed ? "not a JSON object" : "not JSON") +
                  "; raw=" + cut(raw, 200));
    return;
  }
  if (reader.hasError) {
    const Json data = Json::parse(raw);
    const std::string message = describeProviderError(model_, data["error"]);
    getLogger().w("[OpenAI SSE] provider returned error chunk: " + message);
    ended_ = true;
    emit_(LLMErrorEvent{std::make_exception_ptr(StateError(message))});
    return;
  }
  ++dataChunks_;
  if (reader.hasUsage) usageChunk_ = raw;
  if (reader.finishReason) lastFinishReason_ = *reader.finishReason;
  if (!reader.deltaSeen) return;

  if (!reader.content.empty()) {
    ++contentDeltas_;
    emit_(LLMTextDeltaEvent{reader.content});
  }
  if (!reader.reasoning.empty()) emit_(LLMThinkingDeltaEvent{reader.reasoning});
  const bool hasCalls = reader.callsSeen && !reader.calls.empty();
  if (hasCalls) {
    ++toolCallDeltas_;
    for (auto& call : reader.calls) {
      if (!call.isObject || !call.index || call.indexNotInteger)
        throw FormatError("A streamed tool call has no integer \"index\"");
      const int i = static_cast<int>(*call.index);
      if (call.id && call.name) {
        buffers_.start(i, *call.id, *call.name);
        emit_(LLMToolCallStartEvent{*call.id, *call.name, i});
      }
      if (call.arguments) {
        if (ToolCallBuffer* buffer = buffers_.find(i)) {
          buffer->arguments += *call.arguments;
          emit_(LLMToolCallDeltaEvent{i, std::move(*call.arguments)});
        }
      }
    }
  }
  if (reader.content.empty() && reader.reasoning.empty() && !hasCalls && ++emptyDeltas_ <= 5)
    getLogger().d("[OpenAI SSE] empty delta #" + std::to_string(emptyDeltas_) + ": finishReason=" + lastFinishReason_ +
                  ", deltaKeys=" + reader.deltaKeys + ", raw=" + cut(raw, 400));
}

void OpenAISseParser::end(bool sawDone) {
  ended_ = true;
  getLogger().d(std::string(sawDone ? "[OpenAI SSE] stream done: dataChunks=" : "[OpenAI SSE] stream ended (no [DONE]): dataChunks=") +
                std::to_string(dataChunks_) + ", contentDeltas=" + std::to_string(contentDeltas_) +
                ", toolCallDeltas=" + std::to_string(toolCallDeltas_) + ", emptyDeltas=" + std::to_string(emptyDeltas_) +
                ", lastFinishReason=" + lastFinishReason_);
  for (size_t i = 0; i < buffers_.size(); ++i) emit_(LLMToolCallEndEvent{});
  std::optional<LLMUsage> usage;
  if (sawDone && usageChunk_) usage = parseOpenAiUsage(Json::parse(*usageChunk_, nullptr, false).value("usage", Json()));
  emit_(LLMDoneEvent{usage});
}

// ---- provider ----

OpenAICompatibleProvider::OpenAICompatibleProvider(OpenAICompatibleConfig config, std::shared_ptr<http::HttpClient> client)
    : config_(std::move(config)), client_(std::move(client)) {
  if (!client_) {
    http::HttpClientOptions options;
    options.baseUrl = config_.normalizedBaseUrl();
    options.connectTimeout = config_.timeout;
    options.receiveTimeout = config_.timeout;
    client_ = std::make_shared<http::HttpClient>(std::move(options));
    ownClient_ = true;
  }
}

OpenAICompatibleProvider::~OpenAICompatibleProvider() = default;

std::string OpenAICompatibleProvider::providerId() const { return "openai_compatible_" + config_.baseUrl; }

Json OpenAICompatibleProvider::requestBody(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                           const std::optional<std::vector<LLMToolDefinition>>& tools) const {
  const bool reasoning = isOpenAiReasoningModel(config_.model);
  Json body = Json::object();
  body["model"] = config_.model;
  Json wire = Json::array();
  for (const auto& message : messages) wire.push_back(toOpenAI(message));
  body["messages"] = std::move(wire);
  body["stream"] = true;
  if (options.temperature && !reasoning) body["temperature"] = *options.temperature;
  if (options.maxTokens) body[reasoning ? "max_completion_tokens" : "max_tokens"] = *options.maxTokens;
  const bool hasTools = tools && !tools->empty();
  if (hasTools) {
    Json list = Json::array();
    for (const auto& tool : *tools) {
      Json function = Json::object();
      function["name"] = tool.name;
      function["description"] = tool.description;
      function["parameters"] = tool.parameters;
      Json entry = Json::object();
      entry["type"] = "function";
      entry["function"] = std::move(function);
      list.push_back(std::move(entry));
    }
    body["tools"] = std::move(list);
    body["tool_choice"] = *openAiToolChoiceWire(true, options.toolChoice);
  }
  return body;
}

std::shared_ptr<LLMStream> OpenAICompatibleProvider::chatCompletion(
    const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
    const std::optional<std::vector<LLMToolDefinition>>& tools) {
  if (!client_) return LLMStream::failing(std::make_exception_ptr(StateError("The model provider was disposed")));
  auto stream = LLMStream::create();
  auto token = std::make_shared<http::CancelToken>();
  inFlight_ = token;

  http::HttpRequest request;
  request.method = "POST";
  request.path = "/chat/completions";
  request.jsonBody = requestBody(messages, options, tools);
  request.cancelToken = token;
  if (ownClient_) {
    http::setHeader(request.headers, "Content-Type", "application/json");
    if (config_.apiKey && !config_.apiKey->empty())
      http::setHeader(request.headers, "Authorization", "Bearer " + *config_.apiKey);
  }
  if (options.xKestrunResponseId) http::setHeader(request.headers, "X-Kestrun-Response-Id", *options.xKestrunResponseId);
  getLogger().d("[OpenAI SSE] request: model=" + config_.model + ", messages=" + std::to_string(messages.size()) +
                ", tools=" + std::to_string(tools ? tools->size() : 0) +
                ", toolChoice=" + openAiToolChoiceWire(tools && !tools->empty(), options.toolChoice).value_or("-") +
                ", maxTokens=" + (options.maxTokens ? std::to_string(*options.maxTokens) : std::string("null")));

  struct State {
    std::weak_ptr<LLMStream> stream;
    std::unique_ptr<OpenAISseParser> parser;
    bool done = false;
    bool started = false;
  };
  auto state = std::make_shared<State>();
  state->stream = stream;
  state->parser = std::make_unique<OpenAISseParser>(config_.model, [weak = std::weak_ptr<LLMStream>(stream)](LLMStreamEvent event) {
    if (auto s = weak.lock()) s->emitEvent(event);
  });
  // Ends the call once: the stream closes and the rest of the answer is abandoned.
  auto settle = [state, token](std::exception_ptr error) {
    state->done = true;
    if (auto s = state->stream.lock()) {
      if (error) s->emitEvent(LLMErrorEvent{error});
      s->close();
    }
    token->cancel("The answer has ended");
  };
  request.onData = onStreamThread(stream, [state, settle](QByteArray piece) {
    if (state->done) return;
    state->started = true;
    try {
      if (state->parser->feed(std::string_view(piece.constData(), static_cast<size_t>(piece.size())))) settle(nullptr);
    } catch (...) {
      settle(std::current_exception());
    }
  });
  const std::string url = client_->resolveUri(request);
  client_->send(std::move(request), [state, settle, url](http::Outcome outcome) {
    if (state->done) return;
    if (std::holds_alternative<http::HttpResponse>(outcome)) {
      try {
        state->parser->finish();
        settle(nullptr);
      } catch (...) {
        settle(std::current_exception());
      }
      return;
    }
    const auto& failure = std::get<http::HttpError>(outcome);
    LLMHttpException error = LLMHttpException::fromHttpFailure(failure);
    getLogger().e("OpenAI-compatible streaming request failed: request=" + url + ", " + error.toString() +
                  ", type=" + std::to_string(static_cast<int>(failure.kind)) + ", message=" + failure.message);
    settle(std::make_exception_ptr(std::move(error)));
  });
  return stream;
}

QFuture<LLMMessage> OpenAICompatibleProvider::complete(const std::vector<LLMMessage>& messages,
                                                       const LLMCompletionOptions& options,
                                                       const std::optional<std::vector<LLMToolDefinition>>& tools) {
  return collectCompletion(chatCompletion(messages, options, tools));
}

void OpenAICompatibleProvider::cancel() {
  if (!inFlight_) return;
  inFlight_->cancel("Cancelled by user");
  inFlight_.reset();
}

void OpenAICompatibleProvider::dispose() {
  client_.reset();  // calls already running keep their own reference and may finish
}

std::function<void(QByteArray)> onStreamThread(const std::shared_ptr<LLMStream>& stream,
                                               std::function<void(QByteArray)> onPiece) {
  return [target = QPointer<LLMStream>(stream.get()), onPiece = std::move(onPiece)](QByteArray piece) {
    if (!target) return;
    if (QThread::currentThread() == target->thread()) return onPiece(std::move(piece));
    QMetaObject::invokeMethod(target.data(), [onPiece, piece = std::move(piece)] { onPiece(piece); }, Qt::QueuedConnection);
  };
}

QFuture<LLMMessage> collectCompletion(std::shared_ptr<LLMStream> stream) {
  struct Collected {
    QPromise<LLMMessage> promise;
    std::shared_ptr<LLMStream> stream;  // kept until it closes
    std::string text;
    ToolCallBuffers calls;
    std::optional<LLMUsage> usage;
    std::exception_ptr error;
  };
  auto collected = std::make_shared<Collected>();
  collected->stream = stream;
  collected->promise.start();
  QFuture<LLMMessage> future = collected->promise.future();
  LLMStream* s = stream.get();
  QObject::connect(s, &LLMStream::eventReceived, s, [c = collected.get()](const LLMStreamEvent& event) {
    if (auto* text = std::get_if<LLMTextDeltaEvent>(&event)) {
      c->text += text->text;
    } else if (auto* start = std::get_if<LLMToolCallStartEvent>(&event)) {
      ToolCallBuffer* buffer = c->calls.find(start->index);
      if (!buffer) {
        c->calls.start(start->index, start->id, start->name);
      } else {
        buffer->id = start->id;
        buffer->name = start->name;
      }
    } else if (auto* delta = std::get_if<LLMToolCallDeltaEvent>(&event)) {
      if (!c->calls.find(delta->index)) c->calls.start(delta->index, {}, {});
      c->calls.find(delta->index)->arguments += delta->argumentsDelta;
    } else if (auto* error = std::get_if<LLMErrorEvent>(&event)) {
      if (!c->error) c->error = error->error;
    } else if (auto* done = std::get_if<LLMDoneEvent>(&event)) {
      c->usage = done->usage;
    }
  });
  QObject::connect(s, &LLMStream::closed, s, [collected] {
    if (collected->error) {
      collected->promise.setException(collected->error);
    } else {
      std::vector<LLMToolCall> calls;
      for (const auto& buffer : collected->calls.inOrder())
        if (!buffer.name.empty()) calls.push_back({buffer.id, buffer.name, buffer.arguments});
      LLMMessage message = LLMMessage::assistant(
          collected->text.empty() ? std::nullopt : std::optional<std::string>(collected->text),
          calls.empty() ? std::nullopt : std::optional<std::vector<LLMToolCall>>(std::move(calls)));
      message.usage = collected->usage;
      collected->promise.addResult(std::move(message));
    }
    collected->promise.finish();
    QObject::disconnect(collected->stream.get(), nullptr, nullptr, nullptr);
    collected->stream.reset();
  });
  return future;
}

}  // namespace kestrun::agent
