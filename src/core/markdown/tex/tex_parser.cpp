// A recursive-descent reader of the TeX subset: atoms with their scripts, groups, commands with their
// arguments, \left…\right and the matrix environments. It stops at the first error.
#include <stdexcept>

#include "core/markdown/tex/tex_subset.h"
#include "core/markdown/tex/tex_syntax.h"

namespace kestrun::tex {
namespace {

struct TexError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& why) { throw TexError(why.toStdString()); }

constexpr int kMaxDepth = 64;  // nesting deeper than this is refused rather than recursed into

struct Token {
  enum Kind { end, character, command } kind = end;
  QString text;  // the character, or the command name without its backslash
  qsizetype start = 0;
};

class Parser {
 public:
  explicit Parser(const QString& source) : s_(source) {}

  NodeList parseAll() {
    NodeList list = parseList(Stop::none);
    const Token t = peek();
    if (t.kind != Token::end) {
      if (t.kind == Token::character && t.text == QLatin1String("}")) fail(QStringLiteral("Unexpected '}'"));
      if (t.kind == Token::character && t.text == QLatin1String("&")) fail(QStringLiteral("Unexpected '&'"));
      fail(QStringLiteral("Unexpected '\\%1'").arg(t.text));
    }
    return list;
  }

 private:
  enum class Stop { none, brace, bracket, right, cell };

  // ---- tokens
  void skipSpaceAndComments() {
    while (pos_ < s_.size()) {
      const QChar c = s_.at(pos_);
      if (c.isSpace()) {
        ++pos_;
      } else if (c == QLatin1Char('%')) {
        while (pos_ < s_.size() && s_.at(pos_) != QLatin1Char('\n')) ++pos_;
      } else {
        break;
      }
    }
  }

  Token readAt(qsizetype& p) const {
    Token t;
    t.start = p;
    if (p >= s_.size()) return t;
    const QChar c = s_.at(p);
    if (c != QLatin1Char('\\')) {
      t.kind = Token::character;
      t.text = QString(c);
      ++p;
      return t;
    }
    ++p;
    if (p >= s_.size()) fail(QStringLiteral("Incomplete control sequence"));
    t.kind = Token::command;
    if (s_.at(p).isLetter() && s_.at(p).unicode() < 0x80) {
      const qsizetype b = p;
      while (p < s_.size() && s_.at(p).isLetter() && s_.at(p).unicode() < 0x80) ++p;
      t.text = s_.mid(b, p - b);
    } else {
      t.text = QString(s_.at(p));
      ++p;
    }
    return t;
  }

  Token peek() {
    skipSpaceAndComments();
    qsizetype p = pos_;
    return readAt(p);
  }
  Token next() {
    skipSpaceAndComments();
    return readAt(pos_);
  }
  bool peekCharacter(const char* c) {
    const Token t = peek();
    return t.kind == Token::character && t.text == QLatin1String(c);
  }

  // ---- lists and atoms
  bool stopsHere(const Token& t, Stop stop) const {
    if (t.kind == Token::end) return true;
    if (t.kind == Token::character) {
      if (t.text == QLatin1String("}")) return true;
      if (t.text == QLatin1String("&")) return true;
      if (stop == Stop::bracket && t.text == QLatin1String("]")) return true;
      return false;
    }
    return t.text == QLatin1String("right") || t.text == QLatin1String("end") || t.text == QLatin1String("\\");
  }

  NodeList parseList(Stop stop) {
    if (++depth_ > kMaxDepth) fail(QStringLiteral("Formula nested too deeply"));
    NodeList list;
    while (!stopsHere(peek(), stop)) list.push_back(parseAtom());
    --depth_;
    return list;
  }

  Node parseAtom() {
    std::optional<Node> base;
    const Token t = peek();
    const bool scriptFirst = t.kind == Token::character && (t.text == QLatin1String("^") || t.text == QLatin1String("_"));
    if (!scriptFirst) base = parseBase();

    // \limits and \nolimits only follow an operator.
    while (peek().kind == Token::command) {
      const CommandInfo* info = findCommand(peek().text);
      if (!info || info->kind != CommandKind::limits) break;
      next();
      if (!base || (base->kind != NodeKind::bigOperator && base->kind != NodeKind::namedOperator))
        fail(QStringLiteral("Limit controls must follow a math operator"));
      base->variant = info->variant;
    }

    Node scripts;
    scripts.kind = NodeKind::scripts;
    scripts.parts.resize(3);
    for (;;) {
      const Token s = peek();
      if (s.kind != Token::character) break;
      if (s.text == QLatin1String("^")) {
        next();
        if (scripts.hasSup) fail(QStringLiteral("Double superscript"));
        scripts.hasSup = true;
        appendList(scripts.parts[2], parseArgument(QStringLiteral("as superscript"), Slot::script));
      } else if (s.text == QLatin1String("_")) {
        next();
        if (scripts.hasSub) fail(QStringLiteral("Double subscript"));
        scripts.hasSub = true;
        scripts.parts[1] = parseArgument(QStringLiteral("as subscript"), Slot::script);
      } else if (s.text == QLatin1String("'")) {
        if (scripts.hasSup) fail(QStringLiteral("Double superscript"));
        NodeList primes;
        while (peekCharacter("'")) {
          next();
          Node prime;
          prime.text = QString(QChar(u'\u2032'));
          primes.push_back(prime);
        }
        scripts.hasSup = true;
        scripts.parts[2] = primes;
        if (peekCharacter("^")) {
          next();
          appendList(scripts.parts[2], parseArgument(QStringLiteral("as superscript"), Slot::script));
        }
      } else {
        break;
      }
    }
    if (!scripts.hasSub && !scripts.hasSup) return *base;
    if (base) scripts.parts[0].push_back(std::move(*base));
    return scripts;
  }

  static void appendList(NodeList& to, NodeList from) {
    for (Node& n : from) to.push_back(std::move(n));
  }

  NodeList parseBracedGroup() {
    next();  // "{"
    NodeList body = parseList(Stop::brace);
    if (!peekCharacter("}")) fail(QStringLiteral("Expected '}'"));
    next();
    return body;
  }

  Node parseBase() {
    if (peekCharacter("{")) {
      Node g;
      g.kind = NodeKind::group;
      g.parts.push_back(parseBracedGroup());
      return g;
    }
    const Token t = next();
    if (t.kind == Token::end) fail(QStringLiteral("Unexpected end of input"));
    if (t.kind == Token::character) return parseCharacter(t);
    const CommandInfo* info = findCommand(t.text);
    if (!info) fail(QStringLiteral("Undefined control sequence: \\%1").arg(t.text));
    return parseCommand(t.text, *info);
  }

  Node parseCharacter(const Token& t) {
    const QChar c = t.text.at(0);
    if (c == QLatin1Char('~')) {
      Node sp;
      sp.kind = NodeKind::space;
      sp.amount = 6 / 18.0;
      return sp;
    }
    const auto glyph = mathCharacter(c);
    if (!glyph) fail(QStringLiteral("Unexpected character '%1'").arg(c));
    Node n;
    n.atom = glyph->first;
    n.text = glyph->second;
    return n;
  }

  enum class Slot { script, argument };

  // What may stand alone, without braces: a symbol; in a script also a fraction, font or text command
  // with its own arguments; as a command's argument a command that takes none.
  static bool standsAlone(CommandKind kind, Slot slot) {
    if (kind == CommandKind::symbol) return true;
    if (slot == Slot::script)
      return kind == CommandKind::fraction || kind == CommandKind::mathFont || kind == CommandKind::textFont;
    return kind == CommandKind::bigOperator || kind == CommandKind::namedOperator || kind == CommandKind::space;
  }

  // A script or a command argument: a braced group, or one token that may stand alone.
  NodeList parseArgument(const QString& what, Slot slot) {
    const Token t = peek();
    const bool missing = t.kind == Token::end ||
                         (t.kind == Token::character && QStringLiteral("}&^_'").contains(t.text)) ||
                         (t.kind == Token::command && stopsHere(t, Stop::none));
    if (missing) fail(QStringLiteral("Expected group %1").arg(what));
    if (t.kind == Token::character && t.text == QLatin1String("{")) return parseBracedGroup();
    if (t.kind == Token::command) {
      const CommandInfo* info = findCommand(t.text);
      if (info && !standsAlone(info->kind, slot))
        fail(QStringLiteral("Got function '\\%1' with no arguments %2").arg(t.text, what));
    }
    NodeList one;
    one.push_back(parseBase());
    return one;
  }
  NodeList parseArgument(const QString& command) {
    return parseArgument(QStringLiteral("after '\\%1'").arg(command), Slot::argument);
  }

  Node parseCommand(const QString& name, const CommandInfo& info) {
    Node n;
    n.atom = info.atom;
    switch (info.kind) {
      case CommandKind::symbol:
        n.text = info.glyph;
        return n;
      case CommandKind::bigOperator:
        n.kind = NodeKind::bigOperator;
        n.text = info.glyph;
        n.variant = info.variant;
        return n;
      case CommandKind::namedOperator:
        n.kind = NodeKind::namedOperator;
        n.text = info.glyph;
        n.variant = info.variant;
        return n;
      case CommandKind::operatorName:
        n.kind = NodeKind::namedOperator;
        n.variant = int(LimitsMode::noLimits);
        n.parts.push_back(parseArgument(name));
        return n;
      case CommandKind::accent:
        n.kind = NodeKind::accent;
        n.text = info.glyph;
        n.variant = info.variant;
        n.parts.push_back(parseArgument(name));
        return n;
      case CommandKind::mathFont:
        n.kind = NodeKind::styled;
        n.font = FontStyle(info.variant);
        n.parts.push_back(parseArgument(name));
        return n;
      case CommandKind::textFont:
        n.kind = NodeKind::textRun;
        n.font = FontStyle(info.variant);
        n.text = parseTextArgument(name);
        return n;
      case CommandKind::fraction:
        n.kind = NodeKind::fraction;
        n.variant = info.variant;
        n.parts.push_back(parseArgument(name));
        n.parts.push_back(parseArgument(name));
        return n;
      case CommandKind::root: {
        n.kind = NodeKind::root;
        NodeList index;
        if (peekCharacter("[")) {
          next();
          index = parseList(Stop::bracket);
          if (!peekCharacter("]")) fail(QStringLiteral("Expected ']'"));
          next();
        }
        n.parts.push_back(parseArgument(name));
        n.parts.push_back(std::move(index));
        return n;
      }
      case CommandKind::space:
        n.kind = NodeKind::space;
        n.amount = info.amount;
        return n;
      case CommandKind::style:
        n.kind = NodeKind::styleSwitch;
        n.variant = info.variant;
        return n;
      case CommandKind::limits: fail(QStringLiteral("Limit controls must follow a math operator"));
      case CommandKind::left: return parseDelimited();
      case CommandKind::right: fail(QStringLiteral("\\right without \\left"));
      case CommandKind::begin: return parseEnvironment();
      case CommandKind::end: fail(QStringLiteral("\\end without \\begin"));
    }
    fail(QStringLiteral("Unsupported command"));
  }

  QString parseDelimiter(const char* after) {
    const Token t = next();
    if (t.kind != Token::end) {
      if (const auto glyph = delimiterGlyph(t.text, t.kind == Token::command)) return *glyph;
    }
    fail(QStringLiteral("Missing or invalid delimiter after '\\%1'").arg(QLatin1String(after)));
  }

  Node parseDelimited() {
    Node n;
    n.kind = NodeKind::delimited;
    n.atom = AtomClass::inner;
    n.text = parseDelimiter("left");
    n.parts.push_back(parseList(Stop::right));
    const Token t = next();
    if (t.kind != Token::command || t.text != QLatin1String("right")) fail(QStringLiteral("Expected '\\right'"));
    n.close = parseDelimiter("right");
    return n;
  }

  QString parseEnvironmentName() {
    if (!peekCharacter("{")) fail(QStringLiteral("Expected environment name"));
    next();
    const qsizetype close = s_.indexOf(QLatin1Char('}'), pos_);
    if (close < 0) fail(QStringLiteral("Expected '}'"));
    const QString name = s_.mid(pos_, close - pos_).trimmed();
    pos_ = close + 1;
    return name;
  }

  Node parseEnvironment() {
    const QString name = parseEnvironmentName();
    const auto kind = findEnvironment(name);
    if (!kind) fail(QStringLiteral("No such environment: %1").arg(name));
    Node n;
    n.kind = NodeKind::matrix;
    n.atom = *kind == MatrixKind::plain ? AtomClass::ord : AtomClass::inner;
    n.variant = int(*kind);
    std::vector<NodeList> row;
    for (;;) {
      row.push_back(parseList(Stop::cell));
      const Token t = next();
      if (t.kind == Token::character && t.text == QLatin1String("&")) continue;
      if (t.kind == Token::command && t.text == QLatin1String("\\")) {
        skipRowSpacing();
        n.rows.push_back(std::move(row));
        row.clear();
        continue;
      }
      if (t.kind == Token::command && t.text == QLatin1String("end")) {
        if (parseEnvironmentName() != name) fail(QStringLiteral("Mismatched \\begin{%1}").arg(name));
        // a final "\\" leaves one empty cell behind: it is no row
        if (!(row.size() == 1 && row.front().empty() && !n.rows.empty())) n.rows.push_back(std::move(row));
        return n;
      }
      if (t.kind == Token::end) fail(QStringLiteral("Missing \\end{%1}").arg(name));
      fail(QStringLiteral("Unexpected '%1' in %2").arg(t.text, name));
    }
  }

  // "\\[4pt]": the optional extra row space is read and ignored.
  void skipRowSpacing() {
    if (pos_ < s_.size() && s_.at(pos_) == QLatin1Char('[')) {
      const qsizetype close = s_.indexOf(QLatin1Char(']'), pos_);
      if (close < 0) fail(QStringLiteral("Expected ']'"));
      pos_ = close + 1;
    }
  }

  // Text mode: characters as written, braces nest, a few escaped characters.
  QString parseTextArgument(const QString& command) {
    skipSpaceAndComments();
    if (pos_ >= s_.size() || s_.at(pos_) != QLatin1Char('{')) fail(QStringLiteral("Expected group after '\\%1'").arg(command));
    ++pos_;
    QString out;
    int depth = 0;
    while (pos_ < s_.size()) {
      const QChar c = s_.at(pos_++);
      if (c == QLatin1Char('{')) {
        ++depth;
      } else if (c == QLatin1Char('}')) {
        if (depth-- == 0) return out;
      } else if (c == QLatin1Char('\\')) {
        if (pos_ >= s_.size()) break;
        const QChar e = s_.at(pos_++);
        if (QStringLiteral("{}$%&_# ").contains(e)) out += e;
        else fail(QStringLiteral("Unsupported command in text"));
      } else if (c == QLatin1Char('$') || c == QLatin1Char('^') || c == QLatin1Char('_') || c == QLatin1Char('&') ||
                 c == QLatin1Char('#') || c == QLatin1Char('%')) {
        fail(QStringLiteral("Unsupported character '%1' in text").arg(c));
      } else {
        out += c.isSpace() ? QChar(u' ') : c;
      }
    }
    fail(QStringLiteral("Expected '}'"));
  }

  const QString& s_;
  qsizetype pos_ = 0;
  int depth_ = 0;
};

}  // namespace

TexParseResult parseTex(const QString& source) {
  TexParseResult result;
  try {
    Parser parser(source);
    result.formula = parser.parseAll();
  } catch (const TexError& e) {
    result.error = QString::fromStdString(e.what());
  }
  return result;
}

}  // namespace kestrun::tex
