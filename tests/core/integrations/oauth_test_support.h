#pragma once
// Fakes for the OAuth connection tests: Kestrun Cloud on 127.0.0.1, the platform's link receiver, the
// browser and the wait's timers.
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/account/auth_repository.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/platform/deep_link_receiver.h"
#include "core/platform/local_deep_link_receiver.h"
#include "core/platform/url_launcher.h"
#include "support/fake_http_server.h"
#include "support/manual_timer.h"

namespace kestrun::oauth_test {

// Nobody signed in: requests go without a token.
class SignedOutAccount : public AuthRepository {
 public:
  std::optional<std::string> getCurrentToken() override { return std::nullopt; }
};

// Kestrun Cloud's two OAuth calls, with answers a test sets per service, and a consent page that sends the
// browser back through the deep link.
class FakeKestrunCloud {
 public:
  struct Call {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
  };

  FakeKestrunCloud() {
    auto& s = server_.server();
    s.Post(R"(/api/(\w+)/oauth2/connect)", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string service = request.matches[1];
      record(request);
      answer(connectAnswers_.count(service) ? connectAnswers_[service]
                                            : Answer{200, nlohmann::json{{"url", consentAddress(service)}}.dump()},
             response);
    });
    s.Post(R"(/api/(\w+)/oauth2/callback)", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string service = request.matches[1];
      record(request);
      answer(exchangeAnswers_.count(service) ? exchangeAnswers_[service] : Answer{200, R"({"connected":true})"},
             response);
    });
    s.Get(R"(/consent/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      response.status = 302;
      response.set_header("Location", consentReturn_[request.matches[1]]);
    });
    server_.start();
  }

  std::string baseUrl() const { return server_.baseUrl(); }
  // The network goes down: later calls find nobody listening.
  void stop() { server_.stop(); }
  std::string consentAddress(const std::string& service) const { return baseUrl() + "/consent/" + service; }

  void answerConnect(const std::string& service, Answer answer) {
    std::lock_guard lock(mutex_);
    connectAnswers_[service] = std::move(answer);
  }
  void answerExchange(const std::string& service, Answer answer) {
    std::lock_guard lock(mutex_);
    exchangeAnswers_[service] = std::move(answer);
  }
  // Where the consent page of a service sends the browser.
  void returnFromConsent(const std::string& service, std::string link) {
    std::lock_guard lock(mutex_);
    consentReturn_[service] = std::move(link);
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<Call> callsTo(const std::string& path) const {
    std::vector<Call> out;
    for (const auto& call : calls())
      if (call.path == path) out.push_back(call);
    return out;
  }

 private:
  void record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    calls_.push_back({request.method, request.path, nlohmann::json::parse(request.body, nullptr, false)});
  }
  void answer(const Answer& a, httplib::Response& response) {
    response.status = a.status;
    response.set_content(a.body, a.contentType);
  }

  mutable std::mutex mutex_;
  std::map<std::string, Answer> connectAnswers_;
  std::map<std::string, Answer> exchangeAnswers_;
  std::map<std::string, std::string> consentReturn_;
  std::vector<Call> calls_;
  test::FakeHttpServer server_;
};

// The platform's receiver, fed by the test.
class FakeLinkReceiver : public DeepLinkReceiver {
 public:
  std::optional<QString> launchLink;
  bool failInitialLink = false;
  std::optional<QString> initialLink() override {
    if (failInitialLink) throw std::runtime_error("receiver unavailable");
    return launchLink;
  }
  void deliver(const std::string& link) { emit linkReceived(QString::fromStdString(link)); }
};

// The browser: records what it was asked to open and answers `opens`. With `follow`, it also runs the
// address in the background, as a browser process would.
class FakeBrowser : public UrlLauncher {
 public:
  ~FakeBrowser() override { join(); }
  bool opens = true;
  std::function<void(std::string)> follow;

  bool canLaunch(const QString&) override { return opens; }
  bool launch(const QString& url) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(url.toStdString());
    if (opens && follow) workers_.emplace_back(follow, url.toStdString());
    return opens;
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  void join() {
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::vector<std::thread> workers_;
};

// Timers of the intake's waits, fired by the test.
class FakeTimers {
 public:
  std::function<std::unique_ptr<RestartableTimer>()> factory() {
    return [this] {
      auto timer = std::make_shared<kestrun::testing::ManualTimer>();
      made_.push_back(timer);
      return std::make_unique<Forwarding>(timer);
    };
  }
  kestrun::testing::ManualTimer& last() { return *made_.back(); }
  size_t count() const { return made_.size(); }

 private:
  struct Forwarding : RestartableTimer {
    explicit Forwarding(std::shared_ptr<kestrun::testing::ManualTimer> t) : timer(std::move(t)) {}
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
      timer->start(delay, std::move(onFire));
    }
    void cancel() override { timer->cancel(); }
    std::shared_ptr<kestrun::testing::ManualTimer> timer;
  };
  std::vector<std::shared_ptr<kestrun::testing::ManualTimer>> made_;
};

// Runs the event loop until the future is done or `until` holds; a 10-s guard keeps a broken test from
// hanging.
template <class T>
bool runUntilFinished(const QFuture<T>& future) {
  if (future.isFinished()) return true;
  QEventLoop loop;
  QFutureWatcher<T> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
  return future.isFinished();
}

inline bool runUntil(const std::function<bool()>& condition) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  poll.start(1);
  if (!condition()) loop.exec();
  return condition();
}

// The exception of kind E that `error` holds, or null; valid while `error` lives.
template <class E>
const E* errorAs(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const E& e) {
    return &e;
  } catch (...) {
  }
  return nullptr;
}

// The error a finished future carries, or null.
template <class T>
std::exception_ptr failureOf(QFuture<T> future) {
  try {
    future.waitForFinished();
    (void)future.result();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace kestrun::oauth_test
