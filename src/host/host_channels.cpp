#include "host/host_channels.h"

#include <QBuffer>
#include <QMainWindow>
#include <QPixmap>

#include "core/platform/cloud_documents.h"
#include "core/platform/method_channel.h"

namespace kestrun {

void setupICloudMethodChannel(QPointer<QObject> owner) {
  MethodChannel(kICloudChannel).setMethodCallHandler([owner](const MethodCall& call) {
    if (!owner) return MethodResult::error("WINDOW_UNAVAILABLE", "Window reference is unavailable");
    if (call.method == "isICloudAvailable") return MethodResult::success(CloudDocuments::isAvailable());
    if (call.method == "getICloudDocumentsPath") {
      const CloudDocuments::PathAnswer answer = CloudDocuments::documentsPath();
      if (answer.path) return MethodResult::success(*answer.path);
      return MethodResult::error(answer.errorCode, answer.errorMessage,
                                 answer.errorDetails.empty() ? EncodableValue() : EncodableValue(answer.errorDetails));
    }
    return MethodResult::notImplemented();
  });
}

void setupScreenshotWindowMethodChannel(QPointer<QMainWindow> window) {
  MethodChannel(kScreenshotChannel).setMethodCallHandler([window](const MethodCall& call) {
    if (!window) return MethodResult::error("WINDOW_UNAVAILABLE", "Window reference is unavailable");
    if (call.method == "setSize") {
      const EncodableMap* args = call.arguments.map();
      const EncodableValue* width = nullptr;
      const EncodableValue* height = nullptr;
      if (args) {
        if (auto it = args->find(EncodableValue("width")); it != args->end()) width = &it->second;
        if (auto it = args->find(EncodableValue("height")); it != args->end()) height = &it->second;
      }
      if (!width || !height || !width->isNumber() || !height->isNumber())
        return MethodResult::error("INVALID_ARGUMENTS", "Expected width and height as numbers");
      // Keep the lower-left corner where it is, as the window system the channel was made for does.
      const QRect before = window->geometry();
      const int w = static_cast<int>(width->toDouble());
      const int h = static_cast<int>(height->toDouble());
      window->setGeometry(before.x(), before.y() + before.height() - h, w, h);
      window->raise();
      window->activateWindow();
      window->update();
      return MethodResult::success();
    }
    if (call.method == "capturePng") {
      QWidget* content = window->centralWidget();
      if (!content) return MethodResult::error("WINDOW_UNAVAILABLE", "Window content view is unavailable");
      if (content->width() <= 0 || content->height() <= 0)
        return MethodResult::error("INVALID_WINDOW_SIZE", "Window has invalid size for screenshot capture");
      const QPixmap pixmap = content->grab();
      if (pixmap.isNull())
        return MethodResult::error("CAPTURE_FAILED", "Failed to initialize bitmap for screenshot capture");
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      if (!pixmap.save(&buffer, "PNG"))
        return MethodResult::error("ENCODE_FAILED", "Failed to encode screenshot PNG data");
      return MethodResult::success(std::vector<uint8_t>(png.begin(), png.end()));
    }
    return MethodResult::notImplemented();
  });
}

}  // namespace kestrun
