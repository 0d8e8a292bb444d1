#include "core/navigation/command_palette_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/common/date_format.h"

namespace kestrun {
namespace {

std::string oneDecimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

std::vector<CommandChip> chipsOf(const std::vector<Json>& tags) {
  std::vector<CommandChip> chips;
  for (const Json& tag : tags) {
    if (!tag.is_object()) continue;
    const auto text = [&tag](const char* key) {
      const auto it = tag.find(key);
      return it != tag.end() && it->is_string() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
    };
    chips.push_back({text("color").value_or(""), text("customName").value_or(text("tagTypeCode").value_or(""))});
  }
  return chips;
}

// The user's date pattern, and the date with the time of day, parsed once for a whole list.
struct EntryTexts {
  explicit EntryTexts(const PaletteFormats& formats)
      : pattern(formats.datePattern.empty() ? std::string(kDefaultDatePattern) : formats.datePattern),
        date(pattern),
        // One pattern for both halves, unless the date pattern leaves a quoted literal open.
        dateTime(std::count(pattern.begin(), pattern.end(), '\'') % 2 == 0
                     ? std::optional<DateFormat>(DateFormat(pattern + " HH:mm:ss"))
                     : std::nullopt) {}
  std::string dateOf(const DateTime& t) const { return date.format(t); }
  std::string dateTimeWithSecondsOf(const DateTime& t) const {
    return dateTime ? dateTime->format(t) : formatDateTimeWithSeconds(t, pattern);
  }
  std::string pattern;
  DateFormat date;
  std::optional<DateFormat> dateTime;
};

std::optional<Command> entryOf(const GenericSearchRecord& result, const PaletteFormats& formats, const EntryTexts& texts,
                               const PaletteRecordOpener& opener) {
  PaletteRecord record;
  Command c;
  std::vector<std::string> details;
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        record.id = r.id;
        record.integration = r.integration;
        if constexpr (std::is_same_v<R, TrainingSessionSearchResult>) {
          record.kind = DomainType::training;
          record.date = r.startTime;
          record.dateText = r.startTime ? texts.dateTimeWithSecondsOf(*r.startTime) : "Unknown time";
          c.name = r.type;
          c.icon = formats.trainingIcon;
          const auto minutes = static_cast<long long>(std::floor(static_cast<double>(r.duration) / 60.0));
          details = {record.dateText, r.integration, oneDecimal(r.distance) + "m", std::to_string(minutes) + " min"};
        } else {
          record.date = r.date;
          record.dateText = texts.dateOf(r.date);
          details = {record.dateText, r.integration};
          if constexpr (std::is_same_v<R, SleepSessionSearchResult>) {
            record.kind = DomainType::sleep;
            c.name = "Sleep session";
            c.icon = formats.sleepIcon;
            if (r.sleepScore && *r.sleepScore > 0) details.push_back("Score: " + std::to_string(*r.sleepScore));
            details.push_back("Duration: " + oneDecimal(static_cast<double>(r.duration) / 3600.0) + " hours");
          } else {
            record.kind = DomainType::activity;
            c.name = "Activity";
            c.icon = formats.activityIcon;
            details.push_back(std::to_string(r.calories) + " kcal");
            details.push_back(std::to_string(r.steps) + " steps");
          }
        }
        c.subWidgets = chipsOf(r.tags);
      },
      result);
  c.action = opener ? opener(record) : std::function<void()>();
  if (!c.action) return std::nullopt;
  c.secondaryWidgets = std::move(details);
  c.requiredPage = RequiredPage::any;
  return c;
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

std::optional<Command> createCommandFromSearchResult(const GenericSearchRecord& result, const PaletteFormats& formats,
                                                     const PaletteRecordOpener& opener) {
  return entryOf(result, formats, EntryTexts(formats), opener);
}

std::vector<Command> paletteEntriesForQuery(const std::optional<Command>& ask, const PaletteCommandIndex& commands,
                                            const std::string& query, const std::vector<GenericSearchRecord>& results,
                                            const PaletteFormats& formats, const PaletteRecordOpener& opener) {
  const EntryTexts texts(formats);
  std::vector<Command> entries;
  entries.reserve(results.size() + commands.commands().size() + 1);
  if (ask) entries.push_back(*ask);
  for (Command& c : commands.matching(query)) entries.push_back(std::move(c));
  for (const GenericSearchRecord& r : results)
    if (auto c = entryOf(r, formats, texts, opener)) entries.push_back(std::move(*c));
  return entries;
}

}  // namespace kestrun
