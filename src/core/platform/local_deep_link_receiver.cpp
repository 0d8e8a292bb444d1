#include "core/platform/local_deep_link_receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/config/kestrun_config.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

constexpr int kLinkConnectionLifetimeMs = 5000;

// The user id of the process at the other end of a connected local socket, or none.
std::optional<uid_t> linkPeerUid(int fd) {
#if defined(__linux__)
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials.uid;
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
  return uid;
#endif
}

bool linkPeerIsThisUser(int fd) {
  const auto uid = linkPeerUid(fd);
  return uid && *uid == geteuid();
}

// A connected client socket to `path`, or -1.
int connectLinkSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool waitLinkSocket(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, remainingMs(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

LocalDeepLinkReceiver::LocalDeepLinkReceiver(std::optional<QString> launchLink, QString socketPath, QObject* parent)
    : DeepLinkReceiver(parent),
      launchLink_(std::move(launchLink)),
      socketPath_(std::move(socketPath)),
      server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &LocalDeepLinkReceiver::acceptPending);
}

LocalDeepLinkReceiver::~LocalDeepLinkReceiver() { server_->close(); }

bool LocalDeepLinkReceiver::isListening() const { return server_->isListening(); }

bool LocalDeepLinkReceiver::listen() {
  if (server_->isListening()) return true;
  // Checked first: the server makes its socket aside and renames it into place, which would take the
  // path over from a running instance.
  if (deepLinkSocketAnswers(socketPath_.toStdString())) {
    getLogger().info("[DeepLinkReceiver] Another running Kestrun receives the links; this one takes none");
    return false;
  }
  QDir().mkpath(QFileInfo(socketPath_).absolutePath());
  if (server_->listen(socketPath_)) return true;
  if (server_->serverError() == QAbstractSocket::AddressInUseError) {
    // Left behind by a process that ended without closing it.
    QLocalServer::removeServer(socketPath_);
    if (server_->listen(socketPath_)) return true;
  }
  getLogger().warning("[DeepLinkReceiver] Cannot receive links", server_->errorString().toStdString());
  return false;
}

void LocalDeepLinkReceiver::acceptPending() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!linkPeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
      getLogger().warning("[DeepLinkReceiver] Refused a link from another user");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A sender that never finishes its line does not hold the connection.
    QTimer::singleShot(kLinkConnectionLifetimeMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLink(socket); });
    if (socket->bytesAvailable() > 0) readLink(socket);
  }
}

void LocalDeepLinkReceiver::readLink(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxLinkBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaxLinkBytes + 2).trimmed();
  if (line.size() > kMaxLinkBytes) {
    socket->abort();
    return;
  }
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  emit linkReceived(QString::fromUtf8(line));
  socket->write("ok\n");
  socket->flush();
  socket->disconnectFromServer();
}

QString defaultDeepLinkSocketPath() {
  const QString name = QString::fromStdString(namespacedStorageName("kestrun"));
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QStringLiteral("/") + name + "-links";
  return QDir::tempPath() + QStringLiteral("/") + name + "-links-" + QString::number(geteuid());
}

std::optional<std::string> deepLinkInArguments(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument.size() < 8) continue;
    std::string scheme = argument.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "kestrun:") return argument;
  }
  return std::nullopt;
}

bool deepLinkSocketAnswers(const std::string& socketPath) {
  const int fd = connectLinkSocket(socketPath);
  if (fd < 0) return false;
  const bool ours = linkPeerIsThisUser(fd);
  ::close(fd);
  return ours;
}

bool forwardDeepLink(const std::string& socketPath, const std::string& link, std::chrono::milliseconds timeout) {
  if (link.empty() || link.size() > static_cast<size_t>(LocalDeepLinkReceiver::kMaxLinkBytes) ||
      link.find('\n') != std::string::npos)
    return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const int fd = connectLinkSocket(socketPath);
  if (fd < 0) return false;
  // The link may carry an authorisation code: it goes only to a listener of this user.
  bool delivered = linkPeerIsThisUser(fd);
  const std::string line = link + "\n";
  size_t sent = 0;
  while (delivered && sent < line.size()) {
    if (!waitLinkSocket(fd, POLLOUT, deadline)) {
      delivered = false;
      break;
    }
    const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      delivered = false;
    else
      sent += static_cast<size_t>(n);
  }
  std::string answer;
  while (delivered && answer.find('\n') == std::string::npos && answer.size() < 16) {
    if (!waitLinkSocket(fd, POLLIN, deadline)) {
      delivered = false;
      break;
    }
    char buffer[16];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return delivered && answer.rfind("ok\n", 0) == 0;
}

}  // namespace kestrun
