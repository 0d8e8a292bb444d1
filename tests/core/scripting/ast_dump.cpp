#include "ast_dump.h"

namespace kestrun::script::testing {
namespace {

const char* opText(Op op) {
  switch (op) {
    case Op::none: return "=";
    case Op::add: return "+";
    case Op::sub: return "-";
    case Op::mul: return "*";
    case Op::div: return "/";
    case Op::intDiv: return "~/";
    case Op::mod: return "%";
    case Op::shl: return "<<";
    case Op::shr: return ">>";
    case Op::ushr: return ">>>";
    case Op::bitAnd: return "&";
    case Op::bitOr: return "|";
    case Op::bitXor: return "^";
    case Op::lt: return "<";
    case Op::le: return "<=";
    case Op::gt: return ">";
    case Op::ge: return ">=";
    case Op::eq: return "==";
    case Op::ne: return "!=";
    case Op::ifNull: return "??";
    case Op::and_: return "&&";
    case Op::or_: return "||";
    case Op::neg: return "neg";
    case Op::not_: return "!";
    case Op::bitNot: return "~";
    case Op::inc: return "++";
    case Op::dec: return "--";
  }
  return "?";
}

struct Dumper {
  const Program& p;

  std::string type(const TypeRef* t) {
    std::string s = t->name;
    if (!t->args.empty()) {
      s += "<";
      for (size_t i = 0; i < t->args.size(); ++i) s += (i ? "," : "") + type(t->args[i]);
      s += ">";
    }
    return s + (t->nullable ? "?" : "");
  }

  std::string args(const Arguments& a) {
    std::string s;
    for (const Expr* e : a.positional) s += " " + expr(e);
    for (const NamedArgument& n : a.named) s += " " + p.name(n.name) + ":" + expr(n.value);
    return s;
  }

  std::string list(const std::vector<Expr*>& items) {
    std::string s;
    for (const Expr* e : items) s += " " + expr(e);
    return s;
  }

  std::string expr(const Expr* e) {
    switch (e->kind) {
      case NodeKind::nullLiteral: return "null";
      case NodeKind::boolLiteral: return static_cast<const BoolLiteral*>(e)->value ? "true" : "false";
      case NodeKind::intLiteral: return std::to_string(static_cast<const IntLiteral*>(e)->value);
      case NodeKind::doubleLiteral: {
        std::string s = std::to_string(static_cast<const DoubleLiteral*>(e)->value);
        while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
        return s;
      }
      case NodeKind::stringLiteral: return "'" + static_cast<const StringLiteral*>(e)->value.toStdString() + "'";
      case NodeKind::stringInterpolation: {
        auto* s = static_cast<const StringInterpolation*>(e);
        std::string out = "(str '" + s->strings[0].toStdString() + "'";
        for (size_t i = 0; i < s->parts.size(); ++i) out += " " + expr(s->parts[i]) + " '" + s->strings[i + 1].toStdString() + "'";
        return out + ")";
      }
      case NodeKind::listLiteral: {
        auto* l = static_cast<const ListLiteral*>(e);
        return "(list" + (l->elementType ? "<" + type(l->elementType) + ">" : std::string()) + list(l->elements) + ")";
      }
      case NodeKind::mapLiteral: {
        auto* m = static_cast<const MapLiteral*>(e);
        return "(map" + (m->keyType ? "<" + type(m->keyType) + "," + type(m->valueType) + ">" : std::string()) + list(m->elements) + ")";
      }
      case NodeKind::setLiteral: {
        auto* l = static_cast<const SetLiteral*>(e);
        return "(set" + (l->elementType ? "<" + type(l->elementType) + ">" : std::string()) + list(l->elements) + ")";
      }
      case NodeKind::mapEntryElement: {
        auto* m = static_cast<const MapEntryElement*>(e);
        return expr(m->key) + ":" + expr(m->value);
      }
      case NodeKind::spreadElement: {
        auto* s = static_cast<const SpreadElement*>(e);
        return std::string(s->nullAware ? "(...? " : "(... ") + expr(s->value) + ")";
      }
      case NodeKind::ifElement: {
        auto* i = static_cast<const IfElement*>(e);
        return "(if " + expr(i->condition) + " " + expr(i->then) + (i->otherwise ? " " + expr(i->otherwise) : "") + ")";
      }
      case NodeKind::forElement: {
        auto* f = static_cast<const ForElement*>(e);
        return "(for " + forParts(f->parts) + " " + expr(f->body) + ")";
      }
      case NodeKind::identifier: {
        auto* id = static_cast<const Identifier*>(e);
        return (id->hasPrefix ? p.name(id->prefix) + "." : "") + p.name(id->name);
      }
      case NodeKind::thisExpr: return "this";
      case NodeKind::superExpr: return "super";
      case NodeKind::propertyGet: {
        auto* g = static_cast<const PropertyGet*>(e);
        return std::string(g->nullAware ? "(?. " : "(. ") + expr(g->target) + " " + p.name(g->name) + ")";
      }
      case NodeKind::indexGet: {
        auto* g = static_cast<const IndexGet*>(e);
        return std::string(g->nullAware ? "(?[] " : "([] ") + expr(g->target) + " " + expr(g->index) + ")";
      }
      case NodeKind::call: {
        auto* c = static_cast<const Call*>(e);
        return "(call " + expr(c->callee) + args(c->arguments) + ")";
      }
      case NodeKind::methodCall: {
        auto* c = static_cast<const MethodCall*>(e);
        return std::string(c->nullAware ? "(?.call " : "(.call ") + expr(c->target) + " " + p.name(c->name) + args(c->arguments) + ")";
      }
      case NodeKind::unary: {
        auto* u = static_cast<const Unary*>(e);
        return std::string("(") + opText(u->op) + " " + expr(u->operand) + ")";
      }
      case NodeKind::prefixUpdate:
      case NodeKind::postfixUpdate: {
        auto* u = static_cast<const UpdateExpr*>(e);
        return std::string(e->kind == NodeKind::prefixUpdate ? "(pre" : "(post") + opText(u->op) + " " + expr(u->target) + ")";
      }
      case NodeKind::nullAssert: return "(! " + expr(static_cast<const NullAssert*>(e)->operand) + ")";
      case NodeKind::await: return "(await " + expr(static_cast<const AwaitExpr*>(e)->operand) + ")";
      case NodeKind::binary:
      case NodeKind::logical: {
        auto* b = static_cast<const Binary*>(e);
        return std::string("(") + opText(b->op) + " " + expr(b->left) + " " + expr(b->right) + ")";
      }
      case NodeKind::conditional: {
        auto* c = static_cast<const Conditional*>(e);
        return "(? " + expr(c->condition) + " " + expr(c->then) + " " + expr(c->otherwise) + ")";
      }
      case NodeKind::assign: {
        auto* a = static_cast<const Assign*>(e);
        std::string op = a->op == Op::none ? "=" : std::string(opText(a->op)) + "=";
        return "(" + op + " " + expr(a->target) + " " + expr(a->value) + ")";
      }
      case NodeKind::isExpr: {
        auto* i = static_cast<const IsExpr*>(e);
        return std::string(i->negated ? "(is! " : "(is ") + expr(i->operand) + " " + type(i->type) + ")";
      }
      case NodeKind::asExpr: {
        auto* a = static_cast<const AsExpr*>(e);
        return "(as " + expr(a->operand) + " " + type(a->type) + ")";
      }
      case NodeKind::functionExpr: {
        auto* f = static_cast<const FunctionExpr*>(e)->function;
        std::string s = "(fn";
        for (const Parameter& param : f->parameters) s += " " + p.name(param.name);
        if (f->isAsync) s += " async";
        return s + " " + (f->arrowBody ? "=> " + expr(f->arrowBody) : "{" + dumpBody(p, f) + "}") + ")";
      }
      case NodeKind::cascade: {
        auto* c = static_cast<const Cascade*>(e);
        return "(.. " + expr(c->target) + list(c->sections) + ")";
      }
      case NodeKind::cascadeReceiver: return "_";
      case NodeKind::throwExpr: return "(throw " + expr(static_cast<const ThrowExpr*>(e)->value) + ")";
      default: return "<?>";
    }
  }

  std::string forParts(const ForParts& f) {
    if (f.isForIn) return (f.variable ? p.name(f.variable->name) : expr(f.target)) + " in " + expr(f.iterable);
    std::string s = f.init ? stmt(f.init) : "";
    s += "; " + (f.condition ? expr(f.condition) : std::string()) + ";";
    for (const Expr* u : f.updates) s += " " + expr(u);
    return s;
  }

  std::string stmt(const Stmt* s) {
    switch (s->kind) {
      case NodeKind::block: {
        std::string out = "{";
        for (const Stmt* inner : static_cast<const Block*>(s)->statements) out += " " + stmt(inner);
        return out + " }";
      }
      case NodeKind::varDecl: {
        std::string out = "(var";
        for (const VariableDecl* v : static_cast<const VarDeclStmt*>(s)->variables)
          out += " " + p.name(v->name) + (v->initializer ? "=" + expr(v->initializer) : "");
        return out + ")";
      }
      case NodeKind::exprStmt: return expr(static_cast<const ExprStmt*>(s)->expression);
      case NodeKind::ifStmt: {
        auto* i = static_cast<const IfStmt*>(s);
        return "(if " + expr(i->condition) + " " + stmt(i->then) + (i->otherwise ? " else " + stmt(i->otherwise) : "") + ")";
      }
      case NodeKind::forStmt: {
        auto* f = static_cast<const ForStmt*>(s);
        return "(for " + forParts(f->parts) + " " + stmt(f->body) + ")";
      }
      case NodeKind::whileStmt: {
        auto* w = static_cast<const WhileStmt*>(s);
        return "(while " + expr(w->condition) + " " + stmt(w->body) + ")";
      }
      case NodeKind::doStmt: {
        auto* d = static_cast<const DoStmt*>(s);
        return "(do " + stmt(d->body) + " " + expr(d->condition) + ")";
      }
      case NodeKind::switchStmt: {
        auto* sw = static_cast<const SwitchStmt*>(s);
        std::string out = "(switch " + expr(sw->subject);
        for (const SwitchCase& c : sw->cases) out += (c.isDefault ? " default:" : " case" + list(c.labels) + ":") + stmt(c.body);
        return out + ")";
      }
      case NodeKind::breakStmt: return "break";
      case NodeKind::continueStmt: return "continue";
      case NodeKind::returnStmt: {
        auto* r = static_cast<const ReturnStmt*>(s);
        return "(return" + (r->value ? " " + expr(r->value) : std::string()) + ")";
      }
      case NodeKind::tryStmt: {
        auto* t = static_cast<const TryStmt*>(s);
        std::string out = "(try " + stmt(t->body);
        for (const CatchClause& c : t->catches) {
          out += " (catch";
          if (c.onType) out += " on " + type(c.onType);
          if (c.hasException) out += " " + p.name(c.exceptionName);
          if (c.hasStackTrace) out += " " + p.name(c.stackTraceName);
          out += " " + stmt(c.body) + ")";
        }
        if (t->finallyBlock) out += " finally " + stmt(t->finallyBlock);
        return out + ")";
      }
      case NodeKind::rethrowStmt: return "rethrow";
      case NodeKind::localFunction: return "(fun " + p.name(static_cast<const LocalFunction*>(s)->function->name) + ")";
      case NodeKind::labeledStmt: return "(label " + stmt(static_cast<const LabeledStmt*>(s)->body) + ")";
      case NodeKind::assertStmt: return "(assert " + expr(static_cast<const AssertStmt*>(s)->condition) + ")";
      case NodeKind::emptyStmt: return "(empty)";
      default: return "<?>";
    }
  }
};

}  // namespace

std::string dump(const Program& program, const Expr* e) { return Dumper{program}.expr(e); }
std::string dump(const Program& program, const Stmt* s) { return Dumper{program}.stmt(s); }

std::string dumpBody(const Program& program, const FunctionDecl* fn) {
  if (fn->arrowBody) return dump(program, fn->arrowBody);
  std::string out;
  for (const Stmt* s : fn->body->statements) out += (out.empty() ? "" : "; ") + dump(program, s);
  return out;
}

}  // namespace kestrun::script::testing
