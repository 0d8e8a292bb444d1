#pragma once
// The declared TeX subset: every control sequence and environment the typesetter knows, in one table.
#include <QString>
#include <QStringView>

#include "core/markdown/tex/tex_syntax.h"

namespace kestrun::tex {

enum class CommandKind {
  symbol,        // a glyph of an atom class
  bigOperator,   // \sum, \int…
  namedOperator, // \sin, \lim…
  operatorName,  // \operatorname{…}
  accent,        // \hat{…}, \overline{…}…
  mathFont,      // \mathrm{…}…: math content in another font
  textFont,      // \text{…}…: text content
  fraction,      // \frac, \dfrac, \tfrac, \binom
  root,          // \sqrt[index]{…}
  space,
  style,         // \displaystyle…
  limits,        // \limits, \nolimits
  left, right, begin, end
};

struct CommandInfo {
  CommandKind kind;
  AtomClass atom = AtomClass::ord;
  QString glyph;     // the glyph, operator name or accent mark
  int variant = 0;   // FontStyle, FractionStyle, LimitsMode, AccentKind, MathStyle as the kind says
  double amount = 0; // space in em
};

// The command named after the backslash ("frac", ","), or null outside the subset.
const CommandInfo* findCommand(QStringView name);
// A delimiter after \left or \right: "(" or a command name such as "langle"; its glyph ("" for "."), or
// nothing when it is no delimiter.
std::optional<QString> delimiterGlyph(QStringView token, bool isCommand);
// "matrix", "pmatrix", "bmatrix", "cases".
std::optional<MatrixKind> findEnvironment(QStringView name);
// The class and glyph of a plain character in math mode; nothing for characters math mode refuses.
std::optional<std::pair<AtomClass, QString>> mathCharacter(QChar c);

}  // namespace kestrun::tex
