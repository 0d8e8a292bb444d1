#pragma once
// The syntax tree of a TeX formula of the subset we typeset (declared in tex_subset.cpp), and its parser.
// Anything outside the subset, or malformed, fails to parse with a reason; the view then shows the source.
#include <QString>
#include <optional>
#include <vector>

namespace kestrun::tex {

// TeX's atom classes: they decide the spacing between neighbours.
enum class AtomClass { ord, op, bin, rel, open, close, punct, inner };

enum class FontStyle { math, rm, bf, it, sf, tt, bb, cal, text, textBf, textIt };

enum class NodeKind {
  symbol,     // text: one glyph (or a short run of digits)
  textRun,    // \text{...}: text kept as written, spaces included
  group,      // {...}: parts[0]
  styled,     // \mathrm{...} and friends: parts[0] in `font`
  fraction,   // parts[0] over parts[1]; `variant` a FractionStyle
  root,       // parts[0] under the radical, parts[1] the index (empty without one)
  scripts,    // parts[0] the base (0 or 1 node), parts[1] subscript, parts[2] superscript
  bigOperator,   // \sum, \int…: text the glyph; `variant` a LimitsMode
  namedOperator, // \sin, \lim, \operatorname{…}: text the name (or parts[0]); `variant` a LimitsMode
  delimited,  // \left text … \right close: parts[0]
  accent,     // parts[0] under the accent mark `text`; `variant` an AccentKind
  space,      // `amount` em of horizontal space (may be negative)
  matrix,     // `rows` of cells; `variant` a MatrixKind
  styleSwitch // \displaystyle, \textstyle, \scriptstyle: `variant` a MathStyle, for the rest of its list
};

enum class FractionStyle { automatic, display, text, binomial };
enum class LimitsMode { automatic, limits, noLimits };
enum class AccentKind { mark, overline, underline };
enum class MatrixKind { plain, parentheses, brackets, cases };
enum class MathStyle { display, text, script, scriptScript };

struct Node;
using NodeList = std::vector<Node>;

struct Node {
  NodeKind kind = NodeKind::symbol;
  AtomClass atom = AtomClass::ord;
  FontStyle font = FontStyle::math;
  int variant = 0;
  double amount = 0;
  bool hasSub = false, hasSup = false;
  QString text;   // glyphs, operator name, text run, accent mark, left delimiter
  QString close;  // right delimiter of a \left…\right pair ("" for ".")
  std::vector<NodeList> parts;
  std::vector<std::vector<NodeList>> rows;
};

struct TexParseResult {
  std::optional<NodeList> formula;  // empty when the source cannot be parsed
  QString error;                    // why, for the log
  bool ok() const { return formula.has_value(); }
};

TexParseResult parseTex(const QString& source);

}  // namespace kestrun::tex
