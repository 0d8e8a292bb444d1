#pragma once
// The connected / not connected card at the top of an integration page, and the green check beside an
// active integration in the integrations list.
#include <QWidget>
#include <optional>

namespace kestrun {

struct IntegrationConnectionStatusOptions {
  bool isConnected = false;
  QString connectedLabel = QStringLiteral("Connected");
  QString disconnectedLabel = QStringLiteral("Not connected");
  std::optional<QString> message;  // the subtitle while connected
  QWidget* action = nullptr;       // shown only while connected (the card owns it)
  bool isCompact = false;          // phone-sized layout
};

class IntegrationConnectionStatusCard : public QWidget {
  Q_OBJECT
 public:
  explicit IntegrationConnectionStatusCard(IntegrationConnectionStatusOptions options, QWidget* parent = nullptr);
  QString titleText() const;
  QString subtitleText() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  IntegrationConnectionStatusOptions options_;
};

class IntegrationEnabledListIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit IntegrationEnabledListIndicator(double size = 16, QWidget* parent = nullptr);
};

}  // namespace kestrun
