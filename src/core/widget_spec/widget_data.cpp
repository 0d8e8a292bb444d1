#include "core/widget_spec/widget_data.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/kernel/errors.h"
#include "core/widget_spec/spec_hash.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

std::vector<KestrunFilter> readFilters(const Json& map) {
  return jf::objectList<KestrunFilter>(map, "filters", [](const Json& e) { return KestrunFilter::fromMap(e); });
}

// Present only when the key holds a value, unlike the envelope's range.
std::optional<KestrunTimeRange> readOptionalRange(const Json& map) {
  if (const Json* r = jf::optObject(map, "timeRange")) return KestrunTimeRange::fromMap(*r);
  return std::nullopt;
}

Json filtersToJson(const std::vector<KestrunFilter>& filters) {
  Json list = Json::array();
  for (const auto& f : filters) list.push_back(f.toMap());
  return list;
}

size_t hashRange(const std::optional<KestrunTimeRange>& r) { return r ? r->hash() : 0x7a; }

std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

WidgetDataPtr WidgetData::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("\"data\" must be a map");
  const Json* t = jf::present(map, "type");
  if (!t || !t->is_string())
    throw FormatError("Widget spec 'data' is missing the required 'type' field (got: " +
                      (t ? valueToText(*t) : std::string("null")) +
                      "). Expected one of: metricsQuery, entitySelection, inlineDataset, staticContent.");
  std::string type = t->get<std::string>();
  if (type == "analyticsQuery") type = "metricsQuery";
  if (type == "metricsQuery") return MetricsQueryData::fromMap(map);
  if (type == "entitySelection") return EntitySelectionData::fromMap(map);
  if (type == "inlineDataset") return InlineDatasetData::fromMap(map);
  if (type == "staticContent") return std::make_shared<StaticContentData>();
  throw ArgumentError("Unknown WidgetData type: " + type);
}

// ---- QueryMetric

QueryMetric QueryMetric::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A query metric must be a map");
  QueryMetric m;
  m.key = jf::text(map, "key");
  m.metric = jf::text(map, "metric");
  m.name = jf::text(map, "name");
  m.calculationType = jf::enumOr(map, "calculationType", CalculationType::sum);
  m.filters = readFilters(map);
  m.timeRange = readOptionalRange(map);
  return m;
}

Json QueryMetric::toMap() const {
  Json m = Json::object();
  m["key"] = key;
  m["metric"] = metric;
  m["name"] = name;
  m["calculationType"] = std::string(toName(calculationType));
  m["filters"] = filtersToJson(filters);
  if (timeRange) m["timeRange"] = timeRange->toMap();
  return m;
}

size_t QueryMetric::hash() const {
  size_t h = spec_hash::text(key);
  h = hashCombine(h, spec_hash::text(metric));
  h = hashCombine(h, spec_hash::text(name));
  h = hashCombine(h, static_cast<size_t>(calculationType));
  h = hashCombine(h, spec_hash::each(filters));
  return hashCombine(h, hashRange(timeRange));
}

// ---- MetricsQueryData

std::shared_ptr<const MetricsQueryData> MetricsQueryData::fromMap(const Json& map) {
  auto d = std::make_shared<MetricsQueryData>();
  d->dataset = jf::optText(map, "dataset");
  d->metrics = jf::objectList<QueryMetric>(map, "metrics", [](const Json& e) { return QueryMetric::fromMap(e); });
  d->filters = readFilters(map);
  d->timeRange = readOptionalRange(map);
  d->sourceMergeStrategy = jf::optEnum<SourceMergeStrategy>(map, "sourceMergeStrategy");
  d->fillMissingPoints = jf::boolean(map, "fillMissingPoints", false);
  d->includeTags = jf::boolean(map, "includeTags", false);
  return d;
}

Json MetricsQueryData::toMap() const {
  Json m = Json::object();
  m["type"] = "metricsQuery";
  if (dataset) m["dataset"] = *dataset;
  Json list = Json::array();
  for (const auto& q : metrics) list.push_back(q.toMap());
  m["metrics"] = std::move(list);
  m["filters"] = filtersToJson(filters);
  if (timeRange) m["timeRange"] = timeRange->toMap();
  if (sourceMergeStrategy) m["sourceMergeStrategy"] = std::string(toName(*sourceMergeStrategy));
  m["fillMissingPoints"] = fillMissingPoints;
  m["includeTags"] = includeTags;
  return m;
}

size_t MetricsQueryData::hash() const {
  size_t h = static_cast<size_t>(type()) + 0x100;
  h = hashCombine(h, dataset ? spec_hash::text(*dataset) : 0x3d);
  h = hashCombine(h, spec_hash::each(metrics));
  h = hashCombine(h, spec_hash::each(filters));
  h = hashCombine(h, hashRange(timeRange));
  h = hashCombine(h, sourceMergeStrategy ? static_cast<size_t>(*sourceMergeStrategy) + 1 : 0);
  return hashCombine(h, (fillMissingPoints ? 1u : 0u) | (includeTags ? 2u : 0u));
}

bool MetricsQueryData::equals(const WidgetData& other) const {
  const auto* o = other.as<MetricsQueryData>();
  return o && dataset == o->dataset && metrics == o->metrics && filters == o->filters && timeRange == o->timeRange &&
         sourceMergeStrategy == o->sourceMergeStrategy && fillMissingPoints == o->fillMissingPoints &&
         includeTags == o->includeTags;
}

std::shared_ptr<const MetricsQueryData> MetricsQueryData::copyWith(const Changes& c) const {
  auto d = std::make_shared<MetricsQueryData>(*this);
  if (c.metrics) d->metrics = *c.metrics;
  if (c.filters) d->filters = *c.filters;
  if (c.timeRange) d->timeRange = c.timeRange;
  return d;
}

// ---- EntitySelectionData

std::shared_ptr<const EntitySelectionData> EntitySelectionData::fromMap(const Json& map) {
  auto d = std::make_shared<EntitySelectionData>();
  d->source = jf::text(map, "source");
  if (const Json* ids = jf::optArray(map, "entityIds")) {
    std::vector<std::string> out;
    out.reserve(ids->size());
    for (const auto& e : *ids) out.push_back(valueToText(e));  // 12 becomes "12"
    d->entityIds = std::move(out);
  }
  d->filters = readFilters(map);
  d->timeRange = readOptionalRange(map);
  if (const Json* o = jf::optObject(map, "options")) d->options = std::make_shared<const Json>(*o);
  return d;
}

Json EntitySelectionData::toMap() const {
  Json m = Json::object();
  m["type"] = "entitySelection";
  m["source"] = source;
  if (entityIds) m["entityIds"] = *entityIds;
  m["filters"] = filtersToJson(filters);
  if (timeRange) m["timeRange"] = timeRange->toMap();
  if (options) m["options"] = *options;
  return m;
}

size_t EntitySelectionData::hash() const {
  size_t h = static_cast<size_t>(type()) + 0x100;
  h = hashCombine(h, spec_hash::text(source));
  if (entityIds)
    for (const auto& id : *entityIds) h = hashCombine(h, spec_hash::text(id));
  else
    h = hashCombine(h, 0x1d5);
  h = hashCombine(h, spec_hash::each(filters));
  return hashCombine(h, hashRange(timeRange));
}

bool EntitySelectionData::equals(const WidgetData& other) const {
  const auto* o = other.as<EntitySelectionData>();
  return o && source == o->source && entityIds == o->entityIds && filters == o->filters && timeRange == o->timeRange;
}

std::shared_ptr<const EntitySelectionData> EntitySelectionData::copyWith(const Changes& c) const {
  auto d = std::make_shared<EntitySelectionData>(*this);
  if (c.filters) d->filters = *c.filters;
  if (c.timeRange) d->timeRange = c.timeRange;
  return d;
}

// ---- StaticContentData

Json StaticContentData::toMap() const {
  Json m = Json::object();
  m["type"] = "staticContent";
  return m;
}

size_t StaticContentData::hash() const { return static_cast<size_t>(type()) + 0x100; }

// ---- InlineField and InlineDatasetData

InlineField InlineField::fromMap(const Json& map) {
  return {jf::text(map, "key"), jf::text(map, "name"), jf::optText(map, "unit")};
}

Json InlineField::toMap() const {
  Json m = Json::object();
  m["key"] = key;
  m["name"] = name;
  if (unit) m["unit"] = *unit;
  return m;
}

InlineDatasetData::InlineDatasetData() = default;
InlineDatasetData::InlineDatasetData(const InlineDatasetData&) = default;
InlineDatasetData::~InlineDatasetData() = default;

std::shared_ptr<const InlineDatasetData> InlineDatasetData::fromMap(const Json& map) {
  auto d = std::make_shared<InlineDatasetData>();
  if (const Json* fields = jf::optArray(map, "fields"))
    for (const auto& e : *fields) {
      if (!e.is_object()) continue;
      if (d->fields.size() == kMaxFields) break;
      d->fields.push_back(InlineField::fromMap(e));
    }
  if (const Json* rows = jf::optArray(map, "rows"))
    for (const auto& e : *rows) {
      if (!e.is_object()) continue;
      if (d->rows.size() == kMaxRows) break;
      d->rows.push_back(e);
    }
  // Halve until the rows' JSON fits; a single row over the bound leaves none.
  while (!d->rows.empty()) {
    Json encoded = Json::array();
    for (const auto& r : d->rows) encoded.push_back(r);
    if (compact(encoded).size() <= kMaxRowBytes) break;
    d->rows.resize(d->rows.size() / 2);
  }
  d->xField = jf::text(map, "xField");
  return d;
}

Json InlineDatasetData::toMap() const {
  Json m = Json::object();
  m["type"] = "inlineDataset";
  Json list = Json::array();
  for (const auto& f : fields) list.push_back(f.toMap());
  m["fields"] = std::move(list);
  Json rowList = Json::array();
  for (const auto& r : rows) rowList.push_back(r);
  m["rows"] = std::move(rowList);
  m["xField"] = xField;
  return m;
}

size_t InlineDatasetData::hash() const {
  size_t h = static_cast<size_t>(type()) + 0x100;
  for (const auto& f : fields) {
    h = hashCombine(h, spec_hash::text(f.key));
    h = hashCombine(h, spec_hash::text(f.name));
    h = hashCombine(h, f.unit ? spec_hash::text(*f.unit) : 0x0f);
  }
  for (const auto& r : rows) h = hashCombine(h, spec_hash::text(compact(r)));
  return hashCombine(h, spec_hash::text(xField));
}

bool InlineDatasetData::equals(const WidgetData& other) const {
  const auto* o = other.as<InlineDatasetData>();
  if (!o || fields != o->fields || xField != o->xField || rows.size() != o->rows.size()) return false;
  // Rows compare by their JSON text, so the same members in another order differ.
  for (size_t i = 0; i < rows.size(); ++i)
    if (compact(rows[i]) != compact(o->rows[i])) return false;
  return true;
}

}  // namespace kestrun
