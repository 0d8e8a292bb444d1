#pragma once
// A widget inside chat text: the "@@widget[<id>] {json}" embed the assistant's answers carry, the
// specification adjusted before the chat draws it inline, and the process-wide channel of widgets to render.
#include <string>

#include <QObject>

#include "core/kernel/json.h"

namespace kestrun {

class KestrunWidgetSpecV2;

// "@@widget[<id>] " + the compact JSON of a copy without "id", "x" and "y", with "version" 2 and a default
// title and layout. The caller's map is untouched; a map that cannot be encoded gives the fixed error embed.
std::string generateMarkdownSyntax(const std::string& widgetId, const Json& spec);

// Header hidden; a chart also loses its legend. Other settings are kept.
KestrunWidgetSpecV2 prepareAgentWidgetSpecForChatDisplay(const KestrunWidgetSpecV2& spec);

struct WidgetWithSchema {
  std::string widgetId;
  Json schema;  // the specification's map form
};

// The chat's widget manager listens here. Nothing publishes yet: the tool that would is not registered.
class WidgetRenderController final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  void widgetRendered(const kestrun::WidgetWithSchema& widget);
};

// Created on first use, lives for the whole process.
WidgetRenderController& widgetRenderController();

}  // namespace kestrun
