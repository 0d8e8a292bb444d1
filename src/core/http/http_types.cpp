#include "core/http/http_types.h"

#include <algorithm>
#include <cctype>

namespace kestrun::http {
namespace {
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

const std::string* findHeader(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return &v;
  return nullptr;
}

void setHeader(Headers& headers, const std::string& name, const std::string& value) {
  for (auto& [k, v] : headers)
    if (sameName(k, name)) {
      v = value;
      return;
    }
  headers.emplace_back(name, value);
}

void removeHeader(Headers& headers, std::string_view name) {
  headers.erase(std::remove_if(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); }),
                headers.end());
}

void CancelToken::cancel(const std::string& reason) {
  std::function<void()> onCancel;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    reason_ = reason;
    cancelled_ = true;
    onCancel = onCancel_;
  }
  if (onCancel) onCancel();
}

void CancelToken::setOnCancel(std::function<void()> onCancel) {
  std::lock_guard lock(mutex_);
  onCancel_ = std::move(onCancel);
}

bool HttpRequest::extraFlag(const char* key) const {
  const auto it = extra.find(key);
  return it != extra.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace kestrun::http
