#pragma once
// The app widget of one app instance. Its initialisation sequence grows as subsystems land.
#include <QWidget>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun {

class KestrunApp : public QWidget {
  Q_OBJECT
 public:
  KestrunApp(std::optional<std::string> windowId, Json windowArguments, QWidget* parent = nullptr);

  const std::optional<std::string>& windowId() const { return windowId_; }
  const Json& windowArguments() const { return windowArguments_; }

 private:
  std::optional<std::string> windowId_;
  Json windowArguments_;
};

}  // namespace kestrun
