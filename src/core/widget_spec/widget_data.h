#pragma once
// What a widget reads: a metrics query, a selection of records, rows carried inline, or nothing (static
// content). Each kind is an immutable value held through WidgetDataPtr and told apart by type().
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

enum class WidgetDataType { metricsQuery, entitySelection, inlineDataset, staticContent };
KESTRUN_ENUM_NAMES(WidgetDataType, "metricsQuery", "entitySelection", "inlineDataset", "staticContent");

class WidgetData;
using WidgetDataPtr = std::shared_ptr<const WidgetData>;

class WidgetData {
 public:
  virtual ~WidgetData() = default;
  virtual WidgetDataType type() const = 0;
  virtual Json toMap() const = 0;
  virtual size_t hash() const = 0;
  // Same kind and equal members.
  virtual bool equals(const WidgetData& other) const = 0;

  // Dispatches on "type" ("analyticsQuery" reads as "metricsQuery"). A missing or non-text type throws
  // FormatError, an unknown one ArgumentError, a value of the wrong JSON kind TypeError.
  static WidgetDataPtr fromMap(const Json& map);

  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(this);
  }
};

inline bool operator==(const WidgetData& a, const WidgetData& b) { return a.equals(b); }

struct QueryMetric {
  std::string key{};     // the series that plots it names it by this key
  std::string metric{};  // "training.distance", optionally with a roll-up or look-back suffix
  std::string name{};
  CalculationType calculationType = CalculationType::sum;
  std::vector<KestrunFilter> filters{};
  std::optional<KestrunTimeRange> timeRange{};

  static QueryMetric fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const QueryMetric&) const = default;
  size_t hash() const;
};

class MetricsQueryData final : public WidgetData {
 public:
  std::optional<std::string> dataset{};  // "training", "sleep": the table view's record domain
  std::vector<QueryMetric> metrics{};
  std::vector<KestrunFilter> filters{};
  std::optional<KestrunTimeRange> timeRange{};
  std::optional<SourceMergeStrategy> sourceMergeStrategy{};
  bool fillMissingPoints = false;
  bool includeTags = false;

  WidgetDataType type() const override { return WidgetDataType::metricsQuery; }
  static std::shared_ptr<const MetricsQueryData> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetData& other) const override;

  struct Changes {
    std::optional<std::vector<QueryMetric>> metrics{};
    std::optional<std::vector<KestrunFilter>> filters{};
    std::optional<KestrunTimeRange> timeRange{};
  };
  std::shared_ptr<const MetricsQueryData> copyWith(const Changes& changes) const;
};

class EntitySelectionData final : public WidgetData {
 public:
  std::string source{};  // "trainingSessions", "sleepSessions", "templates"
  std::optional<std::vector<std::string>> entityIds{};
  std::vector<KestrunFilter> filters{};
  std::optional<KestrunTimeRange> timeRange{};
  std::shared_ptr<const Json> options{};  // an object kept as read (null: absent); not compared

  WidgetDataType type() const override { return WidgetDataType::entitySelection; }
  static std::shared_ptr<const EntitySelectionData> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetData& other) const override;

  struct Changes {
    std::optional<std::vector<KestrunFilter>> filters{};
    std::optional<KestrunTimeRange> timeRange{};
  };
  std::shared_ptr<const EntitySelectionData> copyWith(const Changes& changes) const;
};

class StaticContentData final : public WidgetData {
 public:
  WidgetDataType type() const override { return WidgetDataType::staticContent; }
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetData& other) const override { return other.type() == WidgetDataType::staticContent; }
};

struct InlineField {
  std::string key{};
  std::string name{};
  std::optional<std::string> unit{};

  static InlineField fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const InlineField&) const = default;
};

class InlineDatasetData final : public WidgetData {
 public:
  static constexpr size_t kMaxFields = 8;
  static constexpr size_t kMaxRows = 500;
  static constexpr size_t kMaxRowBytes = 32768;

  std::vector<InlineField> fields{};
  std::vector<Json> rows;  // objects, as read
  std::string xField{};

  InlineDatasetData();
  InlineDatasetData(const InlineDatasetData&);
  ~InlineDatasetData() override;

  WidgetDataType type() const override { return WidgetDataType::inlineDataset; }
  // Reading keeps the first 8 fields and 500 rows and halves the rows until their JSON fits 32 KB.
  static std::shared_ptr<const InlineDatasetData> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetData& other) const override;
};

}  // namespace kestrun
