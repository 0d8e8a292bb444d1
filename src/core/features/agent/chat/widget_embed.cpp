#include "core/features/agent/chat/widget_embed.h"

#include <nlohmann/json.hpp>

#include "core/logging/kestrun_logger.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

std::string errorEmbed(const std::string& widgetId) {
  const Json error = {{"version", 2},
                      {"title", "Error Widget"},
                      {"kind", "visualization"},
                      {"data", {{"type", "staticContent"}}},
                      {"presentation", {{"view", "note"}}}};
  return "@@widget[" + widgetId + "] " + error.dump();
}

}  // namespace

std::string generateMarkdownSyntax(const std::string& widgetId, const Json& spec) {
  try {
    if (!spec.is_object()) throw std::invalid_argument("the widget specification is not a map");
    Json copy = spec;
    copy.erase("id");
    copy.erase("x");
    copy.erase("y");
    copy["version"] = 2;
    if (!copy.contains("title") || copy["title"].is_null()) copy["title"] = "Embedded Widget";
    if (!copy.contains("layout") || copy["layout"].is_null())
      copy["layout"] = Json{{"x", 0}, {"y", 0}, {"z", 0}, {"width", 2}, {"height", 2}};
    return "@@widget[" + widgetId + "] " + copy.dump();
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error generating markdown syntax: ") + e.what());
    return errorEmbed(widgetId);
  }
}

KestrunWidgetSpecV2 prepareAgentWidgetSpecForChatDisplay(const KestrunWidgetSpecV2& spec) {
  KestrunWidgetSpecV2 out = spec.copyWithLayout({.hideHeader = true});
  if (const auto* chart = spec.presentationAs<ChartPresentation>()) {
    auto presentation = std::make_shared<ChartPresentation>(*chart);
    presentation->showLegend = false;
    out = out.copyWith({.presentation = presentation});
  }
  return out;
}

WidgetRenderController& widgetRenderController() {
  static auto* controller = new WidgetRenderController();
  return *controller;
}

}  // namespace kestrun
