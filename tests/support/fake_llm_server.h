#pragma once
// A scripted fake of the chat-model servers on 127.0.0.1: chat completions, Anthropic messages, the cloud
// proxy and the model lists, each answered from a JSON script, with every request recorded.
//
// Script: {"routes": [route, …]}. A route:
//   "method" ("POST" when absent), "path" (exact),
//   "checks": [{"header": "Authorization", "equals": "Bearer t", "status": 401, "body": "…"}, …]
//       the first check whose header is missing or different answers with its status (401 by default)
//       and body instead of the route's answer (an absent "equals" means the header must be absent),
//   "answers": [answer, …] used one per request in order, the last one repeating.
// An answer:
//   "status" (200), "contentType" ("text/event-stream"), "body" (text) or "json" (any JSON value),
//   "splitAt": [byte offsets] where the body is cut into separately flushed pieces,
//   "delayMs": pause before each piece, "hang": after the pieces send nothing more until the server stops,
//   "abort": close the connection after the pieces without ending the body.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrun::test {

class FakeLlmServer {
 public:
  using Json = nlohmann::ordered_json;
  struct Request {
    std::string method;
    std::string path;
    Json headers;  // name -> value, names as sent
    std::string body;
    std::string header(const std::string& name) const {
      for (auto it = headers.begin(); it != headers.end(); ++it)
        if (sameName(it.key(), name)) return it->get<std::string>();
      return {};
    }
    bool hasHeader(const std::string& name) const {
      for (auto it = headers.begin(); it != headers.end(); ++it)
        if (sameName(it.key(), name)) return true;
      return false;
    }
    Json json() const { return Json::parse(body, nullptr, false); }
    static bool sameName(const std::string& a, const std::string& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
             });
    }
  };

  // `recordPath`: when set, each request is also appended there as one JSON line.
  explicit FakeLlmServer(Json script, std::string recordPath = {})
      : script_(std::move(script)), recordPath_(std::move(recordPath)) {
    for (size_t i = 0; i < script_.value("routes", Json::array()).size(); ++i) {
      const Json& route = script_["routes"][i];
      const std::string method = route.value("method", "POST");
      auto handler = [this, i](const httplib::Request& req, httplib::Response& res) { answer(i, req, res); };
      const std::string pattern = escaped(route.value("path", "/"));
      if (method == "GET")
        server_.Get(pattern, handler);
      else
        server_.Post(pattern, handler);
    }
    used_.assign(script_.value("routes", Json::array()).size(), 0);
  }
  ~FakeLlmServer() { stop(); }
  FakeLlmServer(const FakeLlmServer&) = delete;
  FakeLlmServer& operator=(const FakeLlmServer&) = delete;

  void start() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Releases hanging answers, then stops; blocks until the server thread has ended.
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  void listenForever() { thread_.join(); }

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // An SSE body of "data: <json>" events, one per chunk, with "data: [DONE]" when `done`.
  static std::string sse(const std::vector<Json>& chunks, bool done = true) {
    std::string body;
    for (const auto& chunk : chunks) body += "data: " + chunk.dump() + "\n\n";
    if (done) body += "data: [DONE]\n\n";
    return body;
  }
  // An Anthropic SSE body of (event name, data) pairs.
  static std::string events(const std::vector<std::pair<std::string, Json>>& pairs) {
    std::string body;
    for (const auto& [name, data] : pairs) body += "event: " + name + "\ndata: " + data.dump() + "\n\n";
    return body;
  }

 private:
  static std::string escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
      out += c;
    }
    return out;
  }

  void record(const httplib::Request& req) {
    Request r{req.method, req.path, Json::object(), req.body};
    for (const auto& [name, value] : req.headers) r.headers[name] = value;
    std::lock_guard lock(mutex_);
    if (!recordPath_.empty()) {
      std::ofstream out(recordPath_, std::ios::app);
      out << Json{{"method", r.method}, {"path", r.path}, {"headers", r.headers}, {"body", r.body}}.dump() << "\n";
    }
    requests_.push_back(std::move(r));
  }

  void answer(size_t routeIndex, const httplib::Request& req, httplib::Response& res) {
    record(req);
    const Json& route = script_["routes"][routeIndex];
    for (const Json& check : route.value("checks", Json::array())) {
      const std::string name = check.value("header", "");
      const bool present = req.has_header(name);
      const bool ok = check.contains("equals") ? present && req.get_header_value(name) == check["equals"].get<std::string>()
                                               : !present;
      if (ok) continue;
      res.status = check.value("status", 401);
      res.set_content(check.value("body", ""), "application/json");
      return;
    }
    const Json answers = route.value("answers", Json::array());
    Json answer = Json::object();
    if (!answers.empty()) {
      std::lock_guard lock(mutex_);
      answer = answers[std::min(used_[routeIndex]++, answers.size() - 1)];
    }
    res.status = answer.value("status", 200);
    const std::string type = answer.value("contentType", answer.contains("json") ? "application/json" : "text/event-stream");
    const std::string body = answer.contains("json") ? answer["json"].dump() : answer.value("body", "");
    std::vector<size_t> cuts = answer.value("splitAt", std::vector<size_t>{});
    const int delayMs = answer.value("delayMs", 0);
    const bool hang = answer.value("hang", false);
    const bool abort = answer.value("abort", false);
    if (cuts.empty() && !delayMs && !hang && !abort) {
      res.set_content(body, type);
      return;
    }
    cuts.push_back(body.size());
    res.set_chunked_content_provider(type, [this, body, cuts, delayMs, hang, abort](size_t, httplib::DataSink& sink) {
      size_t from = 0;
      for (size_t to : cuts) {
        to = std::min(to, body.size());
        if (to <= from) continue;
        if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (!sink.write(body.data() + from, to - from)) return false;
        from = to;
      }
      while (hang && !stopping_ && sink.is_writable()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (abort || hang) return false;
      sink.done();
      return true;
    });
  }

  Json script_;
  std::string recordPath_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<size_t> used_;
  std::vector<Request> requests_;
};

}  // namespace kestrun::test
