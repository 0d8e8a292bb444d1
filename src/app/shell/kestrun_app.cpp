#include "app/shell/kestrun_app.h"

#include <QVBoxLayout>

namespace kestrun {

KestrunApp::KestrunApp(std::optional<std::string> windowId, Json windowArguments, QWidget* parent)
    : QWidget(parent), windowId_(std::move(windowId)), windowArguments_(std::move(windowArguments)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setAutoFillBackground(true);
}

}  // namespace kestrun
