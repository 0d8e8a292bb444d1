#include "core/markdown/tex/tex_subset.h"

#include <QHash>

namespace kestrun::tex {
namespace {

struct SymbolRow {
  const char* name;
  char16_t glyph;
  AtomClass atom;
};

// Greek, operators, relations, arrows and ordinary symbols, by the Unicode code point the KaTeX fonts draw.
constexpr SymbolRow kSymbols[] = {
    // Greek, lower case (italic) and upper case (upright)
    {"alpha", u'\u03B1', AtomClass::ord}, {"beta", u'\u03B2', AtomClass::ord}, {"gamma", u'\u03B3', AtomClass::ord},
    {"delta", u'\u03B4', AtomClass::ord}, {"epsilon", u'\u03F5', AtomClass::ord},
    {"varepsilon", u'\u03B5', AtomClass::ord}, {"zeta", u'\u03B6', AtomClass::ord}, {"eta", u'\u03B7', AtomClass::ord},
    {"theta", u'\u03B8', AtomClass::ord}, {"vartheta", u'\u03D1', AtomClass::ord}, {"iota", u'\u03B9', AtomClass::ord},
    {"kappa", u'\u03BA', AtomClass::ord}, {"lambda", u'\u03BB', AtomClass::ord}, {"mu", u'\u03BC', AtomClass::ord},
    {"nu", u'\u03BD', AtomClass::ord}, {"xi", u'\u03BE', AtomClass::ord}, {"pi", u'\u03C0', AtomClass::ord},
    {"varpi", u'\u03D6', AtomClass::ord}, {"rho", u'\u03C1', AtomClass::ord}, {"varrho", u'\u03F1', AtomClass::ord},
    {"sigma", u'\u03C3', AtomClass::ord}, {"varsigma", u'\u03C2', AtomClass::ord}, {"tau", u'\u03C4', AtomClass::ord},
    {"upsilon", u'\u03C5', AtomClass::ord}, {"phi", u'\u03D5', AtomClass::ord}, {"varphi", u'\u03C6', AtomClass::ord},
    {"chi", u'\u03C7', AtomClass::ord}, {"psi", u'\u03C8', AtomClass::ord}, {"omega", u'\u03C9', AtomClass::ord},
    {"Gamma", u'\u0393', AtomClass::ord}, {"Delta", u'\u0394', AtomClass::ord}, {"Theta", u'\u0398', AtomClass::ord},
    {"Lambda", u'\u039B', AtomClass::ord}, {"Xi", u'\u039E', AtomClass::ord}, {"Pi", u'\u03A0', AtomClass::ord},
    {"Sigma", u'\u03A3', AtomClass::ord}, {"Upsilon", u'\u03A5', AtomClass::ord}, {"Phi", u'\u03A6', AtomClass::ord},
    {"Psi", u'\u03A8', AtomClass::ord}, {"Omega", u'\u03A9', AtomClass::ord},
    // binary operators
    {"pm", u'\u00B1', AtomClass::bin}, {"mp", u'\u2213', AtomClass::bin}, {"times", u'\u00D7', AtomClass::bin},
    {"div", u'\u00F7', AtomClass::bin}, {"cdot", u'\u22C5', AtomClass::bin}, {"ast", u'\u2217', AtomClass::bin},
    {"star", u'\u22C6', AtomClass::bin}, {"circ", u'\u2218', AtomClass::bin}, {"bullet", u'\u2219', AtomClass::bin},
    {"oplus", u'\u2295', AtomClass::bin}, {"ominus", u'\u2296', AtomClass::bin}, {"otimes", u'\u2297', AtomClass::bin},
    {"oslash", u'\u2298', AtomClass::bin}, {"odot", u'\u2299', AtomClass::bin}, {"cup", u'\u222A', AtomClass::bin},
    {"cap", u'\u2229', AtomClass::bin}, {"setminus", u'\u2216', AtomClass::bin}, {"wedge", u'\u2227', AtomClass::bin},
    {"land", u'\u2227', AtomClass::bin}, {"vee", u'\u2228', AtomClass::bin}, {"lor", u'\u2228', AtomClass::bin},
    {"sqcup", u'\u2294', AtomClass::bin}, {"sqcap", u'\u2293', AtomClass::bin}, {"uplus", u'\u228E', AtomClass::bin},
    {"amalg", u'\u2A3F', AtomClass::bin}, {"dagger", u'\u2020', AtomClass::bin}, {"ddagger", u'\u2021', AtomClass::bin},
    {"wr", u'\u2240', AtomClass::bin}, {"diamond", u'\u22C4', AtomClass::bin},
    // relations
    {"leq", u'\u2264', AtomClass::rel}, {"le", u'\u2264', AtomClass::rel}, {"geq", u'\u2265', AtomClass::rel},
    {"ge", u'\u2265', AtomClass::rel}, {"neq", u'\u2260', AtomClass::rel}, {"ne", u'\u2260', AtomClass::rel},
    {"approx", u'\u2248', AtomClass::rel}, {"equiv", u'\u2261', AtomClass::rel}, {"sim", u'\u223C', AtomClass::rel},
    {"simeq", u'\u2243', AtomClass::rel}, {"cong", u'\u2245', AtomClass::rel}, {"propto", u'\u221D', AtomClass::rel},
    {"ll", u'\u226A', AtomClass::rel}, {"gg", u'\u226B', AtomClass::rel}, {"subset", u'\u2282', AtomClass::rel},
    {"supset", u'\u2283', AtomClass::rel}, {"subseteq", u'\u2286', AtomClass::rel},
    {"supseteq", u'\u2287', AtomClass::rel}, {"in", u'\u2208', AtomClass::rel}, {"notin", u'\u2209', AtomClass::rel},
    {"ni", u'\u220B', AtomClass::rel}, {"perp", u'\u22A5', AtomClass::rel}, {"parallel", u'\u2225', AtomClass::rel},
    {"mid", u'\u2223', AtomClass::rel}, {"models", u'\u22A8', AtomClass::rel}, {"vdash", u'\u22A2', AtomClass::rel},
    {"dashv", u'\u22A3', AtomClass::rel}, {"prec", u'\u227A', AtomClass::rel}, {"succ", u'\u227B', AtomClass::rel},
    {"preceq", u'\u2AAF', AtomClass::rel}, {"succeq", u'\u2AB0', AtomClass::rel}, {"asymp", u'\u224D', AtomClass::rel},
    {"doteq", u'\u2250', AtomClass::rel},
    // arrows
    {"to", u'\u2192', AtomClass::rel}, {"gets", u'\u2190', AtomClass::rel}, {"rightarrow", u'\u2192', AtomClass::rel},
    {"leftarrow", u'\u2190', AtomClass::rel}, {"leftrightarrow", u'\u2194', AtomClass::rel},
    {"Rightarrow", u'\u21D2', AtomClass::rel}, {"Leftarrow", u'\u21D0', AtomClass::rel},
    {"Leftrightarrow", u'\u21D4', AtomClass::rel}, {"implies", u'\u27F9', AtomClass::rel},
    {"impliedby", u'\u27F8', AtomClass::rel}, {"iff", u'\u27FA', AtomClass::rel}, {"mapsto", u'\u21A6', AtomClass::rel},
    {"longmapsto", u'\u27FC', AtomClass::rel}, {"longrightarrow", u'\u27F6', AtomClass::rel},
    {"longleftarrow", u'\u27F5', AtomClass::rel}, {"longleftrightarrow", u'\u27F7', AtomClass::rel},
    {"Longrightarrow", u'\u27F9', AtomClass::rel}, {"Longleftarrow", u'\u27F8', AtomClass::rel},
    {"Longleftrightarrow", u'\u27FA', AtomClass::rel}, {"uparrow", u'\u2191', AtomClass::rel},
    {"downarrow", u'\u2193', AtomClass::rel}, {"updownarrow", u'\u2195', AtomClass::rel},
    {"Uparrow", u'\u21D1', AtomClass::rel}, {"Downarrow", u'\u21D3', AtomClass::rel},
    {"nearrow", u'\u2197', AtomClass::rel}, {"searrow", u'\u2198', AtomClass::rel},
    {"swarrow", u'\u2199', AtomClass::rel}, {"nwarrow", u'\u2196', AtomClass::rel},
    {"hookrightarrow", u'\u21AA', AtomClass::rel}, {"hookleftarrow", u'\u21A9', AtomClass::rel},
    {"rightleftharpoons", u'\u21CC', AtomClass::rel},
    // ordinary symbols and punctuation
    {"infty", u'\u221E', AtomClass::ord}, {"partial", u'\u2202', AtomClass::ord}, {"nabla", u'\u2207', AtomClass::ord},
    {"forall", u'\u2200', AtomClass::ord}, {"exists", u'\u2203', AtomClass::ord},
    {"emptyset", u'\u2205', AtomClass::ord}, {"hbar", u'\u210F', AtomClass::ord}, {"ell", u'\u2113', AtomClass::ord},
    {"Re", u'\u211C', AtomClass::ord}, {"Im", u'\u2111', AtomClass::ord}, {"aleph", u'\u2135', AtomClass::ord},
    {"angle", u'\u2220', AtomClass::ord}, {"triangle", u'\u25B3', AtomClass::ord}, {"prime", u'\u2032', AtomClass::ord},
    {"neg", u'\u00AC', AtomClass::ord}, {"lnot", u'\u00AC', AtomClass::ord}, {"top", u'\u22A4', AtomClass::ord},
    {"bot", u'\u22A5', AtomClass::ord}, {"wp", u'\u2118', AtomClass::ord}, {"degree", u'\u00B0', AtomClass::ord},
    {"cdots", u'\u22EF', AtomClass::inner}, {"ldots", u'\u2026', AtomClass::inner},
    {"dots", u'\u2026', AtomClass::inner}, {"vdots", u'\u22EE', AtomClass::ord}, {"ddots", u'\u22F1', AtomClass::inner},
    {"backslash", u'\\', AtomClass::ord}, {"%", u'%', AtomClass::ord}, {"$", u'$', AtomClass::ord},
    {"&", u'&', AtomClass::ord}, {"#", u'#', AtomClass::ord}, {"_", u'_', AtomClass::ord},
    {"{", u'{', AtomClass::open}, {"}", u'}', AtomClass::close}, {"lbrace", u'{', AtomClass::open},
    {"rbrace", u'}', AtomClass::close}, {"langle", u'\u27E8', AtomClass::open}, {"rangle", u'\u27E9', AtomClass::close},
    {"lfloor", u'\u230A', AtomClass::open}, {"rfloor", u'\u230B', AtomClass::close},
    {"lceil", u'\u2308', AtomClass::open}, {"rceil", u'\u2309', AtomClass::close}, {"vert", u'\u2223', AtomClass::ord},
    {"Vert", u'\u2225', AtomClass::ord}, {"|", u'\u2225', AtomClass::ord}, {"colon", u':', AtomClass::punct},
};

struct DelimiterRow {
  const char* name;
  char16_t glyph;
};

constexpr DelimiterRow kDelimiterCommands[] = {
    {"{", u'{'},        {"}", u'}'},        {"lbrace", u'{'},   {"rbrace", u'}'},    {"langle", u'\u27E8'},
    {"rangle", u'\u27E9'}, {"lfloor", u'\u230A'}, {"rfloor", u'\u230B'}, {"lceil", u'\u2308'}, {"rceil", u'\u2309'},
    {"vert", u'|'},     {"Vert", u'\u2016'}, {"|", u'\u2016'},   {"lvert", u'|'},     {"rvert", u'|'},
    {"lVert", u'\u2016'}, {"rVert", u'\u2016'}, {"backslash", u'\\'}, {"uparrow", u'\u2191'},
    {"downarrow", u'\u2193'}, {"updownarrow", u'\u2195'}, {"Uparrow", u'\u21D1'}, {"Downarrow", u'\u21D3'},
    {"lbrack", u'['},   {"rbrack", u']'},
};

CommandInfo info(CommandKind kind, AtomClass atom = AtomClass::ord, QString glyph = {}, int variant = 0,
                 double amount = 0) {
  return CommandInfo{kind, atom, std::move(glyph), variant, amount};
}

QHash<QString, CommandInfo> buildCommands() {
  QHash<QString, CommandInfo> t;
  for (const SymbolRow& s : kSymbols)
    t.insert(QString::fromLatin1(s.name), info(CommandKind::symbol, s.atom, QString(QChar(s.glyph))));
  // a few symbols also open or close (they are delimiters as well)
  t.insert(QStringLiteral("lvert"), info(CommandKind::symbol, AtomClass::open, QStringLiteral("|")));
  t.insert(QStringLiteral("rvert"), info(CommandKind::symbol, AtomClass::close, QStringLiteral("|")));
  t.insert(QStringLiteral("lVert"), info(CommandKind::symbol, AtomClass::open, QString(QChar(u'\u2016'))));
  t.insert(QStringLiteral("rVert"), info(CommandKind::symbol, AtomClass::close, QString(QChar(u'\u2016'))));
  t.insert(QStringLiteral("lbrack"), info(CommandKind::symbol, AtomClass::open, QStringLiteral("[")));
  t.insert(QStringLiteral("rbrack"), info(CommandKind::symbol, AtomClass::close, QStringLiteral("]")));

  const struct {
    const char* name;
    char16_t glyph;
    LimitsMode limits;
  } bigOperators[] = {
      {"sum", u'\u2211', LimitsMode::automatic},      {"prod", u'\u220F', LimitsMode::automatic},
      {"coprod", u'\u2210', LimitsMode::automatic},   {"int", u'\u222B', LimitsMode::noLimits},
      {"iint", u'\u222C', LimitsMode::noLimits},      {"iiint", u'\u222D', LimitsMode::noLimits},
      {"oint", u'\u222E', LimitsMode::noLimits},      {"bigcup", u'\u22C3', LimitsMode::automatic},
      {"bigcap", u'\u22C2', LimitsMode::automatic},   {"bigoplus", u'\u2A01', LimitsMode::automatic},
      {"bigotimes", u'\u2A02', LimitsMode::automatic}, {"bigodot", u'\u2A00', LimitsMode::automatic},
      {"bigvee", u'\u22C1', LimitsMode::automatic},   {"bigwedge", u'\u22C0', LimitsMode::automatic},
      {"bigsqcup", u'\u2A06', LimitsMode::automatic}, {"biguplus", u'\u2A04', LimitsMode::automatic},
  };
  for (const auto& op : bigOperators)
    t.insert(QString::fromLatin1(op.name), info(CommandKind::bigOperator, AtomClass::op, QString(QChar(op.glyph)),
                                             static_cast<int>(op.limits)));

  // Named functions; those of the second list take limits above and below in display style.
  for (const char* name : {"arccos", "arcsin", "arctan", "arg", "cos", "cosh", "cot", "coth", "csc", "deg", "dim",
                           "exp", "hom", "ker", "lg", "ln", "log", "sec", "sin", "sinh", "tan", "tanh"})
    t.insert(QString::fromLatin1(name), info(CommandKind::namedOperator, AtomClass::op, QString::fromLatin1(name),
                                         static_cast<int>(LimitsMode::noLimits)));
  for (const char* name : {"det", "gcd", "inf", "lim", "liminf", "limsup", "max", "min", "Pr", "sup"}) {
    QString shown = QString::fromLatin1(name);
    if (shown == QLatin1String("liminf")) shown = QStringLiteral("lim inf");
    if (shown == QLatin1String("limsup")) shown = QStringLiteral("lim sup");
    t.insert(QString::fromLatin1(name),
             info(CommandKind::namedOperator, AtomClass::op, shown, static_cast<int>(LimitsMode::automatic)));
  }
  t.insert(QStringLiteral("operatorname"), info(CommandKind::operatorName, AtomClass::op));

  const struct {
    const char* name;
    char16_t mark;
    AccentKind kind;
  } accents[] = {
      {"hat", u'\u02C6', AccentKind::mark},  {"bar", u'\u00AF', AccentKind::mark},
      {"vec", u'\u20D7', AccentKind::mark},  {"dot", u'\u02D9', AccentKind::mark},
      {"ddot", u'\u00A8', AccentKind::mark}, {"tilde", u'\u02DC', AccentKind::mark},
      {"overline", 0, AccentKind::overline}, {"underline", 0, AccentKind::underline},
  };
  for (const auto& a : accents)
    t.insert(QString::fromLatin1(a.name), info(CommandKind::accent, AtomClass::ord,
                                            a.mark ? QString(QChar(a.mark)) : QString(), static_cast<int>(a.kind)));

  const struct {
    const char* name;
    CommandKind kind;
    FontStyle font;
  } fonts[] = {
      {"mathrm", CommandKind::mathFont, FontStyle::rm},   {"mathbf", CommandKind::mathFont, FontStyle::bf},
      {"mathit", CommandKind::mathFont, FontStyle::it},   {"mathsf", CommandKind::mathFont, FontStyle::sf},
      {"mathtt", CommandKind::mathFont, FontStyle::tt},   {"mathbb", CommandKind::mathFont, FontStyle::bb},
      {"mathcal", CommandKind::mathFont, FontStyle::cal}, {"text", CommandKind::textFont, FontStyle::text},
      {"textrm", CommandKind::textFont, FontStyle::text}, {"textbf", CommandKind::textFont, FontStyle::textBf},
      {"textit", CommandKind::textFont, FontStyle::textIt},
  };
  for (const auto& f : fonts)
    t.insert(QString::fromLatin1(f.name), info(f.kind, AtomClass::ord, QString(), static_cast<int>(f.font)));

  t.insert(QStringLiteral("frac"), info(CommandKind::fraction, AtomClass::ord, QString(), int(FractionStyle::automatic)));
  t.insert(QStringLiteral("dfrac"), info(CommandKind::fraction, AtomClass::ord, QString(), int(FractionStyle::display)));
  t.insert(QStringLiteral("tfrac"), info(CommandKind::fraction, AtomClass::ord, QString(), int(FractionStyle::text)));
  t.insert(QStringLiteral("binom"), info(CommandKind::fraction, AtomClass::ord, QString(), int(FractionStyle::binomial)));
  t.insert(QStringLiteral("sqrt"), info(CommandKind::root));

  // Spaces in em (18 mu to the em).
  const struct {
    const char* name;
    double em;
  } spaces[] = {{",", 3 / 18.0},        {":", 4 / 18.0},         {">", 4 / 18.0},          {";", 5 / 18.0},
                {"!", -3 / 18.0},       {" ", 6 / 18.0},         {"quad", 1.0},             {"qquad", 2.0},
                {"enspace", 0.5},       {"thinspace", 3 / 18.0}, {"medspace", 4 / 18.0},   {"thickspace", 5 / 18.0},
                {"negthinspace", -3 / 18.0}};
  for (const auto& s : spaces)
    t.insert(QString::fromLatin1(s.name), info(CommandKind::space, AtomClass::ord, QString(), 0, s.em));

  t.insert(QStringLiteral("displaystyle"), info(CommandKind::style, AtomClass::ord, QString(), int(MathStyle::display)));
  t.insert(QStringLiteral("textstyle"), info(CommandKind::style, AtomClass::ord, QString(), int(MathStyle::text)));
  t.insert(QStringLiteral("scriptstyle"), info(CommandKind::style, AtomClass::ord, QString(), int(MathStyle::script)));
  t.insert(QStringLiteral("limits"), info(CommandKind::limits, AtomClass::ord, QString(), int(LimitsMode::limits)));
  t.insert(QStringLiteral("nolimits"), info(CommandKind::limits, AtomClass::ord, QString(), int(LimitsMode::noLimits)));
  t.insert(QStringLiteral("left"), info(CommandKind::left));
  t.insert(QStringLiteral("right"), info(CommandKind::right));
  t.insert(QStringLiteral("begin"), info(CommandKind::begin));
  t.insert(QStringLiteral("end"), info(CommandKind::end));
  return t;
}

}  // namespace

const CommandInfo* findCommand(QStringView name) {
  static const QHash<QString, CommandInfo> table = buildCommands();
  const auto it = table.constFind(name.toString());
  return it == table.constEnd() ? nullptr : &*it;
}

std::optional<QString> delimiterGlyph(QStringView token, bool isCommand) {
  if (!isCommand) {
    if (token.size() != 1) return std::nullopt;
    const QChar c = token.at(0);
    if (c == QLatin1Char('.')) return QString();
    if (QStringLiteral("()[]|/<>").contains(c)) {
      if (c == QLatin1Char('<')) return QString(QChar(u'\u27E8'));
      if (c == QLatin1Char('>')) return QString(QChar(u'\u27E9'));
      return QString(c);
    }
    return std::nullopt;
  }
  for (const DelimiterRow& d : kDelimiterCommands)
    if (token == QLatin1String(d.name)) return QString(QChar(d.glyph));
  return std::nullopt;
}

std::optional<MatrixKind> findEnvironment(QStringView name) {
  if (name == QLatin1String("matrix")) return MatrixKind::plain;
  if (name == QLatin1String("pmatrix")) return MatrixKind::parentheses;
  if (name == QLatin1String("bmatrix")) return MatrixKind::brackets;
  if (name == QLatin1String("cases")) return MatrixKind::cases;
  return std::nullopt;
}

std::optional<std::pair<AtomClass, QString>> mathCharacter(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) {
    if (c.isLetterOrNumber() || u == '.' || u == '/' || u == '|' || u == '@' || u == '"')
      return std::pair{AtomClass::ord, QString(c)};
    switch (u) {
      case '+': return std::pair{AtomClass::bin, QString(c)};
      case '-': return std::pair{AtomClass::bin, QString(QChar(u'\u2212'))};
      case '*': return std::pair{AtomClass::bin, QString(QChar(u'\u2217'))};
      case '=':
      case '<':
      case '>':
      case ':': return std::pair{AtomClass::rel, QString(c)};
      case ',':
      case ';': return std::pair{AtomClass::punct, QString(c)};
      case '(':
      case '[': return std::pair{AtomClass::open, QString(c)};
      case ')':
      case ']':
      case '!':
      case '?': return std::pair{AtomClass::close, QString(c)};
      default: return std::nullopt;
    }
  }
  if (c.isSurrogate() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
    return std::nullopt;
  return std::pair{AtomClass::ord, QString(c)};
}

}  // namespace kestrun::tex
