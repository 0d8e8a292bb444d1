#pragma once
// The command palette's list: which commands match a query, the record entries made from the generic
// search's result maps, and their order (the ask entry, the matching commands, then the records, newest
// first). No widgets: the palette view shows what this builds, and a benchmark times it.
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/date_helpers.h"
#include "core/data/domain_type.h"
#include "core/data/search/generic_search.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/navigation/command.h"

namespace kestrun {

// A record a result entry opens.
struct PaletteRecord {
  DomainType kind = DomainType::training;  // training, sleep or activity
  std::string id;
  std::string integration;
  std::optional<DateTime> date;  // the start time (training) or the day
  std::string dateText;          // the date as the entry shows it
};

// The action that opens a record, or an empty function when records of its kind cannot be opened here;
// such records get no entry.
using PaletteRecordOpener = std::function<std::function<void()>(const PaletteRecord&)>;

struct PaletteFormats {
  std::string datePattern = std::string(kDefaultDatePattern);  // the user's date pattern
  // Glyphs of the line-icon font.
  char32_t askIcon = 0xE412, trainingIcon = 0xE038, sleepIcon = 0xE2C1, activityIcon = 0xE191;
};

inline constexpr const char* kAskKestrunAiLabel = "Ask Kestrun AI";

// Appends the commands whose de-duplication key `seen` does not hold yet, in order.
void appendUniqueCommands(std::vector<Command>& out, std::set<std::string>& seen, const std::vector<Command>& more);

// The palette's commands with their labels lower-cased once per opening.
class PaletteCommandIndex {
 public:
  explicit PaletteCommandIndex(std::vector<Command> commands);
  const std::vector<Command>& commands() const { return commands_; }
  // The commands whose label in lower case contains the query in lower case, in their order.
  std::vector<Command> matching(const std::string& query) const;

 private:
  std::vector<Command> commands_;
  std::vector<QString> lowered_;
};

// "Ask Kestrun AI" with "Ask: <query>" under it, or the open-chat hint for an empty query.
Command createAskAICommand(const std::string& query, std::function<void()> action, const PaletteFormats& formats = {});

// The entry of one record the generic search found; none when the opener declines its kind. A session
// without a start time reads "Unknown time".
std::optional<Command> createCommandFromSearchResult(const GenericSearchRecord& result, const PaletteFormats& formats,
                                                     const PaletteRecordOpener& opener);

// The list for a non-empty query: the ask entry (when given), the matching commands, then one entry per result.
std::vector<Command> paletteEntriesForQuery(const std::optional<Command>& ask, const PaletteCommandIndex& commands,
                                            const std::string& query, const std::vector<GenericSearchRecord>& results,
                                            const PaletteFormats& formats, const PaletteRecordOpener& opener);

}  // namespace kestrun
