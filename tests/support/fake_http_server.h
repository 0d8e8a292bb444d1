#pragma once
// A fake HTTP server on 127.0.0.1 with a free port, running on its own thread for the test's lifetime.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace kestrun::test {

class FakeHttpServer {
 public:
  FakeHttpServer() = default;
  ~FakeHttpServer() { stop(); }
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  httplib::Server& server() { return server_; }

  // Call after registering the routes.
  void start() {
    server_.set_keep_alive_max_count(1);  // close after each answer, so stopping never waits on idle clients
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace kestrun::test
