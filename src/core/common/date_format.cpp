#include "core/common/date_format.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace kestrun {

struct DateFormat::Token {
  char letter = 0;  // 0 for literal text
  int width = 0;
  std::string text;
};

struct DateFormat::Names {
  std::array<std::string, 13> monthLong, monthShort, monthNarrow, standaloneMonthLong, standaloneMonthShort;
  std::array<std::string, 8> dayLong, dayShort, dayNarrow, standaloneDayLong, standaloneDayShort;
  std::string am, pm;
};

namespace {

std::string pad(int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

bool isPatternLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string str(const QString& s) { return s.toStdString(); }

std::shared_ptr<const DateFormat::Names> loadNames(const std::string& localeName) {
  QLocale locale(QString::fromStdString(localeName));
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  auto n = std::make_shared<DateFormat::Names>();
  for (int m = 1; m <= 12; ++m) {
    n->monthLong[m] = str(locale.monthName(m, QLocale::LongFormat));
    n->monthShort[m] = str(locale.monthName(m, QLocale::ShortFormat));
    n->monthNarrow[m] = str(locale.monthName(m, QLocale::NarrowFormat));
    n->standaloneMonthLong[m] = str(locale.standaloneMonthName(m, QLocale::LongFormat));
    n->standaloneMonthShort[m] = str(locale.standaloneMonthName(m, QLocale::ShortFormat));
  }
  for (int d = 1; d <= 7; ++d) {
    n->dayLong[d] = str(locale.dayName(d, QLocale::LongFormat));
    n->dayShort[d] = str(locale.dayName(d, QLocale::ShortFormat));
    n->dayNarrow[d] = str(locale.dayName(d, QLocale::NarrowFormat));
    n->standaloneDayLong[d] = str(locale.standaloneDayName(d, QLocale::LongFormat));
    n->standaloneDayShort[d] = str(locale.standaloneDayName(d, QLocale::ShortFormat));
  }
  n->am = str(locale.amText());
  n->pm = str(locale.pmText());
  return n;
}

std::shared_ptr<const DateFormat::Names> namesFor(const std::string& localeName) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const DateFormat::Names>> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[localeName];
  if (!slot) slot = loadNames(localeName);
  return slot;
}

}  // namespace

DateFormat::DateFormat(std::string pattern, std::string_view localeName)
    : pattern_(std::move(pattern)), localeName_(localeName), names_(namesFor(localeName_)) {
  const std::string& p = pattern_;
  size_t i = 0;
  auto appendLiteral = [&](std::string text) {
    if (!tokens_.empty() && tokens_.back().letter == 0)
      tokens_.back().text += text;
    else
      tokens_.push_back({0, 0, std::move(text)});
  };
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\'') {
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        appendLiteral("'");
        i += 2;
        continue;
      }
      std::string text;
      ++i;
      while (i < p.size()) {
        if (p[i] == '\'') {
          if (i + 1 < p.size() && p[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += p[i++];
      }
      appendLiteral(std::move(text));
    } else if (isPatternLetter(c)) {
      size_t j = i;
      while (j < p.size() && p[j] == c) ++j;
      tokens_.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else {
      appendLiteral(std::string(1, c));
      ++i;
    }
  }
}

DateFormat::~DateFormat() = default;
DateFormat::DateFormat(const DateFormat&) = default;
DateFormat& DateFormat::operator=(const DateFormat&) = default;
DateFormat::DateFormat(DateFormat&&) noexcept = default;
DateFormat& DateFormat::operator=(DateFormat&&) noexcept = default;

std::string DateFormat::format(const DateTime& value) const {
  const auto f = value.fields();
  const Names& n = *names_;
  std::string out;
  for (const auto& t : tokens_) {
    const int w = t.width;
    switch (t.letter) {
      case 0: out += t.text; break;
      case 'G': out += w >= 4 ? (f.year > 0 ? "Anno Domini" : "Before Christ") : (f.year > 0 ? "AD" : "BC"); break;
      case 'y':
        out += w == 2 ? pad(((f.year % 100) + 100) % 100, 2) : pad(f.year, w);
        break;
      case 'M':
      case 'L': {
        const bool standalone = t.letter == 'L';
        if (w <= 2)
          out += pad(f.month, w);
        else if (w == 3)
          out += standalone ? n.standaloneMonthShort[f.month] : n.monthShort[f.month];
        else if (w == 4)
          out += standalone ? n.standaloneMonthLong[f.month] : n.monthLong[f.month];
        else
          out += n.monthNarrow[f.month];
        break;
      }
      case 'd': out += pad(f.day, w); break;
      case 'D': out += pad(f.dayOfYear, w); break;
      case 'E':
      case 'c': {
        const bool standalone = t.letter == 'c';
        if (standalone && w <= 2)
          out += pad(f.weekday, w);
        else if (w <= 3)
          out += standalone ? n.standaloneDayShort[f.weekday] : n.dayShort[f.weekday];
        else if (w == 4)
          out += standalone ? n.standaloneDayLong[f.weekday] : n.dayLong[f.weekday];
        else
          out += n.dayNarrow[f.weekday];
        break;
      }
      case 'a': out += f.hour < 12 ? n.am : n.pm; break;
      case 'h': out += pad(f.hour % 12 == 0 ? 12 : f.hour % 12, w); break;
      case 'H': out += pad(f.hour, w); break;
      case 'K': out += pad(f.hour % 12, w); break;
      case 'k': out += pad(f.hour == 0 ? 24 : f.hour, w); break;
      case 'm': out += pad(f.minute, w); break;
      case 's': out += pad(f.second, w); break;
      case 'S': {
        // Fraction of the second, truncated to the width.
        std::string frac = pad(value.millisecond(), 3) + pad(value.microsecond(), 3);
        if (w <= 6)
          out += frac.substr(0, static_cast<size_t>(w));
        else
          out += frac + std::string(static_cast<size_t>(w) - 6, '0');
        break;
      }
      case 'Q': {
        const int q = (f.month - 1) / 3 + 1;
        out += w <= 2 ? pad(q, w) : "Q" + std::to_string(q);
        break;
      }
      case 'Z': {
        const int off = f.offsetSeconds;
        const int a = off < 0 ? -off : off;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%02d%02d", off < 0 ? '-' : '+', a / 3600, a / 60 % 60);
        out += buf;
        break;
      }
      default: out += std::string(static_cast<size_t>(w), t.letter); break;
    }
  }
  return out;
}

std::string formatDateTimePattern(const DateTime& value, std::string_view pattern, std::string_view localeName) {
  return DateFormat(std::string(pattern), localeName).format(value);
}

}  // namespace kestrun
