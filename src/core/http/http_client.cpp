#include "core/http/http_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <future>
#include <optional>

namespace kestrun::http {
namespace {

// The one thread of the process that talks to the network. Its access manager and every reply live
// there; callers on any thread hand their requests over and get the outcome back. It stops when the
// application object goes away.
class NetworkThread {
 public:
  static NetworkThread* instance() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static NetworkThread* running = nullptr;
    static bool stopped = false;
    if (!running && !stopped && QCoreApplication::instance()) {
      running = new NetworkThread;
      qAddPostRoutine([] {
        std::lock_guard lock(mutex);
        stopped = true;
        delete running;
        running = nullptr;
      });
    }
    return running;
  }

  ~NetworkThread() {
    context_->deleteLater();  // with the access manager; a finishing thread still runs deferred deletes
    thread_.quit();
    thread_.wait();
  }

  bool isCurrent() const { return QThread::currentThread() == &thread_; }
  // Runs `f` on the network thread: now when already there, else queued.
  template <class F>
  void run(F&& f) {
    QMetaObject::invokeMethod(context_, std::forward<F>(f), Qt::AutoConnection);
  }
  // Only on the network thread.
  QNetworkAccessManager& manager() {
    if (!manager_) manager_ = new QNetworkAccessManager(context_);
    return *manager_;
  }

 private:
  NetworkThread() : context_(new QObject) {
    thread_.setObjectName(QStringLiteral("kestrun-network"));
    context_->moveToThread(&thread_);
    thread_.start();
  }

  QThread thread_;
  QObject* context_;
  QNetworkAccessManager* manager_ = nullptr;
};

bool looksLikeJson(const Headers& headers) {
  const std::string* type = findHeader(headers, "Content-Type");
  return type && type->find("json") != std::string::npos;
}

Json decodeJson(const QByteArray& body) {
  Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (parsed.is_discarded()) return Json(std::string(body.constData(), static_cast<size_t>(body.size())));
  return parsed;
}

// Transport failures end a request as an error even after the status line arrived: the body is
// incomplete. Errors Qt derives from the status itself (4xx, 5xx) are left to the status check.
bool transportFailed(QNetworkReply::NetworkError failure) {
  return failure != QNetworkReply::NoError &&
         ((failure < QNetworkReply::ContentAccessDenied && failure != QNetworkReply::ProxyAuthenticationRequiredError) ||
          failure == QNetworkReply::ProtocolFailure);
}

std::string millis(std::chrono::milliseconds ms) { return std::to_string(ms.count()) + " ms"; }

}  // namespace

// One request from the caller's view: the interceptors it started with and where its callbacks go.
struct HttpClient::Call {
  Completion done;
  std::vector<std::shared_ptr<Interceptor>> interceptors;
  QPointer<QObject> receiver;  // on the calling thread; none: callbacks run on the network thread
  std::atomic<bool> finished = false;

  template <class F>
  void deliver(F&& f) {
    if (receiver)
      QMetaObject::invokeMethod(receiver.data(), std::forward<F>(f), Qt::QueuedConnection);
    else
      f();
  }
  void finish(Outcome outcome) {
    if (finished.exchange(true)) return;
    QPointer<QObject> r = receiver;
    deliver([done = std::move(done), outcome = std::move(outcome), r]() mutable {
      // What the completion holds is released here, on the caller's thread: the queued call itself may be
      // destroyed last on the network thread.
      auto completion = std::move(done);
      completion(std::move(outcome));
      if (r) r->deleteLater();
    });
  }
};

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
  std::lock_guard lock(interceptorsMutex_);
  interceptors_.push_back(std::move(interceptor));
}

std::string HttpClient::resolveUri(const HttpRequest& request) const {
  QUrl url(QString::fromStdString(request.path));
  if (url.isRelative()) url = QUrl(QString::fromStdString(options_.baseUrl + request.path));
  if (!request.query.empty()) {
    QUrlQuery q(url);
    for (const auto& [k, v] : request.query) q.addQueryItem(QString::fromStdString(k), QString::fromStdString(v));
    url.setQuery(q);
  }
  return url.toString(QUrl::FullyEncoded).toStdString();
}

void HttpClient::send(HttpRequest request, Completion done) {
  auto call = std::make_shared<Call>();
  call->done = std::move(done);
  // The UI thread always comes back to its event loop; a worker only when it runs one now.
  QThread* caller = QThread::currentThread();
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && (caller == app->thread() || caller->loopLevel() > 0)) call->receiver = new QObject;
  start(std::move(call), std::move(request));
}

Outcome HttpClient::sendAndWait(HttpRequest request) {
  NetworkThread* network = NetworkThread::instance();
  if (network && network->isCurrent()) {
    // Called from an interceptor: the network thread must keep turning while it waits.
    std::optional<Outcome> result;
    QEventLoop loop;
    send(std::move(request), [&](Outcome o) {
      result = std::move(o);
      loop.quit();
    });
    if (!result) loop.exec();
    return std::move(*result);
  }
  auto call = std::make_shared<Call>();
  std::promise<Outcome> promise;
  std::future<Outcome> outcome = promise.get_future();
  call->done = [&promise](Outcome o) { promise.set_value(std::move(o)); };
  start(call, std::move(request));
  return outcome.get();
}

void HttpClient::start(std::shared_ptr<Call> call, HttpRequest request) {
  {
    std::lock_guard lock(interceptorsMutex_);
    call->interceptors = interceptors_;
  }
  request.uri = resolveUri(request);
  NetworkThread* network = NetworkThread::instance();
  if (!network) {
    fail(call, HttpError::Kind::connectionError, "The network is not available: the application has ended",
         std::move(request));
    return;
  }
  auto self = shared_from_this();
  network->run([self, call, request = std::move(request)]() mutable {
    self->runRequestInterceptors(call, 0, std::move(request));
  });
}

void HttpClient::fail(std::shared_ptr<Call> call, HttpError::Kind kind, std::string message, HttpRequest request) {
  HttpError error;
  error.kind = kind;
  error.message = std::move(message);
  error.request = std::move(request);
  call->finish(std::move(error));
}

void HttpClient::runRequestInterceptors(std::shared_ptr<Call> call, size_t index, HttpRequest request) {
  if (index >= call->interceptors.size()) {
    perform(call, std::move(request));
    return;
  }
  auto self = shared_from_this();
  call->interceptors[index]->onRequest(
      std::move(request),
      {[self, call, index](HttpRequest r) { self->runRequestInterceptors(call, index + 1, std::move(r)); },
       [self, call, index](HttpResponse r) { self->runResponseInterceptors(call, index + 1, std::move(r)); },
       [self, call, index](HttpError e) { self->runErrorInterceptors(call, index + 1, std::move(e)); }});
}

void HttpClient::runResponseInterceptors(std::shared_ptr<Call> call, size_t index, HttpResponse response) {
  if (index >= call->interceptors.size()) {
    call->finish(std::move(response));
    return;
  }
  auto self = shared_from_this();
  call->interceptors[index]->onResponse(
      std::move(response),
      {[self, call, index](HttpResponse r) { self->runResponseInterceptors(call, index + 1, std::move(r)); },
       [self, call, index](HttpError e) { self->runErrorInterceptors(call, index + 1, std::move(e)); },
       [call](HttpResponse r) { call->finish(std::move(r)); }});
}

void HttpClient::runErrorInterceptors(std::shared_ptr<Call> call, size_t index, HttpError error) {
  if (index >= call->interceptors.size()) {
    call->finish(std::move(error));
    return;
  }
  auto self = shared_from_this();
  call->interceptors[index]->onError(
      std::move(error),
      {[self, call, index](HttpError e) { self->runErrorInterceptors(call, index + 1, std::move(e)); },
       [self, call, index](HttpResponse r) { self->runResponseInterceptors(call, index + 1, std::move(r)); },
       [call](HttpResponse r) { call->finish(std::move(r)); }});
}

void HttpClient::perform(std::shared_ptr<Call> call, HttpRequest request) {
  NetworkThread* network = NetworkThread::instance();
  if (!network) {
    fail(call, HttpError::Kind::connectionError, "The network is not available: the application has ended",
         std::move(request));
    return;
  }
  if (!network->isCurrent()) {
    // An interceptor continued on another thread (an account refresh answering there): back to the network.
    auto self = shared_from_this();
    network->run([self, call, request = std::move(request)]() mutable { self->perform(call, std::move(request)); });
    return;
  }
  auto self = shared_from_this();
  auto toErrorChain = [self, call](HttpError::Kind kind, std::string message, HttpRequest r) {
    HttpError error;
    error.kind = kind;
    error.message = std::move(message);
    error.request = std::move(r);
    self->runErrorInterceptors(call, 0, std::move(error));
  };
  if (request.cancelToken && request.cancelToken->isCancelled()) {
    std::string reason = request.cancelToken->reason();
    toErrorChain(HttpError::Kind::cancel, std::move(reason), std::move(request));
    return;
  }

  QNetworkRequest qreq{QUrl(QString::fromStdString(request.uri))};
  QByteArray body = request.rawBody;
  if (request.jsonBody) {
    body = QByteArray::fromStdString(request.jsonBody->dump());
    if (!findHeader(request.headers, "Content-Type")) setHeader(request.headers, "Content-Type", "application/json");
  }
  for (const auto& [k, v] : request.headers) qreq.setRawHeader(QByteArray::fromStdString(k), QByteArray::fromStdString(v));
  qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, options_.sameOriginRedirectsOnly
                                                                   ? QNetworkRequest::SameOriginRedirectPolicy
                                                                   : QNetworkRequest::NoLessSafeRedirectPolicy);
  qreq.setTransferTimeout(0);  // our own timers below tell connecting, sending and receiving apart

  // Downloads stream into "<target>.part", which becomes the target only for a successful answer.
  std::shared_ptr<QFile> partFile;
  if (!request.saveToPath.empty()) {
    partFile = std::make_shared<QFile>(QString::fromStdString(request.saveToPath + ".part"));
    if (!partFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      const std::string message = "Cannot write " + request.saveToPath + ": " + partFile->errorString().toStdString();
      toErrorChain(HttpError::Kind::unknown, message, std::move(request));
      return;
    }
  }
  QNetworkReply* reply = network->manager().sendCustomRequest(qreq, QByteArray::fromStdString(request.method),
                                                              body.isEmpty() ? QByteArray() : body);
  if (partFile)
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, partFile] { partFile->write(reply->readAll()); });
  auto streamsBody = [reply, streaming = !partFile && request.onData != nullptr] {
    if (!streaming) return false;
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return code >= 200 && code < 300;
  };
  if (!partFile && request.onData)
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, call, streamsBody, onData = request.onData] {
      if (!streamsBody()) return;  // an error answer is kept whole for the error chain
      QByteArray piece = reply->readAll();
      if (!piece.isEmpty()) call->deliver([onData, piece = std::move(piece)] { onData(piece); });
    });
  if (request.onReceiveProgress)
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [call, progress = request.onReceiveProgress](qint64 received, qint64 total) {
                       call->deliver([progress, received, total] { progress(received, total > 0 ? total : -1); });
                     });

  // Connecting ends with the first sign of a live connection; the send time-out then watches the body
  // going out, and the receive time-out the wait for the answer and the gaps between its bytes.
  enum class Phase { connecting, sending, receiving, done };
  struct Timing {
    Phase phase = Phase::connecting;
    std::optional<HttpError::Kind> timedOut;
  };
  auto timing = std::make_shared<Timing>();
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  const bool hasBody = !body.isEmpty();
  const std::chrono::milliseconds sendLimit = request.sendTimeout.value_or(options_.sendTimeout);
  const std::chrono::milliseconds receiveLimit = request.receiveTimeout.value_or(options_.receiveTimeout);
  auto arm = [timer, timing, connect = options_.connectTimeout, send = sendLimit, receive = receiveLimit](Phase phase) {
    timing->phase = phase;
    const std::chrono::milliseconds limit = phase == Phase::connecting ? connect
                                            : phase == Phase::sending  ? send
                                            : phase == Phase::receiving ? receive
                                                                        : std::chrono::milliseconds(0);
    if (limit.count() > 0)
      timer->start(limit);
    else
      timer->stop();
  };
  auto connected = [arm, timing, hasBody] {
    if (timing->phase == Phase::connecting) arm(hasBody ? Phase::sending : Phase::receiving);
  };
  auto giveUp = [reply, timing](HttpError::Kind kind) {
    if (timing->phase == Phase::done) return;
    timing->timedOut = kind;
    reply->abort();
  };
  // A TLS connection says when it stands; a plain one does not (Qt tells nothing between starting to
  // connect and the answer). There the server is asked directly whether it takes connections: when the
  // connect time-out runs out on a quiet request (a slow answer is not a failed connection), or at once
  // when a send or receive time-out must start counting from the connection.
  const bool plain = qreq.url().scheme() == QLatin1String("http");
  auto probeConnection = [reply, giveUp, connected, connect = options_.connectTimeout] {
    const QUrl url = reply->url();
    auto* probe = new QTcpSocket(reply);
    auto* deadline = new QTimer(probe);
    deadline->setSingleShot(true);
    auto settle = [probe, deadline, connected, giveUp](bool reachable) {
      deadline->stop();
      QObject::disconnect(probe, nullptr, nullptr, nullptr);
      probe->abort();
      probe->deleteLater();
      if (reachable)
        connected();
      else
        giveUp(HttpError::Kind::connectionTimeout);
    };
    QObject::connect(probe, &QTcpSocket::connected, reply, [settle] { settle(true); });
    QObject::connect(probe, &QTcpSocket::errorOccurred, reply, [settle](QAbstractSocket::SocketError) { settle(false); });
    QObject::connect(deadline, &QTimer::timeout, reply, [settle] { settle(false); });
    deadline->start(std::min(connect, std::chrono::milliseconds(5000)));
    probe->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  };
  QObject::connect(timer, &QTimer::timeout, reply, [timing, giveUp, plain, probeConnection] {
    if (timing->phase == Phase::sending) return giveUp(HttpError::Kind::sendTimeout);
    if (timing->phase != Phase::connecting) return giveUp(HttpError::Kind::receiveTimeout);
    if (!plain) return giveUp(HttpError::Kind::connectionTimeout);
    probeConnection();
  });
  auto sent = [arm, timing] {
    if (timing->phase == Phase::connecting || timing->phase == Phase::sending) arm(Phase::receiving);
  };
  auto received = [arm, timing] {
    if (timing->phase != Phase::done) arm(Phase::receiving);
  };
  QObject::connect(reply, &QNetworkReply::encrypted, reply, connected);
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                   [connected, sent, arm, timing](qint64 sentBytes, qint64 totalBytes) {
                     if (sentBytes <= 0) return;
                     connected();
                     if (totalBytes > 0 && sentBytes >= totalBytes)
                       sent();  // the whole body is out: now the answer is awaited
                     else if (timing->phase == Phase::sending)
                       arm(Phase::sending);  // the body is still moving
                   });
  QObject::connect(reply, &QNetworkReply::requestSent, reply, sent);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, received);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, received);
  arm(Phase::connecting);
  if (plain && (sendLimit.count() > 0 || receiveLimit.count() > 0)) probeConnection();

  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [self, call, reply, request, timing, timer, partFile, streamsBody]() mutable {
    timing->phase = Phase::done;
    timer->stop();
    reply->deleteLater();
    if (request.cancelToken) request.cancelToken->setOnCancel(nullptr);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool cancelled = request.cancelToken && request.cancelToken->isCancelled() && !timing->timedOut;
    std::optional<std::string> saveFailure;  // the answer arrived but could not be stored as the target
    if (partFile) {
      partFile->write(reply->readAll());
      const bool written = partFile->error() == QFileDevice::NoError;
      partFile->close();
      const int code = status.isValid() ? status.toInt() : 0;
      if (!cancelled && !timing->timedOut && reply->error() == QNetworkReply::NoError && code >= 200 && code < 300) {
        QFile::remove(QString::fromStdString(request.saveToPath));
        if (!written || !partFile->rename(QString::fromStdString(request.saveToPath))) {
          saveFailure = "Cannot write " + request.saveToPath + ": " + partFile->errorString().toStdString();
          partFile->remove();
        }
      } else {
        partFile->remove();  // an error answer is never left where the target should be
      }
    }
    auto toErrorChain = [&](HttpError::Kind kind, std::string message) {
      HttpError error;
      error.kind = kind;
      error.message = std::move(message);
      error.request = request;
      self->runErrorInterceptors(call, 0, std::move(error));
    };
    if (cancelled) return toErrorChain(HttpError::Kind::cancel, request.cancelToken->reason());
    if (timing->timedOut) {
      const HttpClientOptions& o = self->options_;
      switch (*timing->timedOut) {
        case HttpError::Kind::connectionTimeout:
          return toErrorChain(*timing->timedOut, "The connection took longer than " + millis(o.connectTimeout));
        case HttpError::Kind::sendTimeout:
          return toErrorChain(*timing->timedOut, "Sending the request took longer than " + millis(request.sendTimeout.value_or(o.sendTimeout)));
        default:
          return toErrorChain(*timing->timedOut, "Receiving the answer took longer than " + millis(request.receiveTimeout.value_or(o.receiveTimeout)));
      }
    }
    if (!status.isValid() || transportFailed(reply->error()))
      return toErrorChain(HttpError::Kind::connectionError, reply->errorString().toStdString());
    if (saveFailure) return toErrorChain(HttpError::Kind::unknown, *saveFailure);

    HttpResponse response;
    response.statusCode = status.toInt();
    response.request = request;
    for (const auto& pair : reply->rawHeaderPairs())
      response.headers.emplace_back(pair.first.toStdString(), pair.second.toStdString());
    if (streamsBody()) {
      QByteArray rest = reply->readAll();
      if (!rest.isEmpty()) call->deliver([onData = request.onData, rest = std::move(rest)] { onData(rest); });
    } else if (!partFile) {
      response.body = reply->readAll();
    }

    auto deliver = [self, call](HttpResponse r) {
      if (self->options_.validateStatus(r.statusCode)) {
        self->runResponseInterceptors(call, 0, std::move(r));
        return;
      }
      HttpError error;
      error.kind = HttpError::Kind::badResponse;
      error.message = "The request returned an invalid status code of " + std::to_string(r.statusCode) + ".";
      error.request = r.request;
      error.response = std::move(r);
      self->runErrorInterceptors(call, 0, std::move(error));
    };
    if (response.body.isEmpty() || !looksLikeJson(response.headers)) {
      deliver(std::move(response));
      return;
    }
    if (static_cast<size_t>(response.body.size()) < self->options_.backgroundDecodeThreshold) {
      response.data = decodeJson(response.body);
      deliver(std::move(response));
      return;
    }
    // Large bodies are decoded on a worker and handed back to the network thread.
    const QByteArray body = response.body;
    auto* watcher = new QFutureWatcher<Json>();
    QObject::connect(watcher, &QFutureWatcher<Json>::finished, watcher,
                     [watcher, deliver, response = std::move(response)]() mutable {
                       response.data = watcher->result();
                       watcher->deleteLater();
                       deliver(std::move(response));
                     });
    watcher->setFuture(QtConcurrent::run([body] { return decodeJson(body); }));
  });

  // Last, once every handler is in place: aborting ends the reply at once.
  if (request.cancelToken) {
    request.cancelToken->setOnCancel([network, reply = QPointer<QNetworkReply>(reply)] {
      network->run([reply] {
        if (reply) reply->abort();
      });
    });
    if (request.cancelToken->isCancelled()) reply->abort();  // cancelled while the reply was being made
  }
}

}  // namespace kestrun::http
