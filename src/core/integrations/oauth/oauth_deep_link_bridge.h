#pragma once
// Ties the deep-link handler to the start-up sequence; nothing looks it up after registration.
#include <memory>

namespace kestrun {

class DeepLinkHandler;

class OAuthDeepLinkBridge {
 public:
  explicit OAuthDeepLinkBridge(std::shared_ptr<DeepLinkHandler> handler) : handler_(std::move(handler)) {}
  void initialize() { initialized_ = true; }
  bool isInitialized() const { return initialized_; }

 private:
  std::shared_ptr<DeepLinkHandler> handler_;
  bool initialized_ = false;
};

}  // namespace kestrun
