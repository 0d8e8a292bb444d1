#include "core/local_agent_core/built_in_resource.h"

#include <QFile>

#include "core/kernel/errors.h"

namespace kestrun::agent {

std::string builtInResourceText(const std::string& path) {
  QFile file(QString::fromStdString(":/local_agent_core/" + path));
  if (!file.open(QIODevice::ReadOnly)) throw StateError("Built-in agent text missing: " + path);
  std::string text = file.readAll().toStdString();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace kestrun::agent
