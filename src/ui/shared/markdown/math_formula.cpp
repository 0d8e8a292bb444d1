// Box layout after TeX's rules for math (The TeXbook, appendix G), simplified: glyph boxes with the
// KaTeX fonts' tight metrics, font parameters in em of the current style, no italic corrections.
#include "ui/shared/markdown/math_formula.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/markdown/tex/tex_syntax.h"

namespace kestrun {
namespace math {

struct Box {
  enum class Kind { list, glyph, rule, path };
  Kind kind = Kind::list;
  double width = 0, height = 0, depth = 0;
  QPointF offset;  // of this box's baseline origin inside its parent (y down)
  QString text;    // glyph
  QFont font;
  double scaleY = 1;
  QPainterPath path;  // path, in box coordinates
  double stroke = 0;  // pen width of the path; 0 fills it
  std::vector<Box> children;

  void place(Box child, double x, double y) {
    child.offset = {x, y};
    children.push_back(std::move(child));
  }
};

}  // namespace math

namespace {

using math::Box;
using namespace tex;

// TeX's font parameters (KaTeX's values), in em of the style's size.
constexpr double kXHeight = 0.431, kAxis = 0.25, kRule = 0.04;
constexpr double kNum1 = 0.677, kNum2 = 0.394, kNum3 = 0.444, kDenom1 = 0.686, kDenom2 = 0.345;
constexpr double kSup1 = 0.413, kSup2 = 0.363, kSup3 = 0.289, kSub1 = 0.15, kSub2 = 0.247;
constexpr double kSupDrop = 0.386, kSubDrop = 0.05, kScriptSpace = 0.05, kNullDelimiter = 0.12;
constexpr double kBigOp1 = 0.111, kBigOp2 = 0.166, kBigOp3 = 0.2, kBigOp4 = 0.6, kBigOp5 = 0.1;
constexpr double kMathScale = 1.21;  // TeX's fonts look this much smaller than the text fonts at one size

const QString kMain = QStringLiteral("KaTeX_Main");
const QString kMathItalic = QStringLiteral("KaTeX_Math");

struct Ctx {
  MathStyle style = MathStyle::text;
  bool cramped = false;
  FontStyle font = FontStyle::math;
  double basePx = 16;
  double size() const {
    switch (style) {
      case MathStyle::script: return basePx * 0.7;
      case MathStyle::scriptScript: return basePx * 0.5;
      default: return basePx;
    }
  }
  bool display() const { return style == MathStyle::display; }
  Ctx with(MathStyle s, bool cramp) const {
    Ctx c = *this;
    c.style = s;
    c.cramped = cramp;
    return c;
  }
  Ctx superscript() const { return with(style <= MathStyle::text ? MathStyle::script : MathStyle::scriptScript, cramped); }
  Ctx subscript() const { return with(superscript().style, true); }
  Ctx numerator() const {
    return with(style == MathStyle::display ? MathStyle::text : style == MathStyle::text ? MathStyle::script : MathStyle::scriptScript, cramped);
  }
  Ctx denominator() const { return with(numerator().style, true); }
};

// Fractional pixel sizes go through points at the screen's resolution (script sizes need the fraction).
double pointsPerPixel() {
  static const double factor = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return 72.0 / (dpi > 0 ? dpi : 96.0);
  }();
  return factor;
}

QFont makeFont(const QString& family, double px, bool bold = false, bool italic = false) {
  QFont f(family);
  f.setPointSizeF(px * pointsPerPixel());
  f.setBold(bold);
  f.setItalic(italic);
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setHintingPreference(QFont::PreferNoHinting);  // glyphs at their exact fractional positions
  return f;
}

struct GlyphMetrics {
  double advance, top, bottom;  // tight box: top < 0 above the baseline
};

const GlyphMetrics& metricsOf(const QFont& font, const QString& text) {
  static QHash<QString, GlyphMetrics> cache;
  const QString key = font.key() + QLatin1Char('|') + text;
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  const QFontMetricsF fm(font);
  const QRectF tight = fm.tightBoundingRect(text);
  GlyphMetrics m{fm.horizontalAdvance(text), tight.isEmpty() ? 0.0 : tight.top(), tight.isEmpty() ? 0.0 : tight.bottom()};
  return *cache.insert(key, m);
}

Box glyph(const QString& text, const QFont& font) {
  Box b;
  b.kind = Box::Kind::glyph;
  b.text = text;
  b.font = font;
  const GlyphMetrics& m = metricsOf(font, text);
  b.width = m.advance;
  b.height = std::max(0.0, -m.top);
  b.depth = std::max(0.0, m.bottom);
  return b;
}

Box kern(double width) {
  Box b;
  b.width = width;
  return b;
}

Box rule(double x, double y, double width, double thickness) {
  Box b;
  b.kind = Box::Kind::path;
  b.path.addRect(QRectF(0, 0, width, thickness));
  b.offset = {x, y};
  b.width = width;
  return b;
}

// Grows a list box to hold a child placed at (x, y).
void include(Box& parent, Box child, double x, double y) {
  parent.width = std::max(parent.width, x + child.width);
  parent.height = std::max(parent.height, child.height - y);
  parent.depth = std::max(parent.depth, child.depth + y);
  parent.place(std::move(child), x, y);
}

bool isLowerGreek(char16_t u) {
  return (u >= 0x03B1 && u <= 0x03C9) || u == 0x03D1 || u == 0x03D5 || u == 0x03D6 || u == 0x03F1 || u == 0x03F5;
}
bool isLatinLetter(char16_t u) { return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'); }

QFont fontFor(const QString& text, const Ctx& ctx) {
  const char16_t u = text.isEmpty() ? 0 : text.at(0).unicode();
  const double px = ctx.size();
  switch (ctx.font) {
    case FontStyle::math:
      if (isLatinLetter(u) || isLowerGreek(u)) return makeFont(kMathItalic, px, false, true);
      return makeFont(kMain, px);
    case FontStyle::rm:
    case FontStyle::text: return makeFont(kMain, px);
    case FontStyle::bf:
    case FontStyle::textBf: return makeFont(kMain, px, true);
    case FontStyle::it:
    case FontStyle::textIt: return makeFont(kMain, px, false, true);
    case FontStyle::sf: return makeFont(QStringLiteral("KaTeX_SansSerif"), px);
    case FontStyle::tt: return makeFont(QStringLiteral("KaTeX_Typewriter"), px);
    case FontStyle::bb: return isLatinLetter(u) ? makeFont(QStringLiteral("KaTeX_AMS"), px) : makeFont(kMain, px);
    case FontStyle::cal:
      return (u >= 'A' && u <= 'Z') ? makeFont(QStringLiteral("KaTeX_Caligraphic"), px) : makeFont(kMain, px);
  }
  return makeFont(kMain, px);
}

// A delimiter of at least the given total height, centred on the math axis; the largest KaTeX size is
// stretched when even it is too short.
Box delimiter(const QString& which, double total, const Ctx& ctx) {
  const double em = ctx.size();
  if (which.isEmpty()) return kern(kNullDelimiter * em);
  QString g = which;
  if (g == QLatin1String("|")) g = QString(QChar(u'\u2223'));
  if (g == QString(QChar(u'\u2016'))) g = QString(QChar(u'\u2225'));
  static const QString families[] = {kMain, QStringLiteral("KaTeX_Size1"), QStringLiteral("KaTeX_Size2"),
                                     QStringLiteral("KaTeX_Size3"), QStringLiteral("KaTeX_Size4")};
  Box d;
  for (const QString& family : families) {
    d = glyph(g, makeFont(family, em));
    if (d.height + d.depth >= total) break;
  }
  if (d.height + d.depth < total && d.height + d.depth > 0) {
    d.scaleY = total / (d.height + d.depth);
    d.height *= d.scaleY;
    d.depth *= d.scaleY;
  }
  const double lift = kAxis * em - (d.height - d.depth) / 2;
  Box out;
  include(out, d, 0, -lift);
  return out;
}

class Typesetter {
 public:
  Box list(const NodeList& nodes, Ctx ctx);

 private:
  struct Item {
    Box box;
    AtomClass atom;
    bool isSpace = false;
  };
  Item node(const Node& n, const Ctx& ctx);
  Box fraction(const Node& n, const Ctx& ctx);
  Box root(const Node& n, const Ctx& ctx);
  Box scripts(const Node& n, const Ctx& ctx, AtomClass& atom);
  Box bigOperator(const Node& n, const Ctx& ctx);
  Box namedOperator(const Node& n, const Ctx& ctx);
  Box delimited(const QString& open, Box body, const QString& close, const Ctx& ctx, double minimum = 0);
  Box accent(const Node& n, const Ctx& ctx);
  Box matrix(const Node& n, const Ctx& ctx);
  Box limits(Box base, const Node& n, const Ctx& ctx);
};

// TeX's spacing between atom classes: 0 none, 1 thin, 2 medium, 3 thick; negative only in display and text.
constexpr int kSpacing[8][8] = {
    /* ord   */ {0, 1, -2, -3, 0, 0, 0, -1},
    /* op    */ {1, 1, 0, -3, 0, 0, 0, -1},
    /* bin   */ {-2, -2, 0, 0, -2, 0, 0, -2},
    /* rel   */ {-3, -3, 0, 0, -3, 0, 0, -3},
    /* open  */ {0, 0, 0, 0, 0, 0, 0, 0},
    /* close */ {0, 1, -2, -3, 0, 0, 0, -1},
    /* punct */ {-1, -1, 0, -1, -1, -1, -1, -1},
    /* inner */ {-1, 1, -2, -3, -1, 0, -1, -1},
};

double spaceBetween(AtomClass left, AtomClass right, const Ctx& ctx) {
  const int s = kSpacing[int(left)][int(right)];
  if (s == 0 || (s < 0 && ctx.style >= MathStyle::script)) return 0;
  static const double mu[] = {0, 3, 4, 5};
  return mu[std::abs(s)] / 18.0 * ctx.size();
}

Box Typesetter::list(const NodeList& nodes, Ctx ctx) {
  std::vector<Item> items;
  items.reserve(nodes.size());
  for (const Node& n : nodes) {
    if (n.kind == NodeKind::styleSwitch) {
      ctx.style = MathStyle(n.variant);
      continue;
    }
    items.push_back(node(n, ctx));
  }
  // A binary operator with nothing to combine on its left or right is an ordinary symbol.
  const Item* previous = nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    Item& it = items[i];
    if (it.isSpace) continue;
    if (it.atom == AtomClass::bin) {
      const bool leftOk = previous && previous->atom != AtomClass::bin && previous->atom != AtomClass::op &&
                          previous->atom != AtomClass::rel && previous->atom != AtomClass::open &&
                          previous->atom != AtomClass::punct;
      const Item* next = nullptr;
      for (size_t j = i + 1; j < items.size() && !next; ++j)
        if (!items[j].isSpace) next = &items[j];
      const bool rightOk = next && next->atom != AtomClass::rel && next->atom != AtomClass::close &&
                           next->atom != AtomClass::punct;
      if (!leftOk || !rightOk) it.atom = AtomClass::ord;
    }
    previous = &it;
  }
  Box out;
  double x = 0;
  previous = nullptr;
  for (Item& it : items) {
    if (!it.isSpace) {
      if (previous) x += spaceBetween(previous->atom, it.atom, ctx);
      previous = &it;
    }
    const double w = it.box.width;
    include(out, std::move(it.box), x, 0);
    x += w;
  }
  out.width = std::max(out.width, x);
  return out;
}

Typesetter::Item Typesetter::node(const Node& n, const Ctx& ctx) {
  switch (n.kind) {
    case NodeKind::symbol: return {glyph(n.text, fontFor(n.text, ctx)), n.atom};
    case NodeKind::textRun: {
      Ctx c = ctx;
      c.font = n.font;
      return {glyph(n.text, fontFor(QStringLiteral("a"), c)), AtomClass::ord};
    }
    case NodeKind::group: return {list(n.parts[0], ctx), AtomClass::ord};
    case NodeKind::styled: {
      Ctx c = ctx;
      c.font = n.font;
      return {list(n.parts[0], c), AtomClass::ord};
    }
    case NodeKind::fraction: return {fraction(n, ctx), n.variant == int(FractionStyle::binomial) ? AtomClass::inner : AtomClass::ord};
    case NodeKind::root: return {root(n, ctx), AtomClass::ord};
    case NodeKind::scripts: {
      AtomClass atom = AtomClass::ord;
      Box b = scripts(n, ctx, atom);
      return {std::move(b), atom};
    }
    case NodeKind::bigOperator: return {bigOperator(n, ctx), AtomClass::op};
    case NodeKind::namedOperator: return {namedOperator(n, ctx), AtomClass::op};
    case NodeKind::delimited: return {delimited(n.text, list(n.parts[0], ctx), n.close, ctx), AtomClass::inner};
    case NodeKind::accent: return {accent(n, ctx), AtomClass::ord};
    case NodeKind::space: return {kern(n.amount * ctx.size()), AtomClass::ord, true};
    case NodeKind::matrix: return {matrix(n, ctx), n.atom};
    case NodeKind::styleSwitch: break;
  }
  return {kern(0), AtomClass::ord, true};
}

Box Typesetter::fraction(const Node& n, const Ctx& outer) {
  Ctx ctx = outer;
  if (n.variant == int(FractionStyle::display)) ctx.style = MathStyle::display;
  if (n.variant == int(FractionStyle::text)) ctx.style = MathStyle::text;
  const bool binomial = n.variant == int(FractionStyle::binomial);
  Box num = list(n.parts[0], ctx.numerator());
  Box den = list(n.parts[1], ctx.denominator());
  const double em = ctx.size(), theta = kRule * em, axis = kAxis * em;
  double up = ctx.display() ? kNum1 * em : (binomial ? kNum3 : kNum2) * em;
  double down = (ctx.display() ? kDenom1 : kDenom2) * em;
  if (!binomial) {
    const double clearance = ctx.display() ? 3 * theta : theta;
    const double d1 = (up - num.depth) - (axis + theta / 2);
    if (d1 < clearance) up += clearance - d1;
    const double d2 = (axis - theta / 2) - (den.height - down);
    if (d2 < clearance) down += clearance - d2;
  } else {
    const double clearance = ctx.display() ? 7 * theta : 3 * theta;
    const double gap = (up - num.depth) - (den.height - down);
    if (gap < clearance) {
      up += (clearance - gap) / 2;
      down += (clearance - gap) / 2;
    }
  }
  const double pad = binomial ? 0 : kNullDelimiter * em;
  const double inner = std::max(num.width, den.width);
  Box out;
  const double numWidth = num.width, denWidth = den.width;
  include(out, std::move(num), pad + (inner - numWidth) / 2, -up);
  include(out, std::move(den), pad + (inner - denWidth) / 2, down);
  if (!binomial) include(out, rule(0, 0, inner, theta), pad, -axis - theta / 2);
  out.width = inner + 2 * pad;
  if (!binomial) return out;
  return delimited(QStringLiteral("("), std::move(out), QStringLiteral(")"), ctx,
                   (ctx.display() ? 2.39 : 1.01) * em);
}

Box Typesetter::root(const Node& n, const Ctx& ctx) {
  Box body = list(n.parts[0], ctx.with(ctx.style, true));
  const double em = ctx.size(), theta = kRule * em;
  const double phi = ctx.display() ? kXHeight * em : theta;
  const double clearance = theta + phi / 4;
  const double top = std::max(body.height + clearance + theta, 0.75 * em);  // the vinculum's top above the baseline
  const double bottom = std::max(body.depth, 0.25 * em);
  const double total = top + bottom;
  const double small = std::min(total, 1.0 * em);
  const double signWidth = 0.55 * em + 0.05 * std::max(0.0, total - em);

  double indexShift = 0;
  Box index;
  const bool hasIndex = n.parts.size() > 1 && !n.parts[1].empty();
  if (hasIndex) {
    index = list(n.parts[1], ctx.with(MathStyle::scriptScript, false));
    indexShift = std::max(0.0, index.width - 0.45 * signWidth);
  }

  Box sign;
  sign.kind = Box::Kind::path;
  sign.stroke = theta * 1.25;
  QPainterPath& p = sign.path;
  p.moveTo(0.05 * signWidth, bottom - 0.45 * small);
  p.lineTo(0.22 * signWidth, bottom - 0.52 * small);
  p.lineTo(0.5 * signWidth, bottom);
  p.lineTo(signWidth, -top + theta / 2);
  p.lineTo(signWidth + body.width + 0.1 * em, -top + theta / 2);
  sign.width = signWidth + body.width + 0.1 * em;
  sign.height = top;
  sign.depth = bottom;

  Box out;
  if (hasIndex) {
    const double indexBottom = -(bottom - 0.6 * total);  // baseline of the index above the sign's knee
    const double w = index.width;
    include(out, std::move(index), indexShift + 0.45 * signWidth - w, indexBottom - index.depth);
  }
  const double bodyWidth = body.width;
  include(out, std::move(sign), indexShift, 0);
  include(out, std::move(body), indexShift + signWidth + 0.05 * em, 0);
  out.width = indexShift + signWidth + bodyWidth + 0.15 * em;
  out.height = std::max(out.height, top + theta);
  return out;
}

bool takesLimits(const Node& base, const Ctx& ctx) {
  if (base.kind != NodeKind::bigOperator && base.kind != NodeKind::namedOperator) return false;
  const LimitsMode mode = LimitsMode(base.variant);
  return mode == LimitsMode::limits || (mode == LimitsMode::automatic && ctx.display());
}

Box Typesetter::limits(Box base, const Node& n, const Ctx& ctx) {
  const double em = ctx.size();
  Box sup, sub;
  if (n.hasSup) sup = list(n.parts[2], ctx.superscript());
  if (n.hasSub) sub = list(n.parts[1], ctx.subscript());
  const double w = std::max({base.width, n.hasSup ? sup.width : 0.0, n.hasSub ? sub.width : 0.0});
  Box out;
  const double baseHeight = base.height, baseDepth = base.depth, baseWidth = base.width;
  include(out, std::move(base), (w - baseWidth) / 2, 0);
  if (n.hasSup) {
    const double shift = std::max(kBigOp1 * em, kBigOp3 * em - sup.depth);
    const double y = -(baseHeight + shift + sup.depth);
    const double sw = sup.width;
    include(out, std::move(sup), (w - sw) / 2, y);
    out.height += kBigOp5 * em;
  }
  if (n.hasSub) {
    const double shift = std::max(kBigOp2 * em, kBigOp4 * em - sub.height);
    const double y = baseDepth + shift + sub.height;
    const double sw = sub.width;
    include(out, std::move(sub), (w - sw) / 2, y);
    out.depth += kBigOp5 * em;
  }
  out.width = w;
  return out;
}

Box Typesetter::scripts(const Node& n, const Ctx& ctx, AtomClass& atom) {
  const Node* baseNode = n.parts[0].empty() ? nullptr : &n.parts[0].front();
  Box base;
  if (baseNode) {
    Item item = node(*baseNode, ctx);
    atom = item.atom;
    base = std::move(item.box);
    if (takesLimits(*baseNode, ctx)) return limits(std::move(base), n, ctx);
  }
  const double em = ctx.size();
  const Ctx supCtx = ctx.superscript(), subCtx = ctx.subscript();
  const double es = supCtx.size();
  const bool baseIsChar = !baseNode || baseNode->kind == NodeKind::symbol;
  double u = baseIsChar ? 0 : base.height - kSupDrop * es;
  double v = baseIsChar ? 0 : base.depth + kSubDrop * es;
  const double xh = kXHeight * em, theta = kRule * em;
  Box sup, sub;
  if (n.hasSup) sup = list(n.parts[2], supCtx);
  if (n.hasSub) sub = list(n.parts[1], subCtx);
  const double minSup = (ctx.display() ? kSup1 : ctx.cramped ? kSup3 : kSup2) * em;
  if (n.hasSup && !n.hasSub) {
    u = std::max({u, minSup, sup.depth + xh / 4});
  } else if (n.hasSub && !n.hasSup) {
    v = std::max({v, kSub1 * em, sub.height - 0.8 * xh});
  } else {
    u = std::max({u, minSup, sup.depth + xh / 4});
    v = std::max(v, kSub2 * em);
    const double gap = (u - sup.depth) - (sub.height - v);
    if (gap < 4 * theta) v += 4 * theta - gap;
    const double psi = 0.8 * xh - (u - sup.depth);
    if (psi > 0) {
      u += psi;
      v -= psi;
    }
  }
  // An integral's lower limit tucks under its slant.
  const bool integral = baseNode && baseNode->kind == NodeKind::bigOperator && baseNode->variant == int(LimitsMode::noLimits);
  // A slanted letter leans into its superscript: the superscript moves right by a small italic correction.
  const bool slanted = baseNode && baseNode->kind == NodeKind::symbol && ctx.font == FontStyle::math &&
                       !baseNode->text.isEmpty() &&
                       (isLatinLetter(baseNode->text.at(0).unicode()) || isLowerGreek(baseNode->text.at(0).unicode()));
  const double supX = base.width + (slanted ? 0.06 * em : 0);
  const double subX = base.width - (integral ? base.width * (ctx.display() ? 0.4 : 0.3) : 0);
  Box out;
  include(out, std::move(base), 0, 0);
  double right = supX;
  if (n.hasSup) {
    right = std::max(right, supX + sup.width);
    include(out, std::move(sup), supX, -u);
  }
  if (n.hasSub) {
    right = std::max(right, subX + sub.width);
    include(out, std::move(sub), subX, v);
  }
  out.width = right + kScriptSpace * em;
  return out;
}

Box Typesetter::bigOperator(const Node& n, const Ctx& ctx) {
  const QString family = ctx.display() ? QStringLiteral("KaTeX_Size2") : QStringLiteral("KaTeX_Size1");
  Box g = glyph(n.text, makeFont(family, ctx.size()));
  const double lift = kAxis * ctx.size() - (g.height - g.depth) / 2;
  Box out;
  include(out, std::move(g), 0, -lift);
  return out;
}

Box Typesetter::namedOperator(const Node& n, const Ctx& ctx) {
  if (!n.parts.empty()) {
    Ctx c = ctx;
    c.font = FontStyle::rm;
    return list(n.parts[0], c);
  }
  return glyph(n.text, makeFont(kMain, ctx.size()));
}

Box Typesetter::delimited(const QString& open, Box body, const QString& close, const Ctx& ctx, double minimum) {
  const double em = ctx.size(), axis = kAxis * em;
  const double delta = std::max(body.height - axis, body.depth + axis);
  const double total = std::max({2 * delta * 0.901, 2 * delta - 0.5 * em, minimum});
  Box out;
  double x = 0;
  Box left = delimiter(open, total, ctx);
  x += left.width;
  include(out, std::move(left), 0, 0);
  const double w = body.width;
  include(out, std::move(body), x, 0);
  x += w;
  Box right = delimiter(close, total, ctx);
  const double rw = right.width;
  include(out, std::move(right), x, 0);
  out.width = x + rw;
  return out;
}

Box Typesetter::accent(const Node& n, const Ctx& ctx) {
  Box body = list(n.parts[0], ctx.with(ctx.style, true));
  const double em = ctx.size(), theta = kRule * em, xh = kXHeight * em;
  Box out;
  const double bw = body.width, bh = body.height;
  include(out, std::move(body), 0, 0);
  switch (AccentKind(n.variant)) {
    case AccentKind::overline:
      include(out, rule(0, 0, bw, theta), 0, -(bh + 3 * theta + theta));
      out.height += theta;
      return out;
    case AccentKind::underline:
      include(out, rule(0, 0, bw, theta), 0, out.depth + 3 * theta);
      out.depth += theta;
      return out;
    case AccentKind::mark: break;
  }
  const double lift = std::max(0.0, bh - xh);
  // Slanted single letters carry their accent a little to the right.
  const double skew = n.parts[0].size() == 1 && n.parts[0][0].kind == NodeKind::symbol && ctx.font == FontStyle::math &&
                              isLatinLetter(n.parts[0][0].text.at(0).unicode())
                          ? 0.08 * em
                          : 0;
  if (n.text == QString(QChar(u'\u20D7'))) {
    Box arrow;
    arrow.kind = Box::Kind::path;
    arrow.stroke = theta * 1.1;
    const double w = std::max(bw * 0.9, 0.45 * em), y = -(std::max(bh, xh) + 0.12 * em);
    arrow.path.moveTo(0, y);
    arrow.path.lineTo(w, y);
    arrow.path.moveTo(w - 0.12 * em, y - 0.08 * em);
    arrow.path.lineTo(w, y);
    arrow.path.lineTo(w - 0.12 * em, y + 0.08 * em);
    arrow.width = w;
    arrow.height = -y + 0.08 * em;
    include(out, std::move(arrow), (bw - w) / 2 + skew, 0);
    return out;
  }
  Box mark = glyph(n.text, makeFont(kMain, em));
  const double mw = mark.width;
  include(out, std::move(mark), (bw - mw) / 2 + skew, -lift);
  return out;
}

Box Typesetter::matrix(const Node& n, const Ctx& ctx) {
  const MatrixKind kind = MatrixKind(n.variant);
  const Ctx cell = ctx.with(ctx.style >= MathStyle::script ? ctx.style : MathStyle::text, false);
  const double em = ctx.size();
  const double stretch = kind == MatrixKind::cases ? 1.2 : 1.0;
  const double minHeight = 0.7 * 1.2 * em * stretch, minDepth = 0.3 * 1.2 * em * stretch;
  std::vector<std::vector<Box>> cells;
  std::vector<double> widths;
  for (const auto& row : n.rows) {
    std::vector<Box> boxes;
    for (size_t c = 0; c < row.size(); ++c) {
      Box b = list(row[c], cell);
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], b.width);
      boxes.push_back(std::move(b));
    }
    cells.push_back(std::move(boxes));
  }
  const double columnGap = 1.0 * em;
  Box grid;
  double y = 0;
  for (auto& row : cells) {
    double h = minHeight, d = minDepth;
    for (const Box& b : row) {
      h = std::max(h, b.height);
      d = std::max(d, b.depth);
    }
    y += h;
    double x = 0;
    for (size_t c = 0; c < row.size(); ++c) {
      const double w = row[c].width;
      const double cx = kind == MatrixKind::cases ? x : x + (widths[c] - w) / 2;
      include(grid, std::move(row[c]), cx, y);
      x += widths[c] + columnGap;
    }
    y += d;
  }
  double gridWidth = 0;
  for (double w : widths) gridWidth += w;
  if (!widths.empty()) gridWidth += columnGap * static_cast<double>(widths.size() - 1);
  // centre the rows on the math axis
  Box centred;
  const double shift = -(kAxis * em) - y / 2;
  for (Box& child : grid.children) {
    const QPointF at = child.offset;
    include(centred, std::move(child), at.x(), at.y() + shift);
  }
  centred.width = gridWidth;
  centred.height = std::max(centred.height, -shift);
  centred.depth = std::max(centred.depth, y + shift);
  switch (kind) {
    case MatrixKind::plain: return centred;
    case MatrixKind::parentheses: return delimited(QStringLiteral("("), std::move(centred), QStringLiteral(")"), ctx);
    case MatrixKind::brackets: return delimited(QStringLiteral("["), std::move(centred), QStringLiteral("]"), ctx);
    case MatrixKind::cases: return delimited(QStringLiteral("{"), std::move(centred), QString(), ctx);
  }
  return centred;
}

void paintBox(QPainter& p, const Box& b, QPointF origin, const QColor& color) {
  const QPointF at = origin + b.offset;
  switch (b.kind) {
    case Box::Kind::glyph:
      p.setFont(b.font);
      p.setPen(color);
      if (b.scaleY != 1) {
        p.save();
        p.translate(at);
        p.scale(1, b.scaleY);
        p.drawText(QPointF(0, 0), b.text);
        p.restore();
      } else {
        p.drawText(at, b.text);
      }
      return;
    case Box::Kind::path: {
      const QPainterPath path = b.path.translated(at);
      if (b.stroke > 0) p.strokePath(path, QPen(color, b.stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      else p.fillPath(path, color);
      return;
    }
    case Box::Kind::rule:
    case Box::Kind::list:
      for (const Box& child : b.children) paintBox(p, child, at, color);
      return;
  }
}

}  // namespace

void ensureMathFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  if (QFontDatabase::families().contains(kMain)) return;
  const QDir dir(QStringLiteral("/usr/share/fonts/truetype/katex"));
  for (const QString& file : dir.entryList({QStringLiteral("KaTeX_*.ttf")}, QDir::Files))
    QFontDatabase::addApplicationFont(dir.filePath(file));
}

std::optional<MathFormula> MathFormula::typeset(const QString& source, bool display, const TextStyle& base) {
  const TexParseResult parsed = parseTex(source);
  if (!parsed.ok()) return std::nullopt;
  ensureMathFonts();
  Ctx ctx;
  ctx.style = display ? MathStyle::display : MathStyle::text;
  ctx.basePx = base.size * kMathScale;
  MathFormula formula;
  formula.box_ = std::make_shared<const Box>(Typesetter().list(*parsed.formula, ctx));
  return formula;
}

double MathFormula::width() const { return box_->width; }
double MathFormula::ascent() const { return box_->height; }
double MathFormula::descent() const { return box_->depth; }

void MathFormula::paint(QPainter& painter, QPointF baselineLeft, const QColor& color) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintBox(painter, *box_, baselineLeft, color);
  painter.restore();
}

MathView::MathView(MathFormula formula, const QColor& color, bool display, QWidget* parent)
    : QWidget(parent), formula_(std::move(formula)), color_(color), display_(display) {
  QSizePolicy policy(display ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  policy.setHeightForWidth(display);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TranslucentBackground);
}

QSize MathView::sizeHint() const {
  const int pad = display_ ? 6 : 1;
  return {static_cast<int>(std::ceil(formula_.width())) + 2,
          static_cast<int>(std::ceil(formula_.ascent() + formula_.descent())) + 2 * pad};
}

QSize MathView::minimumSizeHint() const { return display_ ? QSize(0, sizeHint().height()) : sizeHint(); }

void MathView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const double x = display_ ? (width() - formula_.width()) / 2 : 1;
  const double y = (height() - formula_.ascent() - formula_.descent()) / 2 + formula_.ascent();
  // A whole-pixel origin: glyphs then land on the same pixel grid as in the measured layout.
  formula_.paint(painter, QPointF(std::round(std::max(0.0, x)), std::round(y)), color_);
}

}  // namespace kestrun
