#pragma once
// One entry of the command palette: a global command, the ask entry or a found record. Plain value; its
// action may start asynchronous work whose completion nobody awaits.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

// Where a command must run; the palette moves there first.
enum class RequiredPage { any, home, integrations, settings };
std::string_view requiredPageName(RequiredPage page);  // "any", "home", ...

// A chip under an entry: a tag in its colour ("#RRGGBB" or an integer text, as stored).
struct CommandChip {
  std::string color;
  std::string label;
  bool operator==(const CommandChip&) const = default;
};

struct Command {
  std::string name;
  std::optional<std::string> secondaryText;
  // Small detail texts shown under the label in place of `secondaryText`, drawn with bullets between them.
  std::optional<std::vector<std::string>> secondaryWidgets;
  std::vector<CommandChip> subWidgets;
  char32_t icon = 0;  // a glyph of the line-icon font
  std::function<void()> action;
  RequiredPage requiredPage = RequiredPage::any;

  // "<name>|<secondaryText or empty>|<required page name>": two commands are one palette entry exactly when
  // their keys are equal.
  std::string deduplicationKey() const;
  // "Command(name: …, secondaryText: …, secondaryWidgets: …, subWidgets: …, icon: …, requiredPage: …, action: …)".
  std::string toString() const;
};

}  // namespace kestrun
