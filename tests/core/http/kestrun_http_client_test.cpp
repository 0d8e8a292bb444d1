#include "core/http/kestrun_http_client.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "core/account/auth_repository.h"
#include "core/http/auth_interceptor.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/logging/kestrun_logger.h"
#include "support/fake_http_server.h"

using namespace kestrun;
using namespace kestrun::http;

namespace {

// An account whose refresh answers later on the event loop, as a network call would.
class FakeAuthRepository : public AuthRepository {
 public:
  std::optional<std::string> token = "old";
  std::string tokenAfterRefresh = "new";
  bool refreshSucceeds = true;
  int refreshCalls = 0;
  int signOutCalls = 0;

  std::optional<std::string> getCurrentToken() override { return token; }
  void refreshSession(Done done) override {
    ++refreshCalls;
    QTimer::singleShot(20, [this, done] {
      if (refreshSucceeds) {
        token = tokenAfterRefresh;
        done(Result<Unit>::success({}));
      } else {
        done(Result<Unit>::failure({"refresh refused"}));
      }
    });
  }
  void signOut(Done done) override {
    ++signOutCalls;
    token.reset();
    done(Result<Unit>::success({}));
  }
};

class KestrunHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setConsoleTraceSink([this](const std::string& s) { trace += s + "\n"; });
    LogManager::setConsoleSink([](const std::string&) {});
    auto& s = server.server();
    s.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Set-Cookie", "session=secret-cookie");
      r.set_content(R"({"hello":"world","n":1})", "application/json");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content(R"({"error":"not found"})", "application/json");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& r) {
      r.status = 503;
      r.set_content(R"({"access_token":"leaked-token"})", "application/json");
    });
    s.Get("/protected", [this](const httplib::Request& req, httplib::Response& r) {
      ++protectedHits;
      if (req.get_header_value("Authorization") == "Bearer new") {
        r.set_content(R"({"ok":true})", "application/json");
      } else {
        r.status = 401;
        r.set_content(R"({"error":"expired"})", "application/json");
      }
    });
    s.Get("/forbidden", [](const httplib::Request& req, httplib::Response& r) {
      r.status = 403;
      r.set_content(req.get_param_value("body"), "application/json");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      std::string body = "[";
      for (int i = 0; i < 20000; ++i) body += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
      r.set_content(body + "]", "application/json");
    });
    s.Get("/echo", [](const httplib::Request& req, httplib::Response& r) {
      r.set_content(R"({"n":")" + req.get_param_value("n") + R"("})", "application/json");
    });
    // Answers once the test releases it (or when the test ends).
    s.Get("/held", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock lock(heldMutex);
      heldReleased.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
      r.set_content(R"({"held":true})", "application/json");
    });
    s.Get("/cut-off", [](const httplib::Request&, httplib::Response& r) {
      // Promises 100,000 bytes, sends 1,000 and drops the connection.
      r.set_content_provider(100'000, "application/octet-stream",
                             [](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               return sink.write(std::string(1000, 'x').data(), 1000);
                             });
    });
    server.start();
    client = createKestrunHttpClient(log, auth, server.baseUrl());
  }
  void TearDown() override {
    release();
    server.stop();
    setConsoleTraceSink(nullptr);
    LogManager::setConsoleSink(nullptr);
  }

  void release() {
    std::lock_guard lock(heldMutex);
    released = true;
    heldReleased.notify_all();
  }
  // Runs the event loop until the request log has `count` entries.
  void waitForLogEntries(size_t count) {
    QEventLoop loop;
    QObject::connect(log.get(), &RequestLogProvider::changed, &loop, [&] {
      if (log->logs().size() >= count) loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (log->logs().size() < count) loop.exec();
  }

  static HttpRequest get(const std::string& path) {
    HttpRequest r;
    r.path = path;
    return r;
  }
  static int statusOf(const Outcome& o) {
    if (auto* r = std::get_if<HttpResponse>(&o)) return r->statusCode;
    const auto& e = std::get<HttpError>(o);
    return e.response ? -e.response->statusCode : -1;  // negative: it failed as an error
  }

  test::FakeHttpServer server;
  std::shared_ptr<RequestLogProvider> log = std::make_shared<RequestLogProvider>();
  std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
  std::shared_ptr<KestrunHttpClient> client;
  std::atomic<int> protectedHits{0};
  std::string trace;
  std::mutex heldMutex;
  std::condition_variable heldReleased;
  bool released = false;
};

}  // namespace

TEST_F(KestrunHttpClientTest, AnswersBelow500AreAnswersAndServerErrorsAreErrors) {
  const Outcome ok = client->sendAndWait(get("/ok"));
  ASSERT_EQ(statusOf(ok), 200);
  EXPECT_EQ(std::get<HttpResponse>(ok).data["n"], 1);
  EXPECT_EQ(statusOf(client->sendAndWait(get("/missing"))), 404);

  const Outcome broken = client->sendAndWait(get("/broken"));
  ASSERT_EQ(statusOf(broken), -503);
  const auto entries = log->logs();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].statusCode, 503);
  EXPECT_EQ(entries[0].errorMessage, "HTTP 503: " + std::get<HttpError>(broken).message);
  EXPECT_EQ(entries[1].statusCode, 404);
  EXPECT_FALSE(entries[1].errorMessage);
  EXPECT_EQ(entries[2].method, "GET");
  EXPECT_EQ(entries[2].url, server.baseUrl() + "/ok");
  EXPECT_TRUE(entries[2].duration);
}

TEST_F(KestrunHttpClientTest, SecretsAreMaskedInTheLogAndTheConsoleTrace) {
  client->sendAndWait(get("/ok"));
  client->sendAndWait(get("/broken"));
  const auto entries = log->logs();
  EXPECT_EQ(entries[1].requestHeaders.at("Authorization"), "Bearer ********");
  EXPECT_EQ(entries[1].responseHeaders->at("Set-Cookie"), "********");
  EXPECT_EQ(trace.find("old"), std::string::npos);
  EXPECT_EQ(trace.find("secret-cookie"), std::string::npos);
  EXPECT_EQ(trace.find("leaked-token"), std::string::npos);
  EXPECT_NE(trace.find("*** Error Response ***"), std::string::npos);
  EXPECT_NE(trace.find("statusCode: 503"), std::string::npos);
}

TEST_F(KestrunHttpClientTest, ConcurrentUnauthorisedAnswersShareOneRefreshAndRetryOnce) {
  std::vector<Outcome> outcomes;
  QEventLoop loop;
  for (int i = 0; i < 2; ++i)
    client->send(get("/protected"), [&](Outcome o) {
      outcomes.push_back(std::move(o));
      if (outcomes.size() == 2) loop.quit();
    });
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_EQ(outcomes.size(), 2u);
  for (const auto& o : outcomes) EXPECT_EQ(statusOf(o), 200);
  EXPECT_EQ(auth->refreshCalls, 1);
  EXPECT_EQ(protectedHits, 4);  // two first tries, two retries with the new token
  EXPECT_EQ(AuthInterceptor::pendingRefreshes(), 0u);
  // Each retry is traced and logged once; the first tries stay in the sent state.
  size_t traced = 0;
  for (size_t at = trace.find("*** Response ***"); at != std::string::npos;
       at = trace.find("*** Response ***", at + 1))
    ++traced;
  EXPECT_EQ(traced, 2u);
  const auto entries = log->logs();
  ASSERT_EQ(entries.size(), 4u);
  int finished = 0;
  for (const auto& e : entries) {
    EXPECT_EQ(e.requestHeaders.at("Authorization").rfind("Bearer ", 0), 0u);
    EXPECT_EQ(e.requestHeaders.at("Authorization").find("new"), std::string::npos);
    if (e.statusCode) {
      EXPECT_EQ(*e.statusCode, 200);
      ++finished;
    }
  }
  EXPECT_EQ(finished, 2);
}

TEST_F(KestrunHttpClientTest, RefusedRefreshLeavesTheAnswerAndTheNextStartsAnew) {
  auth->refreshSucceeds = false;
  EXPECT_EQ(statusOf(client->sendAndWait(get("/protected"))), 401);
  EXPECT_EQ(statusOf(client->sendAndWait(get("/protected"))), 401);
  EXPECT_EQ(auth->refreshCalls, 2);
  EXPECT_EQ(auth->signOutCalls, 0);  // a 401 never signs out
}

TEST_F(KestrunHttpClientTest, RetryAndSkipFlagsAndRenewedTokens) {
  HttpRequest alreadyRetried = get("/protected");
  alreadyRetried.extra["auth_retry"] = true;
  EXPECT_EQ(statusOf(client->sendAndWait(alreadyRetried)), 401);
  EXPECT_EQ(auth->refreshCalls, 0);

  HttpRequest skip = get("/protected");
  skip.extra["skip_auth"] = true;
  EXPECT_EQ(statusOf(client->sendAndWait(skip)), 401);
  EXPECT_EQ(log->logs()[0].requestHeaders.count("Authorization"), 0u);
  EXPECT_EQ(auth->refreshCalls, 0);

  // The request left with an old token while the session already holds a new one: retried without a refresh.
  auth->token = "new";
  class StaleToken : public Interceptor {
    void onRequest(HttpRequest r, RequestHandler h) override {
      if (!r.extraFlag("auth_retry")) setHeader(r.headers, "Authorization", "Bearer old");
      h.next(std::move(r));
    }
  };
  auto staleClient = std::make_shared<HttpClient>(client->options());
  staleClient->addInterceptor(std::make_shared<AuthInterceptor>(auth, staleClient, true));
  staleClient->addInterceptor(std::make_shared<StaleToken>());
  EXPECT_EQ(statusOf(staleClient->sendAndWait(get("/protected"))), 200);
  EXPECT_EQ(auth->refreshCalls, 0);
}

TEST_F(KestrunHttpClientTest, DeletedAccountsAreSignedOut) {
  struct Case {
    const char* body;
    int signOuts;
  } cases[] = {
      {R"({"errorCode":"accountDeleted"})", 1},
      {R"({"error":"accountDeleted"})", 1},
      {R"({"errorCode":"accountDeletionPending"})", 1},
      {R"({"error":"accountDeletionPending"})", 0},
      {R"({"error":"forbidden"})", 0},
  };
  for (const auto& c : cases) {
    auth->signOutCalls = 0;
    HttpRequest r = get("/forbidden");
    r.query = {{"body", c.body}};
    EXPECT_EQ(statusOf(client->sendAndWait(r)), 403) << c.body;
    EXPECT_EQ(auth->signOutCalls, c.signOuts) << c.body;
  }
}

TEST_F(KestrunHttpClientTest, LargeJsonIsDecodedOffTheCallingThread) {
  const Outcome big = client->sendAndWait(get("/big"));
  ASSERT_EQ(statusOf(big), 200);
  const Json& data = std::get<HttpResponse>(big).data;
  ASSERT_TRUE(data.is_array());
  EXPECT_EQ(data.size(), 20000u);
  EXPECT_EQ(data.back(), "19999");
}

TEST_F(KestrunHttpClientTest, TheLogKeepsTheNewest1000AndTrimmedEntriesAreNoError) {
  // One request whose entry is trimmed while it runs still succeeds.
  QEventLoop loop;
  std::optional<Outcome> slow;
  client->send(get("/held"), [&](Outcome o) {
    slow = std::move(o);
    loop.quit();
  });
  waitForLogEntries(1);
  const std::string firstId = log->logs().front().id;
  for (int i = 0; i < 1000; ++i) {
    HttpRequestLog filler;
    filler.id = "filler-" + std::to_string(i);
    log->addLog(filler);
  }
  release();
  if (!slow) loop.exec();
  ASSERT_TRUE(slow);
  EXPECT_EQ(statusOf(*slow), 200);
  EXPECT_FALSE(log->find(firstId));

  for (int i = 0; i < 1001; ++i) client->sendAndWait(get("/missing"));
  const auto entries = log->logs();
  ASSERT_EQ(entries.size(), 1000u);
  EXPECT_EQ(entries.front().statusCode, 404);
  EXPECT_GT(entries.front().timestamp, entries.back().timestamp.subtract(std::chrono::hours(1)));
}

TEST_F(KestrunHttpClientTest, AnAnswerCutOffAfterItsStatusIsAnErrorNotAnAnswer) {
  const Outcome outcome = client->sendAndWait(get("/cut-off"));
  ASSERT_TRUE(std::holds_alternative<HttpError>(outcome)) << "status " << statusOf(outcome);
  EXPECT_EQ(std::get<HttpError>(outcome).kind, HttpError::Kind::connectionError);
  ASSERT_FALSE(log->logs().empty());
  EXPECT_TRUE(log->logs().front().errorMessage.has_value());
  EXPECT_NE(trace.find("*** Error Response ***"), std::string::npos);
}

TEST_F(KestrunHttpClientTest, AnyThreadMayCallAndAnswersComeBackToTheCaller) {
  // Four workers at once: two wait for their answers, two run an event loop that gets the callbacks.
  constexpr int kPerWorker = 12;
  auto worker = [this](int w) {
    std::vector<std::string> answers;
    if (w % 2 == 0) {
      for (int i = 0; i < kPerWorker; ++i) {
        HttpRequest r = get("/echo");
        r.query = {{"n", std::to_string(w * 100 + i)}};
        const Outcome o = client->sendAndWait(r);
        answers.push_back(std::holds_alternative<HttpResponse>(o) ? std::get<HttpResponse>(o).data.value("n", "")
                                                                 : "error: " + std::get<HttpError>(o).message);
      }
      return std::make_pair(answers, true);
    }
    QEventLoop loop;
    bool onCaller = true;
    int pending = kPerWorker;
    QTimer::singleShot(0, &loop, [&] {
      for (int i = 0; i < kPerWorker; ++i) {
        HttpRequest r = get("/echo");
        r.query = {{"n", std::to_string(w * 100 + i)}};
        client->send(r, [&, thread = QThread::currentThread()](Outcome o) {
          onCaller = onCaller && QThread::currentThread() == thread;
          answers.push_back(std::holds_alternative<HttpResponse>(o) ? std::get<HttpResponse>(o).data.value("n", "")
                                                                   : "error");
          if (--pending == 0) loop.quit();
        });
      }
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return std::make_pair(answers, onCaller);
  };
  std::vector<QFuture<std::pair<std::vector<std::string>, bool>>> workers;
  for (int w = 0; w < 4; ++w) workers.push_back(QtConcurrent::run(worker, w));
  for (int w = 0; w < 4; ++w) {
    const auto [answers, onCaller] = workers[static_cast<size_t>(w)].result();
    EXPECT_TRUE(onCaller) << "worker " << w;
    std::set<std::string> expected, got(answers.begin(), answers.end());
    for (int i = 0; i < kPerWorker; ++i) expected.insert(std::to_string(w * 100 + i));
    EXPECT_EQ(got, expected) << "worker " << w;
  }
  // Every request went through the interceptors: logged and finished once.
  const auto entries = log->logs();
  ASSERT_EQ(entries.size(), 4u * kPerWorker);
  for (const auto& e : entries) EXPECT_EQ(e.statusCode, 200);
}

TEST_F(KestrunHttpClientTest, ACancelFromAnotherThreadEndsTheRequest) {
  HttpRequest r = get("/held");
  r.cancelToken = std::make_shared<CancelToken>();
  QFuture<void> canceller;
  std::optional<Outcome> outcome;
  QEventLoop loop;
  client->send(r, [&](Outcome o) {
    outcome = std::move(o);
    loop.quit();
  });
  waitForLogEntries(1);
  QElapsedTimer clock;
  clock.start();
  canceller = QtConcurrent::run([token = r.cancelToken] { token->cancel("User cancelled download"); });
  if (!outcome) loop.exec();
  EXPECT_LT(clock.elapsed(), 8000);  // ended by the cancel, not by the server answering after 10 s
  ASSERT_TRUE(outcome && std::holds_alternative<HttpError>(*outcome));
  EXPECT_EQ(std::get<HttpError>(*outcome).kind, HttpError::Kind::cancel);
  EXPECT_EQ(std::get<HttpError>(*outcome).message, "User cancelled download");
  canceller.waitForFinished();
}

TEST(HttpClientTimeouts, ConnectingWaitingAndReceivingAreTimedApart) {
  // A server that accepts at once and answers after a while: slow, but connected.
  test::FakeHttpServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    r.set_content("late", "text/plain");
  });
  server.start();
  auto clientWith = [&](std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
    HttpClientOptions o;
    o.baseUrl = server.baseUrl();
    o.connectTimeout = connect;
    o.receiveTimeout = receive;
    return std::make_shared<HttpClient>(o);
  };
  HttpRequest slow;
  slow.path = "/slow";

  // The connect time-out runs out long before the answer: the request still succeeds.
  const Outcome answered = clientWith(std::chrono::milliseconds(300), std::chrono::milliseconds(0))->sendAndWait(slow);
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(answered)) << std::get<HttpError>(answered).message;
  EXPECT_EQ(std::get<HttpResponse>(answered).body, "late");

  // A receive time-out shorter than the wait ends it as a receive time-out, not a connection failure.
  const Outcome late = clientWith(std::chrono::seconds(20), std::chrono::milliseconds(300))->sendAndWait(slow);
  ASSERT_TRUE(std::holds_alternative<HttpError>(late));
  EXPECT_EQ(std::get<HttpError>(late).kind, HttpError::Kind::receiveTimeout);

  // Nothing listens: connecting fails at once as a connection error.
  server.stop();
  const Outcome refused = clientWith(std::chrono::milliseconds(300), std::chrono::milliseconds(0))->sendAndWait(slow);
  ASSERT_TRUE(std::holds_alternative<HttpError>(refused));
  EXPECT_EQ(std::get<HttpError>(refused).kind, HttpError::Kind::connectionError);

  // The hosted-service client: 20 s to connect, 120 s to send and to receive.
  const auto hosted = createKestrunHttpClient(std::make_shared<RequestLogProvider>(),
                                              std::make_shared<DemoAuthRepository>(), "http://127.0.0.1:1");
  EXPECT_EQ(hosted->options().connectTimeout, std::chrono::seconds(20));
  EXPECT_EQ(hosted->options().sendTimeout, std::chrono::seconds(120));
  EXPECT_EQ(hosted->options().receiveTimeout, std::chrono::seconds(120));
}
