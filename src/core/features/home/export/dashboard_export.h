#pragma once
// The dashboard and widget exchange files: pretty JSON with two-space indentation, UTF-8 without a BOM.
#include <string>
#include <vector>

namespace kestrun {

class KestrunWidgetSpecV2;

// {"<name>": [<widget>, ...]} with the name unchanged.
std::string dashboardExportJson(const std::string& name, const std::vector<KestrunWidgetSpecV2>& widgets);
// One widget specification on its own.
std::string widgetExportJson(const KestrunWidgetSpecV2& widget);

// Each of < > : " / \ | ? * becomes "_", then each run of white space one "_"; nothing else changes.
std::string sanitizeFileName(const std::string& name);

// "<sanitised lower-cased name><suffix>": the proposed file name of a save dialog.
std::string exportFileName(const std::string& name, const std::string& suffix);

}  // namespace kestrun
