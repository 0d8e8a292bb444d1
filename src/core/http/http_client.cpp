#include "core/http/http_client.h"

#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrun::http {

struct HttpClient::Call {
  Completion done;
  bool finished = false;
  void finish(Outcome outcome) {
    if (finished) return;
    finished = true;
    done(std::move(outcome));
  }
};

namespace {

bool looksLikeJson(const Headers& headers) {
  const std::string* type = findHeader(headers, "Content-Type");
  return type && type->find("json") != std::string::npos;
}

Json decodeJson(const QByteArray& body) {
  Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (parsed.is_discarded()) return Json(std::string(body.constData(), static_cast<size_t>(body.size())));
  return parsed;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), network_(new QNetworkAccessManager) {}

HttpClient::~HttpClient() { network_->deleteLater(); }

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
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
  request.uri = resolveUri(request);
  runRequestInterceptors(call, 0, std::move(request));
}

Outcome HttpClient::sendAndWait(HttpRequest request) {
  std::optional<Outcome> result;
  QEventLoop loop;
  send(std::move(request), [&](Outcome o) {
    result = std::move(o);
    loop.quit();
  });
  if (!result) loop.exec();
  return std::move(*result);
}

void HttpClient::runRequestInterceptors(std::shared_ptr<Call> call, size_t index, HttpRequest request) {
  if (index >= interceptors_.size()) {
    perform(call, std::move(request));
    return;
  }
  auto self = shared_from_this();
  interceptors_[index]->onRequest(
      std::move(request),
      {[self, call, index](HttpRequest r) { self->runRequestInterceptors(call, index + 1, std::move(r)); },
       [self, call, index](HttpResponse r) { self->runResponseInterceptors(call, index + 1, std::move(r)); },
       [self, call, index](HttpError e) { self->runErrorInterceptors(call, index + 1, std::move(e)); }});
}

void HttpClient::runResponseInterceptors(std::shared_ptr<Call> call, size_t index, HttpResponse response) {
  if (index >= interceptors_.size()) {
    call->finish(std::move(response));
    return;
  }
  auto self = shared_from_this();
  interceptors_[index]->onResponse(
      std::move(response),
      {[self, call, index](HttpResponse r) { self->runResponseInterceptors(call, index + 1, std::move(r)); },
       [self, call, index](HttpError e) { self->runErrorInterceptors(call, index + 1, std::move(e)); },
       [call](HttpResponse r) { call->finish(std::move(r)); }});
}

void HttpClient::runErrorInterceptors(std::shared_ptr<Call> call, size_t index, HttpError error) {
  if (index >= interceptors_.size()) {
    call->finish(std::move(error));
    return;
  }
  auto self = shared_from_this();
  interceptors_[index]->onError(
      std::move(error),
      {[self, call, index](HttpError e) { self->runErrorInterceptors(call, index + 1, std::move(e)); },
       [self, call, index](HttpResponse r) { self->runResponseInterceptors(call, index + 1, std::move(r)); },
       [call](HttpResponse r) { call->finish(std::move(r)); }});
}

void HttpClient::perform(std::shared_ptr<Call> call, HttpRequest request) {
  QNetworkRequest qreq{QUrl(QString::fromStdString(request.uri))};
  QByteArray body = request.rawBody;
  if (request.jsonBody) {
    body = QByteArray::fromStdString(request.jsonBody->dump());
    if (!findHeader(request.headers, "Content-Type")) setHeader(request.headers, "Content-Type", "application/json");
  }
  for (const auto& [k, v] : request.headers) qreq.setRawHeader(QByteArray::fromStdString(k), QByteArray::fromStdString(v));
  qreq.setTransferTimeout(static_cast<int>(std::max(options_.sendTimeout, options_.receiveTimeout).count()));
  qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

  if (request.cancelToken && request.cancelToken->isCancelled()) {
    HttpError error;
    error.kind = HttpError::Kind::cancel;
    error.message = request.cancelToken->reason();
    error.request = request;
    runErrorInterceptors(call, 0, std::move(error));
    return;
  }
  QNetworkReply* reply =
      network_->sendCustomRequest(qreq, QByteArray::fromStdString(request.method), body.isEmpty() ? QByteArray() : body);

  // Downloads stream into "<target>.part", which becomes the target only for a successful answer.
  std::shared_ptr<QFile> partFile;
  if (!request.saveToPath.empty()) {
    partFile = std::make_shared<QFile>(QString::fromStdString(request.saveToPath + ".part"));
    if (!partFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      reply->abort();
      reply->deleteLater();
      HttpError error;
      error.kind = HttpError::Kind::unknown;
      error.message = "Cannot write " + request.saveToPath + ": " + partFile->errorString().toStdString();
      error.request = request;
      runErrorInterceptors(call, 0, std::move(error));
      return;
    }
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, partFile] { partFile->write(reply->readAll()); });
    if (request.onReceiveProgress)
      QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                       [progress = request.onReceiveProgress](qint64 received, qint64 total) {
                         progress(received, total > 0 ? total : -1);
                       });
  }
  if (request.cancelToken) request.cancelToken->setOnCancel([reply = QPointer<QNetworkReply>(reply)] {
    if (reply) reply->abort();
  });

  // Until the first byte of the answer arrives, the connect time-out applies.
  auto* connectTimer = new QTimer(reply);
  connectTimer->setSingleShot(true);
  auto timedOutConnecting = std::make_shared<bool>(false);
  QObject::connect(connectTimer, &QTimer::timeout, reply, [reply, timedOutConnecting] {
    *timedOutConnecting = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
  connectTimer->start(options_.connectTimeout);

  auto self = shared_from_this();
  QObject::connect(reply, &QNetworkReply::finished, reply, [self, call, reply, request, timedOutConnecting,
                                                          partFile]() mutable {
    reply->deleteLater();
    if (request.cancelToken) request.cancelToken->setOnCancel(nullptr);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool cancelled = request.cancelToken && request.cancelToken->isCancelled();
    std::optional<std::string> saveFailure;  // the answer arrived but could not be stored as the target
    if (partFile) {
      partFile->write(reply->readAll());
      const bool written = partFile->error() == QFileDevice::NoError;
      partFile->close();
      const int code = status.isValid() ? status.toInt() : 0;
      if (!cancelled && reply->error() == QNetworkReply::NoError && code >= 200 && code < 300) {
        QFile::remove(QString::fromStdString(request.saveToPath));
        if (!written || !partFile->rename(QString::fromStdString(request.saveToPath))) {
          saveFailure = "Cannot write " + request.saveToPath + ": " + partFile->errorString().toStdString();
          partFile->remove();
        }
      } else {
        partFile->remove();  // an error answer is never left where the target should be
      }
    }
    // A connection that breaks or times out after the status line arrived fails the request: the body
    // is incomplete. Errors Qt derives from the status itself (4xx, 5xx) are left to the status check.
    const QNetworkReply::NetworkError failure = reply->error();
    const bool transportFailed = failure != QNetworkReply::NoError &&
                                 ((failure < QNetworkReply::ContentAccessDenied &&
                                   failure != QNetworkReply::ProxyAuthenticationRequiredError) ||
                                  failure == QNetworkReply::ProtocolFailure);
    if (cancelled || !status.isValid() || transportFailed) {
      HttpError error;
      error.request = request;
      error.message = cancelled ? request.cancelToken->reason() : reply->errorString().toStdString();
      if (cancelled)
        error.kind = HttpError::Kind::cancel;
      else if (*timedOutConnecting)
        error.kind = HttpError::Kind::connectionTimeout;
      else if (reply->error() == QNetworkReply::OperationCanceledError)
        error.kind = HttpError::Kind::receiveTimeout;  // the transfer time-out aborts this way
      else
        error.kind = HttpError::Kind::connectionError;
      self->runErrorInterceptors(call, 0, std::move(error));
      return;
    }
    if (saveFailure) {
      HttpError error;
      error.kind = HttpError::Kind::unknown;
      error.message = *saveFailure;
      error.request = request;
      self->runErrorInterceptors(call, 0, std::move(error));
      return;
    }
    HttpResponse response;
    response.statusCode = status.toInt();
    response.request = request;
    for (const auto& pair : reply->rawHeaderPairs())
      response.headers.emplace_back(pair.first.toStdString(), pair.second.toStdString());
    if (!partFile) response.body = reply->readAll();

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
    // Large bodies are decoded off this thread and handed back here.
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
}

}  // namespace kestrun::http
