#include "core/features/agent/local/llm/openai_compatible_provider.h"

#include <QPromise>
#include <QUrl>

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

std::string nonEmptyText(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> optionalText(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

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
  Json data = Json::parse(raw, nullptr, false);
  if (data.is_discarded() || !data.is_object()) {
    getLogger().w("[OpenAI SSE] failed to parse chunk: " +
                  std::string(data.is_discarded() ? "not JSON" : "not a JSON object") + "; raw=" + cut(raw, 200));
    return;
  }
  if (auto error = data.find("error"); error != data.end() && !error->is_null()) {
    const std::string message = describeProviderError(model_, *error);
    getLogger().w("[OpenAI SSE] provider returned error chunk: " + message);
    ended_ = true;
    emit_(LLMErrorEvent{std::make_exception_ptr(StateError(message))});
    return;
  }
  ++dataChunks_;
  if (auto usage = data.find("usage"); usage != data.end() && !usage->is_null()) usageChunk_ = raw;
  auto choices = data.find("choices");
  if (choices == data.end() || !choices->is_array() || choices->empty()) return;
  const Json& choice = (*choices)[0];
  if (!choice.is_object()) return;
  if (auto finish = optionalText(choice, "finish_reason")) lastFinishReason_ = *finish;
  auto deltaIt = choice.find("delta");
  if (deltaIt == choice.end() || !deltaIt->is_object()) return;
  const Json& delta = *deltaIt;

  const std::string content = nonEmptyText(delta, "content");
  const std::string reasoning = nonEmptyText(delta, "reasoning_content");
  if (!content.empty()) {
    ++contentDeltas_;
    emit_(LLMTextDeltaEvent{content});
  }
  if (!reasoning.empty()) emit_(LLMThinkingDeltaEvent{reasoning});
  auto calls = delta.find("tool_calls");
  const bool hasCalls = calls != delta.end() && calls->is_array() && !calls->empty();
  if (hasCalls) {
    ++toolCallDeltas_;
    for (const Json& entry : *calls) {
      auto index = entry.is_object() ? entry.find("index") : entry.end();
      if (!entry.is_object() || index == entry.end() || !index->is_number_integer())
        throw FormatError("A streamed tool call has no integer \"index\"");
      const int i = index->get<int>();
      const Json function = entry.value("function", Json());
      const auto id = optionalText(entry, "id");
      const auto name = optionalText(function, "name");
      const auto arguments = optionalText(function, "arguments");
      if (id && name) {
        buffers_.start(i, *id, *name);
        emit_(LLMToolCallStartEvent{*id, *name, i});
      }
      if (arguments) {
        if (ToolCallBuffer* buffer = buffers_.find(i)) {
          buffer->arguments += *arguments;
          emit_(LLMToolCallDeltaEvent{i, *arguments});
        }
      }
    }
  }
  if (content.empty() && reasoning.empty() && !hasCalls) {
    if (++emptyDeltas_ <= 5) {
      std::string keys;
      for (auto it = delta.begin(); it != delta.end(); ++it) keys += (keys.empty() ? "" : ",") + it.key();
      getLogger().d("[OpenAI SSE] empty delta #" + std::to_string(emptyDeltas_) + ": finishReason=" +
                    lastFinishReason_ + ", deltaKeys=" + keys + ", raw=" + cut(raw, 400));
    }
  }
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
  request.onData = [state, settle](QByteArray piece) {
    if (state->done) return;
    state->started = true;
    try {
      if (state->parser->feed(std::string_view(piece.constData(), static_cast<size_t>(piece.size())))) settle(nullptr);
    } catch (...) {
      settle(std::current_exception());
    }
  };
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
