#pragma once
// The platform's deep-link receiver: the link the process was started with and the links that arrive
// while it runs. One shared instance per process, installed by the host in the main window's process only;
// a secondary window (a process of its own) has none and never receives links.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kestrun {

class DeepLinkReceiver : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The link that started the process, or none. May throw when the platform cannot tell.
  virtual std::optional<QString> initialLink() = 0;

 signals:
  // On the UI thread, one per link that arrived while the process runs.
  void linkReceived(const QString& link);
  // A failure of the link stream; the stream goes on.
  void linkError(const QString& error);
};

// Null until the host installs one.
std::shared_ptr<DeepLinkReceiver> sharedDeepLinkReceiver();
void setSharedDeepLinkReceiver(std::shared_ptr<DeepLinkReceiver> receiver);

}  // namespace kestrun
