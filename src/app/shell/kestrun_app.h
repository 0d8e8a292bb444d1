#pragma once
// The app widget of one app instance: shows the loading placeholder while the initialisation sequence runs
// on a worker thread, then the app's content.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/shell/app_initialization.h"
#include "core/kernel/json.h"

class QStackedLayout;

namespace kestrun {

class ContentGate;

class KestrunApp : public QWidget {
  Q_OBJECT
 public:
  KestrunApp(std::optional<std::string> windowId, Json windowArguments, QWidget* parent = nullptr);

  const std::optional<std::string>& windowId() const { return windowId_; }
  const Json& windowArguments() const { return windowArguments_; }
  bool isMainWindow() const { return !windowId_.has_value(); }
  // Set once the sequence has finished.
  const std::optional<AppInitializationData>& initializationData() const { return data_; }
  ContentGate* contentGate() const { return gate_; }

 signals:
  void initialized();

 private:
  void showContent(AppInitializationData data);

  std::optional<std::string> windowId_;
  Json windowArguments_;
  std::optional<AppInitializationData> data_;
  QStackedLayout* stack_;
  ContentGate* gate_ = nullptr;
};

}  // namespace kestrun
