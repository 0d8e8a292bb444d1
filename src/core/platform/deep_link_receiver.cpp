#include "core/platform/deep_link_receiver.h"

#include <mutex>

namespace kestrun {
namespace {

std::mutex receiverMutex;
std::shared_ptr<DeepLinkReceiver>& installedReceiver() {
  static std::shared_ptr<DeepLinkReceiver> receiver;
  return receiver;
}

}  // namespace

std::shared_ptr<DeepLinkReceiver> sharedDeepLinkReceiver() {
  std::lock_guard lock(receiverMutex);
  return installedReceiver();
}

void setSharedDeepLinkReceiver(std::shared_ptr<DeepLinkReceiver> receiver) {
  std::lock_guard lock(receiverMutex);
  installedReceiver() = std::move(receiver);
}

}  // namespace kestrun
