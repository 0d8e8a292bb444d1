#include "core/features/agent/chat/visualization_artifacts.h"

#include <array>
#include <map>
#include <charconv>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/kernel/errors.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/kestrun_time_range.h"
#include "core/widget_spec/widget_data.h"
#include "core/widget_spec/widget_layout.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

constexpr std::array<ArgbColor, 5> kSeriesPalette = {0xFF2563EB, 0xFFF97316, 0xFF10B981, 0xFF8B5CF6, 0xFFEF4444};
constexpr const char* kDefaultVisualizationTitle = "Generated visualization";

VisualizationArtifactValidationError artifactError(std::string message, std::optional<std::string> hint) {
  return {std::move(message), std::move(hint)};
}

// The text form of a payload value; null and missing count as absent.
std::optional<std::string> textForm(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  return valueToText(*it);
}

const std::string& requireTextValue(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) throw TypeError(std::string("visualization '") + key + "' is not text");
  return it->get_ref<const std::string&>();
}

AssistantContentBlockPtr buildBlock(const Json& artifact) {
  const std::string& xField = requireTextValue(artifact, "xField");
  Json datasetMap = Json::object();
  datasetMap["fields"] = artifact["fields"];
  datasetMap["rows"] = artifact["rows"];
  datasetMap["xField"] = xField;
  const auto dataset = InlineDatasetData::fromMap(datasetMap);

  // Every field of the artifact (not only the dataset's first eight) may style its series; a later one wins.
  std::map<std::string, Json> settings;
  for (const auto& field : artifact["fields"])
    if (field.is_object() && field.contains("key") && !field["key"].is_null())
      settings[valueToText(field["key"])] = field;

  const XAxisType xAxisType = visualization::inferXAxisType(*dataset);
  GraphType defaultGraphType = GraphType::line;
  if (const auto g = textForm(artifact, "graphType")) defaultGraphType = attemptToParseEnum<GraphType>(*g).value_or(GraphType::line);

  std::vector<ChartSeries> series;
  for (const auto& field : dataset->fields) {
    if (field.key == dataset->xField) continue;
    ChartSeries s;
    const size_t i = series.size();
    s.key = field.key;
    s.graphType = defaultGraphType;
    std::optional<ArgbColor> color;
    if (const auto it = settings.find(field.key); it != settings.end()) {
      if (const auto g = textForm(it->second, "graphType"))
        s.graphType = attemptToParseEnum<GraphType>(*g).value_or(defaultGraphType);
      if (it->second.contains("color")) color = visualization::parseColor(it->second["color"]);
    }
    s.color = color.value_or(kSeriesPalette[i % kSeriesPalette.size()]);
    s.position = static_cast<int64_t>(i);
    s.overrideThemeColor = true;
    series.push_back(std::move(s));
  }

  std::string title;
  if (const auto it = artifact.find("title"); it != artifact.end() && !it->is_null()) {
    if (!it->is_string()) throw TypeError("visualization 'title' is not text");
    title = trimmed(it->get<std::string>());
  }
  if (title.empty()) title = kDefaultVisualizationTitle;

  auto presentation = std::make_shared<ChartPresentation>(std::move(series), xAxisType);
  if (xAxisType == XAxisType::category) presentation->xAxis = dataset->xField;

  WidgetLayout layout;
  layout.width = 5;
  layout.height = 4;
  const std::string widgetId = generateRandomUuid();
  const KestrunWidgetSpecV2 spec(widgetId, title, WidgetKind::visualization, layout, dataset, presentation,
                                 KestrunTimeRange{});
  return std::make_shared<const AssistantWidgetContentBlock>(widgetId, spec.toMap());
}

}  // namespace

std::optional<VisualizationArtifactValidationError> validateVisualizationArtifact(const Json& payload) {
  if (!payload.is_object())
    return artifactError("emit_visualization expects a Map<String, dynamic> payload.",
                         "Pass a map with kind/title/xField/fields/rows (see the run_code guide).");
  const std::string kind = textForm(payload, "kind").value_or("chart");
  if (kind != "chart")
    return artifactError("emit_visualization: unsupported kind '" + kind + "'; only 'chart' is supported.",
                         "Set 'kind': 'chart' (or omit it).");
  const auto fields = payload.find("fields");
  if (fields == payload.end() || !fields->is_array())
    return artifactError("emit_visualization: 'fields' must be a list of field definitions.",
                         "Use fields: [{'key': 'value', 'name': 'Value'}].");
  if (fields->empty())
    return artifactError("emit_visualization: 'fields' must contain at least one series.",
                         "Add a field, e.g. {'key': 'hrv', 'name': 'HRV'}.");
  for (const auto& field : *fields) {
    const auto key = field.is_object() ? textForm(field, "key") : std::nullopt;
    if (!key || key->empty())
      return artifactError("emit_visualization: each field must be a map with a non-empty 'key'.", std::nullopt);
  }
  const auto xField = textForm(payload, "xField");
  if (!xField || xField->empty())
    return artifactError("emit_visualization: 'xField' must be a non-empty string naming the x-axis column.",
                         "Set 'xField' to a row key, e.g. 'date'.");
  const auto rows = payload.find("rows");
  if (rows == payload.end() || !rows->is_array())
    return artifactError("emit_visualization: 'rows' must be a list of data row maps.",
                         "Provide rows mapping the xField and series keys to values.");
  if (rows->empty())
    return artifactError("emit_visualization: 'rows' must contain at least one data row.",
                         "Add at least one row mapping the xField and series keys.");
  bool hasSeries = false;
  for (const auto& field : *fields) hasSeries = hasSeries || *textForm(field, "key") != *xField;
  if (!hasSeries)
    return artifactError("emit_visualization: at least one field 'key' must differ from xField '" + *xField +
                             "' to plot a series.",
                         "Add a value field whose key is not the x-axis column.");
  return std::nullopt;
}

std::vector<AssistantContentBlockPtr> buildRunCodeVisualizationBlocks(const Json& runCodeData) {
  std::vector<AssistantContentBlockPtr> blocks;
  if (!runCodeData.is_object()) return blocks;
  const auto list = runCodeData.find("visualizations");
  if (list == runCodeData.end() || !list->is_array()) return blocks;
  for (const auto& artifact : *list) {
    if (validateVisualizationArtifact(artifact)) continue;
    try {
      blocks.push_back(buildBlock(artifact));
    } catch (const std::exception&) {
      // An artifact whose widget cannot be built is left out; the others still are.
    }
  }
  return blocks;
}

namespace visualization {

XAxisType inferXAxisType(const InlineDatasetData& dataset) {
  for (const auto& row : dataset.rows) {
    const auto it = row.find(dataset.xField);
    if (it == row.end() || it->is_null()) continue;
    if (it->is_string()) return DateTime::tryParse(it->get_ref<const std::string&>()) ? XAxisType::date : XAxisType::category;
    if (it->is_number()) return XAxisType::record;
    return XAxisType::category;
  }
  return XAxisType::category;
}

std::optional<ArgbColor> parseColor(const Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned())
    return static_cast<ArgbColor>(value.get<int64_t>() & 0xFFFFFFFF);
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash, 1);
  if (text.size() == 6) text = "FF" + text;
  uint64_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<ArgbColor>(parsed & 0xFFFFFFFF);
}

}  // namespace visualization
}  // namespace kestrun
