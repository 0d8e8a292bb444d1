#pragma once
// Receives links from the platform's deep-link receiver (the launch link and those arriving while the app
// runs), keeps only OAuth callbacks "kestrun://oauth/callback/{service}" and publishes them. Its messages
// go to the console only, never to the log file, and show links with code and state redacted.
//
// Lives on the UI thread; publishing is synchronous, so listeners added later miss earlier callbacks.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/integrations/oauth/oauth_callback.h"

namespace kestrun {

class DeepLinkReceiver;

class DeepLinkHandler : public QObject {
  Q_OBJECT
 public:
  using Print = std::function<void(const std::string&)>;
  using Listener = std::function<void(const OAuthCallback&)>;

  // A null receiver: a platform without deep links (initialize reports it and goes on). `print` defaults
  // to the standard output.
  explicit DeepLinkHandler(std::shared_ptr<DeepLinkReceiver> receiver, Print print = {}, QObject* parent = nullptr);
  ~DeepLinkHandler() override;

  // Handles the launch link, then listens for further links. Runs once; never fails.
  void initialize();
  bool isInitialized() const { return initialized_; }

  // The callback stream. Answers an id for unsubscribe.
  int subscribe(Listener listener);
  void unsubscribe(int id);

  // Parses one link and publishes it when it is an OAuth callback; anything else is dropped.
  void handleUri(const QString& link);

 private:
  void print(const std::string& line) const;
  void publish(const OAuthCallback& callback);

  std::shared_ptr<DeepLinkReceiver> receiver_;
  Print print_;
  bool initialized_ = false;
  std::map<int, Listener> listeners_;
  int nextListener_ = 1;
};

}  // namespace kestrun
