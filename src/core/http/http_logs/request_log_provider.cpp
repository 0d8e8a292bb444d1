#include "core/http/http_logs/request_log_provider.h"

namespace kestrun::http {

HttpRequestLog HttpRequestLog::copyWith(std::optional<int> status, std::optional<int64_t> dur,
                                        std::optional<std::map<std::string, std::string>> headers,
                                        std::optional<std::string> error) const {
  HttpRequestLog copy = *this;
  if (status) copy.statusCode = status;
  if (dur) copy.duration = dur;
  if (headers) copy.responseHeaders = std::move(headers);
  if (error) copy.errorMessage = std::move(error);
  return copy;
}

void RequestLogProvider::addLog(HttpRequestLog entry) {
  {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    if (entries_.size() > kMaxEntries)
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<ptrdiff_t>(entries_.size() - kMaxEntries));
  }
  emit changed();
}

void RequestLogProvider::updateLog(const std::string& id, HttpRequestLog entry) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.id == id; });
    if (it == entries_.end()) return;
    *it = std::move(entry);
  }
  emit changed();
}

std::vector<HttpRequestLog> RequestLogProvider::logs() const {
  std::lock_guard lock(mutex_);
  return {entries_.rbegin(), entries_.rend()};
}

std::optional<HttpRequestLog> RequestLogProvider::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->id == id) return *it;
  return std::nullopt;
}

}  // namespace kestrun::http
