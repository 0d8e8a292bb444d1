#include "core/navigation/command_palette_search.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/common/number.h"

namespace kestrun {
namespace {

const Json* member(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::string textOf(const Json& map, const char* key) {
  const Json* v = member(map, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// A number as its stored form prints it ("5", "5.5"); 0 when absent.
std::string numberText(const Json& map, const char* key) {
  const Json* v = member(map, key);
  const auto n = v ? Number::fromJson(*v) : std::nullopt;
  return n ? n->toString() : "0";
}

double numberOf(const Json& map, const char* key) {
  const Json* v = member(map, key);
  const auto n = v ? Number::fromJson(*v) : std::nullopt;
  return n ? n->toDouble() : 0.0;
}

std::optional<DateTime> dateOf(const Json& map, const char* key) {
  const Json* v = member(map, key);
  return v && v->is_string() ? DateTime::tryParse(v->get<std::string>()) : std::nullopt;
}

std::string oneDecimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

std::vector<CommandChip> chipsOf(const Json& result) {
  std::vector<CommandChip> chips;
  const Json* tags = member(result, "tags");
  if (!tags || !tags->is_array()) return chips;
  for (const Json& tag : *tags) {
    if (!tag.is_object()) continue;
    const Json* custom = member(tag, "customName");
    chips.push_back({textOf(tag, "color"),
                     custom && custom->is_string() ? custom->get<std::string>() : textOf(tag, "tagTypeCode")});
  }
  return chips;
}

}  // namespace

void appendUniqueCommands(std::vector<Command>& out, std::set<std::string>& seen, const std::vector<Command>& more) {
  for (const Command& c : more)
    if (seen.insert(c.deduplicationKey()).second) out.push_back(c);
}

PaletteCommandIndex::PaletteCommandIndex(std::vector<Command> commands) : commands_(std::move(commands)) {
  lowered_.reserve(commands_.size());
  for (const Command& c : commands_) lowered_.push_back(QString::fromStdString(c.name).toLower());
}

std::vector<Command> PaletteCommandIndex::matching(const std::string& query) const {
  const QString needle = QString::fromStdString(query).toLower();
  std::vector<Command> out;
  for (size_t i = 0; i < commands_.size(); ++i)
    if (lowered_[i].contains(needle)) out.push_back(commands_[i]);
  return out;
}

Command createAskAICommand(const std::string& query, std::function<void()> action, const PaletteFormats& formats) {
  Command c;
  c.name = kAskKestrunAiLabel;
  c.secondaryWidgets = std::vector<std::string>{query.empty() ? "Open AI chat to ask anything about your data"
                                                              : "Ask: " + query};
  c.icon = formats.askIcon;
  c.action = std::move(action);
  c.requiredPage = RequiredPage::any;
  return c;
}

std::optional<Command> createCommandFromSearchResult(const Json& result, const PaletteFormats& formats,
                                                     const PaletteRecordOpener& opener) {
  if (!result.is_object()) return std::nullopt;
  const std::string type = textOf(result, "resultType");
  PaletteRecord record;
  record.id = textOf(result, "id");
  record.integration = textOf(result, "integration");
  Command c;
  std::vector<std::string> details;
  if (type == "training") {
    record.kind = DomainType::training;
    record.date = dateOf(result, "startTime");
    record.dateText = record.date ? formatDateTimeWithSeconds(*record.date, formats.datePattern) : "Unknown time";
    c.name = textOf(result, "type");
    c.icon = formats.trainingIcon;
    const auto minutes = static_cast<long long>(std::floor(numberOf(result, "duration") / 60.0));
    details = {record.dateText, record.integration, oneDecimal(numberOf(result, "distance")) + "m",
               std::to_string(minutes) + " min"};
  } else if (type == "sleep" || type == "activity") {
    record.kind = type == "sleep" ? DomainType::sleep : DomainType::activity;
    record.date = dateOf(result, "date");
    record.dateText = record.date ? formatDate(*record.date, formats.datePattern) : "Unknown date";
    details = {record.dateText, record.integration};
    if (record.kind == DomainType::sleep) {
      c.name = "Sleep session";
      c.icon = formats.sleepIcon;
      if (numberOf(result, "sleepScore") > 0) details.push_back("Score: " + numberText(result, "sleepScore"));
      details.push_back("Duration: " + oneDecimal(numberOf(result, "duration") / 3600.0) + " hours");
    } else {
      c.name = "Activity";
      c.icon = formats.activityIcon;
      details.push_back(numberText(result, "calories") + " kcal");
      details.push_back(numberText(result, "steps") + " steps");
    }
  } else {
    return std::nullopt;
  }
  c.action = opener ? opener(record) : std::function<void()>();
  if (!c.action) return std::nullopt;
  c.secondaryWidgets = std::move(details);
  c.subWidgets = chipsOf(result);
  c.requiredPage = RequiredPage::any;
  return c;
}

std::vector<Command> paletteEntriesForQuery(const std::optional<Command>& ask, const PaletteCommandIndex& commands,
                                            const std::string& query, const std::vector<Json>& results,
                                            const PaletteFormats& formats, const PaletteRecordOpener& opener) {
  std::vector<Command> entries;
  entries.reserve(results.size() + commands.commands().size() + 1);
  if (ask) entries.push_back(*ask);
  for (Command& c : commands.matching(query)) entries.push_back(std::move(c));
  for (const Json& r : results)
    if (auto c = createCommandFromSearchResult(r, formats, opener)) entries.push_back(std::move(*c));
  return entries;
}

}  // namespace kestrun
