#include "core/features/agent/local/llm/anthropic_provider.h"

#include <QDebug>
#include <QPromise>

#include "core/http/http_client.h"
#include "core/http/http_exception.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/local_agent_logger.h"

namespace kestrun::agent {

namespace {

const Json* anthropicField(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string anthropicText(const Json& object, const char* key) {
  const Json* value = anthropicField(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

int anthropicIndex(const Json& object, int fallback) {
  const Json* value = anthropicField(object, "index");
  return value && value->is_number_integer() ? value->get<int>() : fallback;
}

std::optional<int64_t> anthropicInteger(const Json& object, const char* key) {
  const Json* value = anthropicField(object, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  return value->get<int64_t>();
}

const char* anthropicToolChoice(LLMToolChoice choice) {
  switch (choice) {
    case LLMToolChoice::required: return "any";
    case LLMToolChoice::none: return "none";
    case LLMToolChoice::automatic: break;
  }
  return "auto";
}

}  // namespace

std::optional<LLMUsage> parseAnthropicUsage(const Json& usage) {
  if (!usage.is_object()) return std::nullopt;
  LLMUsage out;
  out.promptTokens = anthropicInteger(usage, "input_tokens");
  out.completionTokens = anthropicInteger(usage, "output_tokens");
  if (out.promptTokens && out.completionTokens) out.totalTokens = *out.promptTokens + *out.completionTokens;
  return out;
}

// ---- stream parsing ----

AnthropicSseParser::AnthropicSseParser(std::string model, Emit onEvent)
    : model_(std::move(model)), emit_(std::move(onEvent)) {}

bool AnthropicSseParser::feed(std::string_view piece) {
  if (ended_) return true;
  for (const std::string& text : reader_.feed(piece)) {
    line(text);
    if (ended_) break;
  }
  return ended_;
}

void AnthropicSseParser::finish() {
  if (ended_) return;
  for (const std::string& text : reader_.finish()) {
    line(text);
    if (ended_) return;
  }
  end();
}

void AnthropicSseParser::line(const std::string& text) {
  if (text.rfind("event: ", 0) == 0) {
    const auto begin = text.find_first_not_of(" \t", 7);
    event_ = begin == std::string::npos ? std::string() : text.substr(begin);
    return;
  }
  if (text.rfind("data: ", 0) != 0) return;
  Json data = Json::parse(std::string_view(text).substr(6), nullptr, false);
  if (data.is_discarded() || !data.is_object()) {
    qDebug().noquote() << "[Anthropic SSE] failed to parse chunk:"
                       << (data.is_discarded() ? "not JSON" : "not a JSON object");
    return;
  }
  dispatch(data);
}

void AnthropicSseParser::dispatch(const Json& data) {
  if (event_ == "message_start") {
    if (const Json* message = anthropicField(data, "message")) usage_ = parseAnthropicUsage(message->value("usage", Json()));
  } else if (event_ == "content_block_start") {
    const int index = anthropicIndex(data, static_cast<int>(buffers_.size()));
    const Json* block = anthropicField(data, "content_block");
    if (!block || anthropicText(*block, "type") != "tool_use") return;
    const Json* id = anthropicField(*block, "id");
    const Json* name = anthropicField(*block, "name");
    if (!id || !id->is_string() || !name || !name->is_string())
      throw FormatError("A tool-use block has no text \"id\" or \"name\"");
    buffers_.start(index, id->get<std::string>(), name->get<std::string>());
    emit_(LLMToolCallStartEvent{id->get<std::string>(), name->get<std::string>(), index});
  } else if (event_ == "content_block_delta") {
    const int index = anthropicIndex(data, 0);
    const Json* delta = anthropicField(data, "delta");
    if (!delta) return;
    const std::string type = anthropicText(*delta, "type");
    if (type == "text_delta") {
      if (std::string text = anthropicText(*delta, "text"); !text.empty()) emit_(LLMTextDeltaEvent{std::move(text)});
    } else if (type == "thinking_delta") {
      if (std::string text = anthropicText(*delta, "thinking"); !text.empty()) emit_(LLMThinkingDeltaEvent{std::move(text)});
    } else if (type == "input_json_delta") {
      ToolCallBuffer* buffer = buffers_.find(index);
      std::string partial = anthropicText(*delta, "partial_json");
      if (buffer && !partial.empty()) {
        buffer->arguments += partial;
        emit_(LLMToolCallDeltaEvent{index, std::move(partial)});
      }
    }
  } else if (event_ == "content_block_stop") {
    if (buffers_.find(anthropicIndex(data, 0))) emit_(LLMToolCallEndEvent{});
  } else if (event_ == "message_delta") {
    const Json* usage = anthropicField(data, "usage");
    if (!usage) return;
    const std::optional<LLMUsage> next = parseAnthropicUsage(*usage);
    LLMUsage merged;
    const LLMUsage current = usage_.value_or(LLMUsage{});
    const LLMUsage fresh = next.value_or(LLMUsage{});
    merged.promptTokens = current.promptTokens ? current.promptTokens : fresh.promptTokens;
    merged.completionTokens = fresh.completionTokens ? fresh.completionTokens : current.completionTokens;
    merged.totalTokens = fresh.totalTokens ? fresh.totalTokens : current.totalTokens;
    usage_ = merged;
  } else if (event_ == "message_stop") {
    end();
  } else if (event_ == "error") {
    // An overloaded or failing model must not pass for an empty answer: the call ends with this error.
    const std::string message = describeProviderError(model_, data.contains("error") ? data["error"] : data);
    getLogger().w("[Anthropic SSE] provider returned error event: " + message);
    ended_ = true;
    emit_(LLMErrorEvent{std::make_exception_ptr(StateError(message))});
  }
}

void AnthropicSseParser::end() {
  ended_ = true;
  for (size_t i = 0; i < buffers_.size(); ++i) emit_(LLMToolCallEndEvent{});
  emit_(LLMDoneEvent{usage_});
}

// ---- provider ----

AnthropicProvider::AnthropicProvider(AnthropicConfig config, std::shared_ptr<http::HttpClient> client)
    : config_(std::move(config)), client_(std::move(client)) {
  if (!client_) {
    http::HttpClientOptions options;
    options.baseUrl = config_.baseUrl;
    options.connectTimeout = config_.timeout;
    options.receiveTimeout = config_.timeout;
    client_ = std::make_shared<http::HttpClient>(std::move(options));
    ownClient_ = true;
  }
}

AnthropicProvider::~AnthropicProvider() = default;

Json AnthropicProvider::requestBody(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                    const std::optional<std::vector<LLMToolDefinition>>& tools, bool streaming) const {
  std::string system;
  bool hasSystem = false;
  std::vector<LLMMessage> conversation;
  for (const auto& message : messages) {
    if (message.role != LLMRole::system) {
      conversation.push_back(message);
    } else if (message.content) {
      system += (hasSystem ? "\n\n" : "") + *message.content;
      hasSystem = true;
    }
  }
  Json body = Json::object();
  body["model"] = config_.model;
  body["max_tokens"] = options.maxTokens.value_or(4096);
  body["messages"] = toAnthropicMessages(conversation);
  if (streaming) body["stream"] = true;
  if (hasSystem) body["system"] = system;
  if (options.temperature) body["temperature"] = *options.temperature;
  if (tools && !tools->empty()) {
    Json list = Json::array();
    for (const auto& tool : *tools) {
      Json entry = Json::object();
      entry["name"] = tool.name;
      entry["description"] = tool.description;
      entry["input_schema"] = tool.parameters;
      list.push_back(std::move(entry));
    }
    body["tools"] = std::move(list);
    if (streaming) body["tool_choice"] = Json{{"type", anthropicToolChoice(options.toolChoice)}};
  }
  return body;
}

void AnthropicProvider::prepare(http::HttpRequest& request) const {
  request.method = "POST";
  // The base may end in a slash; the seam never doubles it.
  const std::string& base = client_->options().baseUrl;
  request.path = !base.empty() && base.back() == '/' ? "v1/messages" : "/v1/messages";
  if (ownClient_) {
    http::setHeader(request.headers, "Content-Type", "application/json");
    http::setHeader(request.headers, "x-api-key", config_.apiKey);
    http::setHeader(request.headers, "anthropic-version", config_.anthropicVersion);
  }
}

std::shared_ptr<LLMStream> AnthropicProvider::chatCompletion(const std::vector<LLMMessage>& messages,
                                                             const LLMCompletionOptions& options,
                                                             const std::optional<std::vector<LLMToolDefinition>>& tools) {
  auto stream = LLMStream::create();
  inProgress_ = stream;
  auto token = std::make_shared<http::CancelToken>();
  inFlight_ = token;

  http::HttpRequest request;
  prepare(request);
  request.jsonBody = requestBody(messages, options, tools, true);
  request.cancelToken = token;
  if (options.xKestrunResponseId) http::setHeader(request.headers, "X-Kestrun-Response-Id", *options.xKestrunResponseId);

  struct State {
    std::weak_ptr<LLMStream> stream;
    std::unique_ptr<AnthropicSseParser> parser;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  state->stream = stream;
  state->parser = std::make_unique<AnthropicSseParser>(config_.model, [weak = std::weak_ptr<LLMStream>(stream)](LLMStreamEvent event) {
    if (auto s = weak.lock()) s->emitEvent(event);
  });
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
    // A cancelled call's stream is closed already: the rest of the answer is dropped.
    if (auto s = state->stream.lock(); !s || s->isClosed()) return settle(nullptr);
    try {
      if (state->parser->feed(std::string_view(piece.constData(), static_cast<size_t>(piece.size())))) settle(nullptr);
    } catch (...) {
      settle(std::current_exception());
    }
  });
  client_->send(std::move(request), [state, settle](http::Outcome outcome) {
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
    settle(std::make_exception_ptr(http::HttpException(std::get<http::HttpError>(std::move(outcome)))));
  });
  return stream;
}

LLMMessage AnthropicProvider::messageFromResponse(const Json& response) {
  const Json* content = anthropicField(response, "content");
  const bool toolUse = anthropicText(response, "stop_reason") == "tool_use";
  std::string text;
  bool hasText = false;
  std::vector<LLMToolCall> calls;
  if (content && content->is_array()) {
    for (const Json& block : *content) {
      const std::string type = anthropicText(block, "type");
      if (type == "text") {
        text += anthropicText(block, "text");
        hasText = true;
      } else if (type == "tool_use" && toolUse) {
        const Json* input = anthropicField(block, "input");
        calls.push_back({anthropicText(block, "id"), anthropicText(block, "name"), input ? input->dump() : std::string("null")});
      }
    }
  }
  LLMMessage message = LLMMessage::assistant(hasText ? std::optional<std::string>(text) : std::nullopt,
                                             calls.empty() ? std::nullopt : std::optional(std::move(calls)));
  message.usage = parseAnthropicUsage(response.value("usage", Json()));
  return message;
}

QFuture<LLMMessage> AnthropicProvider::complete(const std::vector<LLMMessage>& messages,
                                                const LLMCompletionOptions& options,
                                                const std::optional<std::vector<LLMToolDefinition>>& tools) {
  auto promise = std::make_shared<QPromise<LLMMessage>>();
  promise->start();
  QFuture<LLMMessage> future = promise->future();
  http::HttpRequest request;
  prepare(request);
  request.jsonBody = requestBody(messages, options, tools, false);
  client_->send(std::move(request), [promise](http::Outcome outcome) {
    try {
      if (auto* failure = std::get_if<http::HttpError>(&outcome)) throw http::HttpException(std::move(*failure));
      const auto& response = std::get<http::HttpResponse>(outcome);
      Json data = response.data.is_null() ? Json::parse(response.body.toStdString(), nullptr, false) : response.data;
      if (data.is_discarded() || !data.is_object()) throw FormatError("The model's answer is not a JSON object");
      promise->addResult(messageFromResponse(data));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

void AnthropicProvider::cancel() {
  if (auto stream = inProgress_.lock()) stream->close();
  inProgress_.reset();
  if (inFlight_) inFlight_->cancel("Cancelled by user");
  inFlight_.reset();
}

}  // namespace kestrun::agent
