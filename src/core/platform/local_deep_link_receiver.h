#pragma once
// Deep links on a desktop without an application bundle. The desktop entry of the URL scheme starts
// `kestrun <link>`; while the app runs, that process hands the link to the main window's process through
// a per-user local socket and ends. The protocol is one line: the link and a line break, answered by "ok".
// Both ends check that the other runs as the same user, so no other account can plant or catch a link.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/deep_link_receiver.h"

class QLocalServer;
class QLocalSocket;

namespace kestrun {

class LocalDeepLinkReceiver final : public DeepLinkReceiver {
  Q_OBJECT
 public:
  // Longest link accepted over the socket; a longer line closes the connection unanswered.
  static constexpr int kMaxLinkBytes = 16 * 1024;

  LocalDeepLinkReceiver(std::optional<QString> launchLink, QString socketPath, QObject* parent = nullptr);
  ~LocalDeepLinkReceiver() override;

  std::optional<QString> initialLink() override { return launchLink_; }

  // Starts receiving. False (and logged) when another running instance already receives the links or
  // the socket cannot be made; the launch link is still served then.
  bool listen();
  bool isListening() const;
  const QString& socketPath() const { return socketPath_; }

 private:
  void acceptPending();
  void readLink(QLocalSocket* socket);

  std::optional<QString> launchLink_;
  QString socketPath_;
  QLocalServer* server_;
};

// The per-user socket: in $XDG_RUNTIME_DIR, else in the temporary folder with the user id in its name.
QString defaultDeepLinkSocketPath();

// The first argument that is a "kestrun:" link (scheme compared without case), or none.
std::optional<std::string> deepLinkInArguments(const std::vector<std::string>& arguments);

// Hands `link` to the process listening on `socketPath` and waits for its answer. True only when that
// process, running as this user, confirmed it within `timeout`. Needs no Qt application object.
bool forwardDeepLink(const std::string& socketPath, const std::string& link, std::chrono::milliseconds timeout);

// Whether a process of this user listens on `socketPath`.
bool deepLinkSocketAnswers(const std::string& socketPath);

}  // namespace kestrun
