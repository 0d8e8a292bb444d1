#pragma once
// What the two AI chat boxes of the dashboard share about one request: the loading flag and the signals
// their views follow, waiting for the use case's future on the UI thread, and turning its outcome (value,
// failure, thrown error, cancelled future) into exactly one of three calls.
#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <exception>
#include <functional>
#include <string>

#include "core/features/home/usecases/widget_generation_use_cases.h"

namespace kestrun {

class WidgetChatRequestController : public QObject {
  Q_OBJECT
 public:
  bool isLoading() const { return loading_; }
  // Sends a non-blank request while none runs; blank text and a second request are ignored.
  virtual void submit(const std::string& text) = 0;

 signals:
  void stateChanged();
  void sweepBurstRequested();  // one burst of the border, after the current frame
  void errorSnackbarRequested(const QString& message);

 protected:
  // `logName` prefixes the log lines ("GenerateWidgetChatInterface").
  WidgetChatRequestController(std::string logName, QObject* parent);
  void setLoading(bool loading);
  // Loading on, and the border's burst after the current frame.
  void beginRequest();
  // A failure of the use case: logged as a warning "<logName>: <title> - <message>"; while this box exists
  // also the snackbar "<title>: <message>" and the end of loading.
  std::function<void(const WidgetCreationFailure&)> failureHandler(const std::string& title);
  // The same for a thrown error, under "Unexpected error", logged at error level.
  std::function<void(const std::string& error)> unexpectedErrorHandler();

 private:
  std::string logName_;
  bool loading_ = false;
};

template <class Value>
struct WidgetRequestHandlers {
  std::function<void(const Value&)> onSuccess;
  std::function<void(const WidgetCreationFailure&)> onFailure;
  std::function<void(const std::string& error)> onUnexpectedError;
};

// Starts the request made by `start` (which may throw) and routes its outcome; never throws itself.
template <class Value>
void runWidgetRequest(const std::function<QFuture<Result<Value, WidgetCreationFailure>>()>& start,
                      WidgetRequestHandlers<Value> handlers) {
  using R = Result<Value, WidgetCreationFailure>;
  auto unexpected = [handlers](const std::string& error) {
    if (handlers.onUnexpectedError) handlers.onUnexpectedError(error);
  };
  QFuture<R> future;
  try {
    future = start();
  } catch (const std::exception& error) {
    unexpected(error.what());
    return;
  }
  future
      .then(QCoreApplication::instance(),
            [handlers, unexpected](QFuture<R> done) {
              try {
                const R result = done.result();
                if (result.isSuccess()) {
                  if (handlers.onSuccess) handlers.onSuccess(result.value());
                } else if (handlers.onFailure) {
                  handlers.onFailure(result.failure());
                }
              } catch (const std::exception& error) {
                unexpected(error.what());
              } catch (...) {
                unexpected("unknown error");
              }
            })
      .onCanceled(QCoreApplication::instance(), [unexpected] { unexpected("The request was cancelled"); });
}

}  // namespace kestrun
