#include "core/features/agent/tools/run_code/sandboxed_code_executor.h"

#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <regex>
#include <set>

#include "core/features/agent/chat/visualization_artifacts.h"
#include "core/features/agent/tools/agent_app_tool_table.h"
#include "core/features/agent/tools/tool_execution_result.h"
#include "core/features/scripting/language/program_cache.h"
#include "core/features/scripting/runtime/host_future.h"
#include "core/features/scripting/tools/custom_script_tool_wrappers.h"
#include "core/features/scripting/tools/script_tool_host.h"
#include "core/features/scripting/tools/tool_parameter_schema.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/tools/tool_aliases.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/settings_notifier.h"

namespace kestrun::agent {

// One message of the worker to the calling thread.
struct SandboxMessage {
  enum class Type { log, visualization, tool, compileError, runtimeError, done, exited };
  Type type = Type::exited;
  std::string text;        // log line, tool name, error message, exit detail
  std::string stackTrace;  // errors
  Json payload;            // artifact, tool arguments, return value
  std::shared_ptr<script::HostFuture> replyTo;  // tool
};

namespace {

using script::Runtime;
using script::Value;

constexpr const char* kTimeoutText = "Code execution timed out after 30s, possible infinite loop.";
constexpr const char* kTimeoutValidationText = "Code execution timed out after 30s";
constexpr const char* kTerminatedText = "Sandboxed worker terminated unexpectedly.";
// Deep but legal recursion must end in the runtime's "Stack Overflow", not in a crash of the thread.
constexpr uint32_t kWorkerStackBytes = 16u << 20;
// The runtime's own deadline is only a backstop behind the executor's timer.
constexpr std::chrono::seconds kRuntimeGrace{5};

std::mutex workersMutex;
std::condition_variable workersIdle;
int workers = 0;

QThreadPool& workerThreads() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives as long as the process: an abandoned run may still be ending
    p->setMaxThreadCount(8);
    p->setStackSize(kWorkerStackBytes);
    p->setExpiryTimeout(30'000);
    return p;
  }();
  return *pool;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

std::vector<std::string> codeLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::pair<std::string, std::string> extractDirectives(const std::string& code) {
  static const std::regex directive(R"(^\s*(import|library|part|export)\s+)");
  const std::vector<std::string> lines = codeLines(code);
  std::vector<std::string> directives;
  size_t firstDirective = lines.size(), walkEnd = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto first = line.find_first_not_of(" \t\r");
    const bool blankOrComment = first == std::string::npos || line.compare(first, 2, "//") == 0;
    if (!blankOrComment) {
      if (!std::regex_search(line, directive)) {
        walkEnd = i;
        break;
      }
      if (directives.empty()) firstDirective = i;
      directives.push_back(line);
    } else if (!directives.empty()) {
      directives.push_back(line);
    }
  }
  if (directives.empty()) return {std::string(), code};
  std::vector<std::string> program(lines.begin(), lines.begin() + long(firstDirective));
  program.insert(program.end(), lines.begin() + long(walkEnd), lines.end());
  return {joinLines(directives), joinLines(program)};
}

std::string generateToolWrappers() {
  std::string text;
  std::set<std::string> written;
  for (const auto& schema : namedParamToolSchemas())
    for (const auto& name : wrapperNamesFor(schema.name))
      if (written.insert(name).second) text += generateNamedParamWrapper(schema, name) + "\n";
  for (const auto& tool : mapArgumentToolNames())
    text += "Future<dynamic> " + tool + "(Map<String, dynamic> args) async {\n  return await _toolExecutor('" + tool +
            "', args);\n}\n\n";
  return text;
}

const std::string& bridgesPrelude() {
  static const std::string text =
      "class Logger {\n"
      "  Function _logCallback;\n"
      "\n"
      "  Logger(this._logCallback);\n"
      "\n"
      "  void log(dynamic message) {\n"
      "    _logCallback(message?.toString() ?? 'null');\n"
      "  }\n"
      "}\n"
      "\n"
      // The globals start as do-nothing functions; runMain binds the bridges.
      "Logger logger = Logger((message) {});\n"
      "Function _toolExecutor = (toolName, args) {};\n"
      "Function _visualizationCollector = (value) {};\n"
      "\n"
      "void emit_visualization(Map<String, dynamic> visualization) {\n"
      "  _visualizationCollector(visualization);\n"
      "}\n"
      "\n";
  return text;
}

bool approvedByDefaultSetting() {
  auto settings = ServiceContainer::instance().find<SettingsNotifier>();
  return settings && settings->settings().allowAiToolCallsByDefault;
}

bool isWriteTool(const std::string& name) {
  const std::string canonical = toCanonicalToolName(name);
  // Either name counts: an alias table may give a write tool's name to another tool or the reverse.
  for (const auto& tool : agentAppToolTable())
    if ((tool.name == canonical || tool.name == name) && tool.toolClass == AgentToolClass::write) return true;
  return false;
}

// What the worker and the calling thread share. Once `closed`, nothing the worker posts is delivered.
struct Channel {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<SandboxMessage> messages;
  bool closed = false;
  Runtime* runtime = nullptr;  // while the run's runtime lives
  bool cancelRequested = false;

  void post(SandboxMessage message) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      messages.push_back(std::move(message));
    }
    wake.notify_all();
  }
};

SandboxMessage makeMessage(SandboxMessage::Type type, std::string text = {}, std::string stackTrace = {},
                           Json payload = {}) {
  SandboxMessage m;
  m.type = type;
  m.text = std::move(text);
  m.stackTrace = std::move(stackTrace);
  m.payload = std::move(payload);
  return m;
}

script::CompileOptions sandboxCompileOptions() {
  script::CompileOptions options;
  options.libraries["dart:convert"] = {"jsonEncode", "jsonDecode"};
  return options;
}

void defineConvert(Runtime& runtime) {
  runtime.defineLibraryMember(
      "jsonEncode", runtime.function("jsonEncode", script::BridgedFunction([](Runtime& rt, std::vector<Value> args) {
                                       const Json value = args.empty() ? Json() : rt.toJson(args[0]);
                                       return rt.string(QString::fromStdString(value.dump()));
                                     })));
  runtime.defineLibraryMember(
      "jsonDecode", runtime.function("jsonDecode", script::BridgedFunction([](Runtime& rt, std::vector<Value> args) {
                                       if (args.empty() || !args[0].isString())
                                         throw std::runtime_error("FormatException: jsonDecode expects a String");
                                       const Json parsed =
                                           Json::parse(args[0].asString().toStdString(), nullptr, false);
                                       if (parsed.is_discarded())
                                         throw std::runtime_error("FormatException: Unexpected character");
                                       return rt.fromJson(parsed);
                                     })));
}

void sandboxWorkerEntry(const std::string& source, const script::RunLimits& limits,
                        const std::shared_ptr<Channel>& channel) {
  using Type = SandboxMessage::Type;
  auto compiled = script::ProgramCache::shared().compile({{SandboxedCodeExecutor::libraryUri(), source}},
                                                         sandboxCompileOptions());
  if (compiled.isFailure()) {
    channel->post(makeMessage(Type::compileError, compiled.failure().what()));
    return;
  }
  try {
    Runtime runtime(compiled.value(), limits);
    struct Published {
      Channel& channel;
      Published(Channel& c, Runtime* r) : channel(c) {
        std::lock_guard lock(channel.mutex);
        channel.runtime = r;
        if (channel.cancelRequested) r->cancel();  // abandoned while compiling
      }
      ~Published() {
        std::lock_guard lock(channel.mutex);
        channel.runtime = nullptr;
      }
    } published(*channel, &runtime);
    defineConvert(runtime);

    Value log = runtime.function("logCallback", script::BridgedFunction([channel](Runtime& rt, std::vector<Value> args) {
      if (!args.empty() && !args[0].isNull())
        channel->post(makeMessage(Type::log, args[0].isString() ? args[0].asString().toStdString()
                                                                 : rt.toText(args[0]).toStdString()));
      return Value();
    }));
    Value tool = runtime.function("toolCallback", script::BridgedFunction([channel](Runtime& rt, std::vector<Value> args) {
      if (args.size() < 2) return rt.completedFuture(Value());
      SandboxMessage message = makeMessage(Type::tool, args[0].isString() ? args[0].asString().toStdString() : "");
      Json arguments = rt.toJson(args[1]);
      message.payload = arguments.is_object() ? std::move(arguments) : Json::object();
      message.replyTo = std::make_shared<script::HostFuture>();
      auto reply = message.replyTo;
      channel->post(std::move(message));  // dropped once the run is over: the await then ends by cancellation
      return rt.future(std::move(reply));
    }));
    Value visualization = runtime.function(
        "visualizationCallback", script::BridgedFunction([channel](Runtime& rt, std::vector<Value> args) {
          if (!args.empty()) channel->post(makeMessage(Type::visualization, {}, {}, rt.toJson(args[0])));
          return Value();
        }));
    const Value result = runtime.call(SandboxedCodeExecutor::libraryUri(), "runMain", {log, tool, visualization});
    channel->post(makeMessage(Type::done, {}, {}, ToolExecutionResult::makeJsonEncodable(runtime.toJson(result))));
  } catch (const script::ScriptError& error) {
    channel->post(makeMessage(Type::runtimeError, error.what(), error.stackTrace()));
  } catch (const std::exception& error) {
    channel->post(makeMessage(Type::runtimeError, error.what()));
  }
}

}  // namespace

struct SandboxedCodeExecutor::Run {
  std::shared_ptr<Channel> channel;
  std::shared_ptr<ScriptToolHost> host;
  bool writesApproved = false;
};

Json ToolCallRecord::toJson() const {
  return Json{{"tool_name", toolName},
              {"arguments", arguments},
              {"result", result.value_or(Json())},
              {"error", error ? Json(*error) : Json()},
              {"execution_time_ms", executionTime.count() / 1000}};
}

Json CodeExecutionResult::toJson() const {
  Json calls = Json::array(), structured = Json::array();
  for (const auto& call : toolCalls) calls.push_back(call.toJson());
  for (const auto& error : structuredErrors) structured.push_back(error.toJson());
  return Json{{"returnValue", returnValue}, {"logs", logs},           {"toolCalls", calls},
              {"errors", errors},           {"structured_errors", structured}, {"visualizations", visualizations}};
}

SandboxedCodeExecutor::SandboxedCodeExecutor(SandboxOptions options) : options_(std::move(options)) {
  if (!options_.now) options_.now = [] { return std::chrono::steady_clock::now(); };
  if (!options_.writeToolsApproved) options_.writeToolsApproved = approvedByDefaultSetting;
}

WrappedCode SandboxedCodeExecutor::wrapCodeWithBridges(const std::string& code) {
  auto [directives, program] = extractDirectives(code);
  std::string prelude;
  if (!directives.empty()) prelude += directives + "\n";
  prelude += bridgesPrelude() + generateToolWrappers() + "\n\n// ---- program ----\n";
  WrappedCode wrapped;
  wrapped.lineOffset = int(std::count(prelude.begin(), prelude.end(), '\n'));
  wrapped.program = program;
  wrapped.source = prelude + program +
                   "\n\n"
                   "Future<dynamic> runMain(logCallback, toolCallback, visualizationCallback) async {\n"
                   "  logger = Logger(logCallback);\n"
                   "  _toolExecutor = toolCallback;\n"
                   "  _visualizationCollector = visualizationCallback;\n"
                   "  return await main();\n"
                   "}\n";
  return wrapped;
}

int SandboxedCodeExecutor::runningWorkers() {
  std::lock_guard lock(workersMutex);
  return workers;
}

bool SandboxedCodeExecutor::waitForNoRunningWorkers(std::chrono::milliseconds limit) {
  std::unique_lock lock(workersMutex);
  return workersIdle.wait_for(lock, limit, [] { return workers == 0; });
}

CodeExecutionResult SandboxedCodeExecutor::execute(const std::string& code) {
  logs_.clear();
  toolCalls_.clear();
  errors_.clear();
  structuredErrors_.clear();
  visualizations_.clear();
  code_ = code;
  lineOffset_ = 0;
  auto& log = LogManager::logger();
  try {
    if (auto finding = CodeValidation::validateCode(code)) {
      errors_.push_back(finding->message);
      structuredErrors_.push_back(ErrorParser::parseValidationError(finding->message));
      return buildResult(Json());
    }
    WrappedCode wrapped = wrapCodeWithBridges(code);
    code_ = wrapped.program;
    lineOffset_ = wrapped.lineOffset;
    log.debug("Starting sandboxed worker isolate");

    Run run;
    run.channel = std::make_shared<Channel>();
    run.host = options_.toolHost ? options_.toolHost : ServiceContainer::instance().find<ScriptToolHost>();
    if (!run.host) throw std::runtime_error("The tool host is not registered");
    run.writesApproved = options_.writeToolsApproved();

    script::RunLimits limits = options_.limits;
    limits.timeout = options_.timeout + kRuntimeGrace;
    const auto deadline = options_.now() + options_.timeout;
    {
      std::lock_guard lock(workersMutex);
      ++workers;
    }
    workerThreads().start([source = std::move(wrapped.source), limits, channel = run.channel] {
      try {
        sandboxWorkerEntry(source, limits, channel);
        channel->post(makeMessage(SandboxMessage::Type::exited));
      } catch (const std::exception& error) {
        channel->post(makeMessage(SandboxMessage::Type::exited, error.what()));
      } catch (...) {
        channel->post(makeMessage(SandboxMessage::Type::exited, "unknown error"));
      }
      {
        std::lock_guard lock(workersMutex);
        --workers;
      }
      workersIdle.notify_all();
    });

    enum class Outcome { pending, done, failed, timeout, disconnected };
    Outcome outcome = Outcome::pending;
    Json returnValue;
    std::string detail;
    std::unique_lock lock(run.channel->mutex);
    while (outcome == Outcome::pending) {
      const auto now = options_.now();
      if (now >= deadline) {
        outcome = Outcome::timeout;
        break;
      }
      if (run.channel->messages.empty()) {
        run.channel->wake.wait_for(lock, deadline - now);
        continue;
      }
      SandboxMessage message = std::move(run.channel->messages.front());
      run.channel->messages.pop_front();
      lock.unlock();
      using Type = SandboxMessage::Type;
      switch (message.type) {
        case Type::log: logs_.push_back(message.text); break;
        case Type::visualization: handleVisualization(message.payload); break;
        case Type::tool: handleTool(run, message); break;
        case Type::compileError:
        case Type::runtimeError:
          handleRemoteError(message.text, message.stackTrace);
          outcome = Outcome::failed;
          break;
        case Type::done:
          returnValue = std::move(message.payload);
          outcome = Outcome::done;
          break;
        case Type::exited:
          detail = message.text;
          outcome = Outcome::disconnected;
          break;
      }
      lock.lock();
    }
    // The channel closes with the outcome: later messages are dropped, a waiting tool call stays unanswered
    // and the run is stopped through its runtime, never waited for.
    run.channel->closed = true;
    run.channel->cancelRequested = true;
    if (run.channel->runtime) run.channel->runtime->cancel();
    run.channel->messages.clear();
    lock.unlock();

    if (outcome == Outcome::timeout) {
      errors_.push_back(kTimeoutText);
      structuredErrors_.push_back(ErrorParser::parseValidationError(kTimeoutValidationText));
    } else if (outcome == Outcome::disconnected) {
      errors_.push_back(detail.empty() ? std::string(kTerminatedText)
                                       : "Sandboxed worker terminated unexpectedly: " + detail);
      StructuredError error;
      error.type = ExecutionErrorType::runtimeError;
      error.message = kTerminatedText;
      structuredErrors_.push_back(std::move(error));
    }
    return buildResult(outcome == Outcome::done ? returnValue : Json());
  } catch (const std::exception& error) {
    log.error("Error executing sandboxed code", std::string(error.what()));
    errors_.push_back("Execution error:\n" + CodeValidation::enhanceCompileError(error.what()) + "\nStack trace:\n");
    structuredErrors_.push_back(ErrorParser::parseException(error.what(), "", code_, lineOffset_));
    return buildResult(Json());
  }
}

void SandboxedCodeExecutor::handleTool(Run& run, const SandboxMessage& message) {
  const std::string& name = message.text;
  const Json& arguments = message.payload;
  const auto started = options_.now();
  LogManager::logger().debug("Executing tool: " + name);
  ToolCallRecord record;
  record.toolName = name;
  record.arguments = arguments;
  std::optional<std::string> failure;
  std::optional<Json> metadata;
  try {
    ToolExecutionResult result;
    if (!run.writesApproved && isWriteTool(name)) {
      // Code the model wrote must not change the user's data behind the approval the chat asks for.
      result.toolName = name;
      result.error = "Tool " + name + " changes your data and needs your approval: call it directly, not from run_code.";
    } else {
      result = run.host->execute(name, arguments);
    }
    record.executionTime = std::chrono::duration_cast<std::chrono::microseconds>(options_.now() - started);
    if (!result.error) {
      record.result = result.data.value_or(Json());
      toolCalls_.push_back(std::move(record));
      message.replyTo->complete(ToolExecutionResult::makeJsonEncodable(result.data.value_or(Json())));
      return;
    }
    std::string text = "Tool " + name + " failed.\nError: " + *result.error;
    if (result.metadata && result.metadata->is_object() && !result.metadata->empty()) {
      text += "\nMetadata: " + result.metadata->dump();
      metadata = result.metadata;
    }
    text += "\nArguments: " + arguments.dump();
    failure = text;
    structuredErrors_.push_back(ErrorParser::parseToolError(name, *result.error, metadata));
  } catch (const std::exception& error) {
    record.executionTime = std::chrono::duration_cast<std::chrono::microseconds>(options_.now() - started);
    failure = "Tool " + name + " threw: " + error.what() + "\nStack trace:\n\nArguments: " + arguments.dump();
    structuredErrors_.push_back(
        ErrorParser::parseToolError(name, error.what(), Json{{"stack_trace", ""}, {"arguments", arguments}}));
  }
  record.error = failure;
  toolCalls_.push_back(std::move(record));
  errors_.push_back(*failure);
  message.replyTo->fail(*failure);
}

void SandboxedCodeExecutor::handleVisualization(const Json& artifact) {
  const auto problem = validateVisualizationArtifact(artifact);
  if (!problem) {
    visualizations_.push_back(artifact);
    return;
  }
  errors_.push_back(problem->message);
  StructuredError error;
  error.type = ExecutionErrorType::validationError;
  error.message = problem->message;
  error.fixSuggestion = problem->hint;
  error.metadata = Json{{"source", "emit_visualization"}};
  structuredErrors_.push_back(std::move(error));
}

void SandboxedCodeExecutor::handleRemoteError(const std::string& message, const std::string& stackTrace) {
  errors_.push_back("Execution error:\n" + CodeValidation::enhanceCompileError(message) + "\nStack trace:\n" +
                    stackTrace);
  structuredErrors_.push_back(ErrorParser::parseException(message, stackTrace, code_, lineOffset_));
}

CodeExecutionResult SandboxedCodeExecutor::buildResult(Json returnValue) const {
  return {std::move(returnValue), logs_, toolCalls_, errors_, structuredErrors_, visualizations_};
}

Json runCodeEnvelope(const CodeExecutionResult& result) {
  Json calls = Json::array(), structured = Json::array();
  for (const auto& call : result.toolCalls) calls.push_back(call.toJson());
  for (const auto& error : result.structuredErrors) structured.push_back(error.toJson());
  Json envelope = Json::object();
  envelope["success"] = result.errors.empty();
  envelope["result"] = result.returnValue;
  envelope["logs"] = result.logs;
  envelope["tool_calls"] = calls;
  envelope["visualizations"] = result.visualizations;
  envelope["errors"] = result.errors;
  envelope["structured_errors"] = structured;
  if (!result.errors.empty()) envelope["error"] = joinLines(result.errors);
  return envelope;
}

Json runCodeTool(const Json& args) { return runCodeToolWithOptions(args, {}); }

Json runCodeToolWithOptions(const Json& args, SandboxOptions options) {
  auto& log = LogManager::logger();
  try {
    const Json* code = args.is_object() && args.contains("code") ? &args["code"] : nullptr;
    if (code && !code->is_null() && !code->is_string()) throw std::invalid_argument("code must be a String");
    const std::string text = code && code->is_string() ? code->get<std::string>() : std::string();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
      throw std::invalid_argument("Invalid argument(s): code parameter is required");
    log.debug("Executing run_code_tool with " + std::to_string(QString::fromStdString(text).size()) +
              " chars of code");
    SandboxedCodeExecutor executor(std::move(options));
    return runCodeEnvelope(executor.execute(text));
  } catch (const std::exception& error) {
    log.error("Error in run_code_tool", std::string(error.what()));
    return Json{{"success", false},      {"error", error.what()},        {"logs", Json::array()},
                {"tool_calls", Json::array()}, {"visualizations", Json::array()}, {"errors", Json::array({error.what()})}};
  }
}

}  // namespace kestrun::agent
