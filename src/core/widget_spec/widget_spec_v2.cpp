#include "core/widget_spec/widget_spec_v2.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

constexpr const char* kUnsupportedJson = "Unsupported widget JSON. Expected KestrunWidgetSpecV2 with version: 2.";

}  // namespace

bool isWidgetSpecVersion2(const Json& widget) {
  const Json* v = jf::present(widget, "version");
  return v && v->is_number() && v->get<double>() == 2.0;
}

KestrunWidgetSpecV2::KestrunWidgetSpecV2(std::string id, std::string title, WidgetKind kind, WidgetLayout layout,
                                         WidgetDataPtr data, WidgetPresentationPtr presentation,
                                         KestrunTimeRange timeRange, std::optional<WidgetContent> content,
                                         std::vector<KestrunFilter> filters)
    : id_(std::move(id)),
      title_(std::move(title)),
      kind_(kind),
      layout_(layout),
      data_(data ? std::move(data) : std::make_shared<StaticContentData>()),
      presentation_(presentation ? std::move(presentation) : std::make_shared<NotePresentation>()),
      content_(std::move(content)),
      timeRange_(std::move(timeRange)),
      filters_(std::move(filters)) {}

KestrunWidgetSpecV2 KestrunWidgetSpecV2::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A widget specification must be a map");
  std::string id = jf::text(map, "id");
  std::string title = jf::text(map, "title");
  WidgetKind kind = WidgetKind::visualization;
  if (const Json* k = jf::present(map, "kind"); k && k->is_string())
    kind = fromName<WidgetKind>(k->get_ref<const std::string&>()).value_or(WidgetKind::visualization);
  const Json* layoutMap = jf::optObject(map, "layout");
  WidgetLayout layout = layoutMap ? WidgetLayout::fromMap(*layoutMap) : WidgetLayout{};
  WidgetDataPtr data;
  if (const Json* d = jf::optObject(map, "data"))
    data = WidgetData::fromMap(*d);
  else
    data = std::make_shared<StaticContentData>();
  WidgetPresentationPtr presentation;
  if (const Json* p = jf::optObject(map, "presentation"))
    presentation = WidgetPresentation::fromMap(*p);
  else
    presentation = std::make_shared<NotePresentation>();
  std::optional<WidgetContent> content;
  if (const Json* c = jf::optObject(map, "content")) content = WidgetContent::fromMap(*c);
  KestrunTimeRange timeRange;
  if (const Json* r = jf::optObject(map, "timeRange")) timeRange = KestrunTimeRange::fromMap(*r);
  auto filters = jf::objectList<KestrunFilter>(map, "filters", [](const Json& e) { return KestrunFilter::fromMap(e); });
  return KestrunWidgetSpecV2(std::move(id), std::move(title), kind, layout, std::move(data), std::move(presentation),
                             std::move(timeRange), std::move(content), std::move(filters));
}

Json KestrunWidgetSpecV2::toMap() const {
  Json m = Json::object();
  m["version"] = kVersion;
  m["id"] = id_;
  m["title"] = title_;
  m["kind"] = std::string(toName(kind_));
  m["layout"] = layout_.toMap();
  m["data"] = data_->toMap();
  m["presentation"] = presentation_->toMap();
  if (content_) m["content"] = content_->toMap();
  m["timeRange"] = timeRange_.toMap();
  Json list = Json::array();
  for (const auto& f : filters_) list.push_back(f.toMap());
  m["filters"] = std::move(list);
  return m;
}

KestrunWidgetSpecV2 KestrunWidgetSpecV2::copyWith(const Changes& c) const {
  KestrunWidgetSpecV2 out = *this;
  if (c.id) out.id_ = *c.id;
  if (c.title) out.title_ = *c.title;
  if (c.layout) out.layout_ = *c.layout;
  if (c.data) out.data_ = c.data;
  if (c.presentation) out.presentation_ = c.presentation;
  if (c.content) out.content_ = c.content;
  if (c.timeRange) out.timeRange_ = *c.timeRange;
  if (c.filters) out.filters_ = *c.filters;
  return out;
}

KestrunWidgetSpecV2 KestrunWidgetSpecV2::copyWithLayout(const WidgetLayout::Changes& changes) const {
  KestrunWidgetSpecV2 out = *this;
  out.layout_ = layout_.copyWith(changes);
  return out;
}

bool KestrunWidgetSpecV2::operator==(const KestrunWidgetSpecV2& o) const {
  return id_ == o.id_ && title_ == o.title_ && kind_ == o.kind_ && layout_ == o.layout_ &&
         (data_ == o.data_ || *data_ == *o.data_) &&
         (presentation_ == o.presentation_ || *presentation_ == *o.presentation_) && content_ == o.content_ &&
         timeRange_ == o.timeRange_ && filters_ == o.filters_;
}

size_t KestrunWidgetSpecV2::hash() const {
  size_t h = std::hash<std::string>()(id_);
  h = hashCombine(h, std::hash<std::string>()(title_));
  h = hashCombine(h, static_cast<size_t>(kind_));
  h = hashCombine(h, layout_.hash());
  h = hashCombine(h, data_->hash());
  h = hashCombine(h, presentation_->hash());
  h = hashCombine(h, content_ ? std::hash<std::string>()(content_->text) : 0x0c);
  h = hashCombine(h, timeRange_.hash());
  size_t fh = 0xf1;
  for (const auto& f : filters_) fh = hashCombine(fh, f.hash());
  return hashCombine(h, fh);
}

std::string KestrunWidgetSpecV2::toString() const {
  return "KestrunWidgetSpecV2(id: " + id_ + ", title: " + title_ + ", view: " + enumToString(view()) + ")";
}

DomainType listWidgetDomainTypeFromSpec(const KestrunWidgetSpecV2& spec) {
  std::optional<std::string> name;
  if (const auto* q = spec.dataAs<MetricsQueryData>())
    name = q->dataset;
  else if (const auto* e = spec.dataAs<EntitySelectionData>())
    name = e->source;
  return name && asciiLower(*name) == "sleep" ? DomainType::sleep : DomainType::training;
}

Json parseWidgetJsonMap(const std::string& input) {
  const std::string body = jf::jsonInputText(input);
  if (body.empty()) throw FormatError("Please enter widget JSON");
  Json decoded;
  try {
    decoded = Json::parse(body);
  } catch (const nlohmann::json::parse_error& e) {
    throw FormatError(e.what());
  }
  if (!decoded.is_object()) throw FormatError("Widget JSON must be a JSON object");
  const Json* taken = nullptr;
  if (const Json* inner = jf::present(decoded, "kestrun_widget"); inner && inner->is_object()) {
    taken = inner;
  } else if (isWidgetSpecVersion2(decoded)) {
    taken = &decoded;
  } else {
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) {
      if (it->is_array() && !it->empty() && isWidgetSpecVersion2(it->front())) {
        taken = &it->front();
        break;
      }
    }
    if (!taken) throw FormatError(kUnsupportedJson);
  }
  if (!isWidgetSpecVersion2(*taken)) throw FormatError(kUnsupportedWidgetSchemaVersion);
  return *taken;
}

KestrunWidgetSpecV2 normalizeGeneratedWidgetTimeRanges(const KestrunWidgetSpecV2& spec, const std::string& context) {
  if (spec.view() != WidgetView::chart) return spec;
  const auto* query = spec.dataAs<MetricsQueryData>();
  if (!query || !query->timeRange || *query->timeRange == spec.timeRange()) return spec;
  getLogger().warning(context +
                      ": Found conflicting chart time ranges; aligning widget.timeRange to data.timeRange. "
                      "widget.timeRange=" +
                      spec.timeRange().toString() + ", data.timeRange=" + query->timeRange->toString());
  return spec.copyWith({.timeRange = *query->timeRange});
}

}  // namespace kestrun
