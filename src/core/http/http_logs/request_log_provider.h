#pragma once
// The in-memory log of the hosted-service client's requests: at most 1,000 entries, never persisted.
#include <QObject>
#include <mutex>
#include <vector>

#include "core/http/http_logs/http_request_log.h"

namespace kestrun::http {

class RequestLogProvider : public QObject {
  Q_OBJECT
 public:
  static constexpr size_t kMaxEntries = 1000;

  void addLog(HttpRequestLog entry);
  // Replaces the entry with that id; an id no longer kept changes nothing and notifies nobody.
  void updateLog(const std::string& id, HttpRequestLog entry);
  std::vector<HttpRequestLog> logs() const;  // newest first
  std::optional<HttpRequestLog> find(const std::string& id) const;

 signals:
  void changed();

 private:
  mutable std::mutex mutex_;
  std::vector<HttpRequestLog> entries_;  // oldest first
};

}  // namespace kestrun::http
