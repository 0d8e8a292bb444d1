#pragma once
// One dashboard widget, version 2 of its JSON form: identity and title, layout, what it reads (data), how
// it shows it (presentation), optional text content, and a widget-wide time range and filters. An
// immutable value: every change is a modified copy. Data and presentation are shared between copies.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/domain_type.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"
#include "core/widget_spec/widget_data.h"
#include "core/widget_spec/widget_layout.h"
#include "core/widget_spec/widget_presentation.h"
#include "core/widget_spec/widget_view.h"

namespace kestrun {

class KestrunWidgetSpecV2 {
 public:
  static constexpr int64_t kVersion = 2;

  // Null data or presentation pointers become static content and a note.
  KestrunWidgetSpecV2(std::string id, std::string title, WidgetKind kind, WidgetLayout layout, WidgetDataPtr data,
                      WidgetPresentationPtr presentation, KestrunTimeRange timeRange,
                      std::optional<WidgetContent> content = std::nullopt, std::vector<KestrunFilter> filters = {});

  // Lenient on missing keys, strict on JSON kinds: throws TypeError for a value of the wrong kind,
  // FormatError/ArgumentError for a missing/unknown data type or view. "version" is not read.
  static KestrunWidgetSpecV2 fromMap(const Json& map);
  Json toMap() const;

  int64_t version() const { return kVersion; }
  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  WidgetKind kind() const { return kind_; }
  const WidgetLayout& layout() const { return layout_; }
  const WidgetData& data() const { return *data_; }
  const WidgetDataPtr& dataPtr() const { return data_; }
  const WidgetPresentation& presentation() const { return *presentation_; }
  const WidgetPresentationPtr& presentationPtr() const { return presentation_; }
  const std::optional<WidgetContent>& content() const { return content_; }
  const KestrunTimeRange& timeRange() const { return timeRange_; }
  const std::vector<KestrunFilter>& filters() const { return filters_; }
  WidgetView view() const { return presentation_->view(); }

  template <class T>
  const T* dataAs() const {
    return data_->as<T>();
  }
  template <class T>
  const T* presentationAs() const {
    return presentation_->as<T>();
  }

  // An empty member keeps the current value, so content cannot be removed here; kind never changes.
  struct Changes {
    std::optional<std::string> id{};
    std::optional<std::string> title{};
    std::optional<WidgetLayout> layout{};
    WidgetDataPtr data{};
    WidgetPresentationPtr presentation{};
    std::optional<WidgetContent> content{};
    std::optional<KestrunTimeRange> timeRange{};
    std::optional<std::vector<KestrunFilter>> filters{};
  };
  KestrunWidgetSpecV2 copyWith(const Changes& changes) const;
  KestrunWidgetSpecV2 copyWithLayout(const WidgetLayout::Changes& changes) const;

  bool operator==(const KestrunWidgetSpecV2& other) const;
  size_t hash() const;
  // "KestrunWidgetSpecV2(id: <id>, title: <title>, view: WidgetView.<view>)"
  std::string toString() const;

  static KestrunWidgetDimensions getDefaultDimensions(WidgetView view) { return kestrun::getDefaultDimensions(view); }

 private:
  std::string id_;
  std::string title_;
  WidgetKind kind_;
  WidgetLayout layout_;
  WidgetDataPtr data_;
  WidgetPresentationPtr presentation_;
  std::optional<WidgetContent> content_;
  KestrunTimeRange timeRange_;
  std::vector<KestrunFilter> filters_;
};

// The record domain a table or list widget reads: sleep when the metrics query's dataset (or the entity
// selection's source) is "sleep" in any case, training otherwise.
DomainType listWidgetDomainTypeFromSpec(const KestrunWidgetSpecV2& spec);

// "version" equals the number 2 (2.0 too; the text "2" does not). Every reader of widgets from outside
// checks it and fails with kUnsupportedWidgetSchemaVersion.
bool isWidgetSpecVersion2(const Json& widget);
inline constexpr const char* kUnsupportedWidgetSchemaVersion =
    "Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2.";

// Pasted or imported widget text to the JSON object of one version-2 widget (not yet read): accepts the
// bare object, one wrapped in "kestrun_widget", or the first version-2 element of an array member (so a
// dashboard export yields its first widget). Throws FormatError with the message users see.
Json parseWidgetJsonMap(const std::string& text);

// A chart over a metrics query whose own time range differs from the widget's takes the query's range
// (logged as a warning prefixed by `context`); every other widget comes back unchanged.
KestrunWidgetSpecV2 normalizeGeneratedWidgetTimeRanges(const KestrunWidgetSpecV2& spec, const std::string& context);

}  // namespace kestrun

template <>
struct std::hash<kestrun::KestrunWidgetSpecV2> {
  size_t operator()(const kestrun::KestrunWidgetSpecV2& s) const noexcept { return s.hash(); }
};
