#include "core/ui_rules/text_rules.h"

#include "core/common/text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cctype>
#include <vector>

namespace kestrun {
namespace {

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

std::string formatKestrunSnackbarMessage(std::string_view titleIn, std::string_view messageIn) {
  const std::string title = trimmed(titleIn);
  const std::string message = trimmed(messageIn);
  if (title.empty()) return message;
  if (message.empty()) return title;
  static constexpr std::array<std::string_view, 7> generic = {"success", "error", "info", "done", "copied", "imported", "warning"};
  const std::string lowerTitle = QString::fromStdString(title).toLower().toStdString();
  for (auto word : generic)
    if (lowerTitle == word) return message;
  const std::string lowerMessage = QString::fromStdString(message).toLower().toStdString();
  if (lowerMessage.rfind(lowerTitle, 0) == 0) return message;
  return title + ": " + message;
}

std::string defaultSnackbarDismissLabel(SnackbarType type) { return type == SnackbarType::error ? "Close" : "OK"; }

std::string filterDecimalNumberText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  return std::string(text.substr(0, i));
}

std::string filterDateText(std::string_view text) {
  const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString out;
  for (QChar c : in)
    if ((c >= u'0' && c <= u'9') || c == u'/' || c == u'-' || c == u'.' || c.isSpace()) out += c;
  return out.left(20).toStdString();
}

std::string userInitials(std::string_view displayName, std::string_view email) {
  const QString name = QString::fromUtf8(displayName.data(), static_cast<qsizetype>(displayName.size()));
  if (!name.isEmpty()) {
    const QStringList parts = name.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return "?";
    if (parts.size() == 1) return QString(parts[0].at(0)).toUpper().toStdString();
    return (QString(parts[0].at(0)) + QString(parts[1].at(0))).toUpper().toStdString();
  }
  const QString mail = QString::fromUtf8(email.data(), static_cast<qsizetype>(email.size()));
  if (!mail.isEmpty()) return QString(mail.at(0)).toUpper().toStdString();
  return "?";
}

std::optional<DateTime> parseTypedDate(std::string_view textIn) {
  const std::string text = trimmed(textIn);
  if (text.empty()) return std::nullopt;
  struct Pattern {
    char separator;
    std::array<char, 3> order;  // 'y', 'M', 'd'
  };
  static constexpr Pattern patterns[] = {
      {'-', {'y', 'M', 'd'}}, {'/', {'d', 'M', 'y'}}, {'/', {'M', 'd', 'y'}},
      {'.', {'d', 'M', 'y'}}, {'.', {'M', 'd', 'y'}},
  };
  for (const Pattern& p : patterns) {
    std::vector<std::string> fields;
    std::string current;
    bool ok = true;
    for (char c : text) {
      if (c == p.separator) {
        fields.push_back(current);
        current.clear();
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        current += c;
      } else {
        ok = false;
        break;
      }
    }
    fields.push_back(current);
    if (!ok || fields.size() != 3) continue;
    int y = 0, m = 0, d = 0;
    for (size_t i = 0; i < 3; ++i) {
      if (fields[i].empty() || fields[i].size() > 9) {
        ok = false;
        break;
      }
      const int v = std::stoi(fields[i]);
      (p.order[i] == 'y' ? y : p.order[i] == 'M' ? m : d) = v;
    }
    if (!ok || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) continue;
    return DateTime::local(y, m, d);
  }
  return std::nullopt;
}

}  // namespace kestrun
