#include "core/features/agent/local/llm/model_discovery.h"

#include <QPromise>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/http/http_client.h"
#include "core/kernel/errors.h"

namespace kestrun::agent {

namespace {

std::string trimmedModelText(const Json& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return {};
  const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
  return text.trimmed().toStdString();
}

// The entries of the answer's list, or a FormatError naming the service.
const Json& modelList(const Json& answer, const char* key, const char* service) {
  static const Json none;
  auto it = answer.is_object() ? answer.find(key) : answer.end();
  if (!answer.is_object() || it == answer.end() || !it->is_array())
    throw FormatError(std::string(service) + " returned an invalid models response.");
  return it == answer.end() ? none : *it;
}

// "/v1/models" for a base without a path, else the base's path without one trailing slash + "/models".
std::string withModelsPath(const std::string& base) {
  QUrl url(QString::fromStdString(base));
  QString path = url.path();
  const bool hasSegment = !path.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty();
  if (!hasSegment) {
    path = QStringLiteral("/v1");
  } else if (path.endsWith(QLatin1Char('/'))) {
    path.chop(1);
  }
  url.setPath(path + QStringLiteral("/models"));
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

ModelListApi::ModelListApi(std::string serviceName, Timeouts timeouts) : serviceName_(std::move(serviceName)) {
  http::HttpClientOptions options;
  options.connectTimeout = timeouts.connect;
  options.receiveTimeout = timeouts.receive;
  client_ = std::make_shared<http::HttpClient>(std::move(options));
}

ModelListApi::~ModelListApi() = default;

std::string ModelListApi::unauthorisedMessage(int status) const {
  return serviceName_ + " returned HTTP " + std::to_string(status) + ".";
}

std::string ModelListApi::checkedBase(const std::string& baseUrl) const {
  const QString trimmed = QString::fromStdString(baseUrl).trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
    throw FormatError("Enter a valid " + serviceName_ + " base URL.");
  return trimmed.toStdString();
}

QFuture<std::vector<LmStudioModel>> ModelListApi::listModels(const std::string& apiKey, const std::string& baseUrl) {
  std::string uri;
  try {
    uri = modelsUri(baseUrl);
  } catch (...) {
    return QtFuture::makeExceptionalFuture<std::vector<LmStudioModel>>(std::current_exception());
  }
  http::HttpRequest request;
  request.path = uri;
  const std::string key = QString::fromStdString(apiKey).trimmed().toStdString();
  if (alwaysSendsKey() || !key.empty()) http::setHeader(request.headers, "Authorization", "Bearer " + key);

  auto promise = std::make_shared<QPromise<std::vector<LmStudioModel>>>();
  promise->start();
  QFuture<std::vector<LmStudioModel>> future = promise->future();
  client_->send(std::move(request), [promise, uri, service = serviceName_, on401 = unauthorisedMessage(401), parse = parser()](http::Outcome outcome) {
    try {
      if (auto* failure = std::get_if<http::HttpError>(&outcome)) {
        if (!failure->response) throw LocalServerApiException("Could not connect to " + service + ".", uri);
        const int status = failure->response->statusCode;
        throw LocalServerApiException(
            status == 401 ? on401 : service + " returned HTTP " + std::to_string(status) + ".", uri);
      }
      const auto& response = std::get<http::HttpResponse>(outcome);
      const Json answer =
          response.data.is_null() ? Json::parse(response.body.toStdString(), nullptr, false) : response.data;
      std::vector<LmStudioModel> models = parse(answer);
      std::stable_sort(models.begin(), models.end(), [](const LmStudioModel& a, const LmStudioModel& b) {
        // Plain code-unit order: upper case before lower case.
        return QString::fromStdString(a.displayName).compare(QString::fromStdString(b.displayName)) < 0;
      });
      promise->addResult(std::move(models));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

// ---- OpenAI ----

std::string OpenAiApi::modelsUri(const std::string& baseUrl) const { return withModelsPath(checkedBase(baseUrl)); }

std::string OpenAiApi::unauthorisedMessage(int) const { return "Invalid API key."; }

bool OpenAiApi::isChatModel(const std::string& id) {
  static const QRegularExpression pattern(QStringLiteral("^(gpt-|o[134]-|chatgpt-)"));
  return pattern.match(QString::fromStdString(id)).hasMatch();
}

ModelListApi::Parser OpenAiApi::parser() const {
  return [](const Json& answer) {
    std::vector<LmStudioModel> models;
    for (const Json& entry : modelList(answer, "data", "OpenAI")) {
      if (!entry.is_object()) continue;
      std::string id = trimmedModelText(entry, "id");
      if (!id.empty() && isChatModel(id)) models.push_back({id, id});
    }
    return models;
  };
}

// ---- Ollama ----

std::string OllamaApi::modelsUri(const std::string& baseUrl) const { return withModelsPath(checkedBase(baseUrl)); }

ModelListApi::Parser OllamaApi::parser() const {
  return [](const Json& answer) {
    std::vector<LmStudioModel> models;
    for (const Json& entry : modelList(answer, "data", "Ollama")) {
      if (!entry.is_object()) continue;
      std::string id = trimmedModelText(entry, "id");
      if (!id.empty()) models.push_back({id, id});
    }
    return models;
  };
}

// ---- LM Studio ----

std::string LmStudioApi::modelsUri(const std::string& baseUrl) const {
  QUrl url(QString::fromStdString(checkedBase(baseUrl)));
  url.setPath(QStringLiteral("/api/v1/models"));
  url.setQuery(QString());
  url.setFragment(QString());
  return url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
}

ModelListApi::Parser LmStudioApi::parser() const {
  return [](const Json& answer) {
    std::vector<LmStudioModel> models;
    for (const Json& entry : modelList(answer, "models", "LM Studio")) {
      if (!entry.is_object()) continue;
      auto type = entry.find("type");
      if (type != entry.end() && !type->is_null() && !(type->is_string() && type->get<std::string>() == "llm")) continue;
      std::string id = trimmedModelText(entry, "key");
      if (id.empty()) continue;
      std::string name = trimmedModelText(entry, "display_name");
      models.push_back({id, name.empty() ? id : name});
    }
    return models;
  };
}

}  // namespace kestrun::agent
