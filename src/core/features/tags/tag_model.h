#pragma once
// Tag records: a catalogue entry (the kind of tag) and a tag instance joined with its entry.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

struct TagModel {
  std::string integration{};
  std::string id{};
  std::string tagTypeCode{};
  DateTime startTime{};
  DateTime endTime{};
  DateTime startDay{};
  DateTime endDay{};
  std::optional<std::string> comment{};
  std::optional<std::string> customName{};
  std::optional<std::string> sessionId{};
  std::string color{};
  std::string abstractTagId{};

  // Custom name when set, else the tag type code.
  std::string displayName() const { return customName ? *customName : tagTypeCode; }
  // The colour parsed from `color`; grey (0xFF9E9E9E) when it does not parse.
  Argb colorAsColor() const;

  Json toMap() const;  // date-times as epoch milliseconds
  std::string toJson() const;
  Json toMapDomainPrefixed() const;

  // sessionId and abstractTagId take no part.
  bool operator==(const TagModel& o) const {
    return integration == o.integration && id == o.id && tagTypeCode == o.tagTypeCode && startTime == o.startTime &&
           endTime == o.endTime && startDay == o.startDay && endDay == o.endDay && comment == o.comment &&
           customName == o.customName && color == o.color;
  }
  size_t hashCode() const;
  std::string toString() const;
};

struct AbstractTagModel {
  std::string id;
  std::string tagTypeCode;
  std::optional<std::string> customName;
  std::string integration;
  std::string color;

  std::string displayName() const { return customName ? *customName : tagTypeCode; }

  Json toMap() const;
  std::string toJson() const;

  // customName takes no part.
  bool operator==(const AbstractTagModel& o) const {
    return id == o.id && tagTypeCode == o.tagTypeCode && integration == o.integration && color == o.color;
  }
  size_t hashCode() const;
  std::string toString() const;
};

// Tags carried by a session data row under "_tagObjects"; a missing or null key gives none.
// Throws FormatError for a value of the wrong kind; a date-time key holding anything else becomes now.
std::vector<TagModel> tagModelsFromSessionDataRow(const Json& row);
TagModel tagModelFromSessionDataMap(const Json& map);

}  // namespace kestrun

template <>
struct std::hash<kestrun::TagModel> {
  size_t operator()(const kestrun::TagModel& t) const noexcept { return t.hashCode(); }
};
template <>
struct std::hash<kestrun::AbstractTagModel> {
  size_t operator()(const kestrun::AbstractTagModel& t) const noexcept { return t.hashCode(); }
};
