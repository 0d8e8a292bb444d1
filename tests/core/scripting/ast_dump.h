#pragma once
// Test helper: a syntax tree as a compact s-expression, so parser tests compare trees as text.
#include <string>

#include "core/features/scripting/language/program.h"

namespace kestrun::script::testing {

std::string dump(const Program& program, const Expr* e);
std::string dump(const Program& program, const Stmt* s);

// The statements of `fn`'s block body (or its arrow body) as one line each, joined by "; ".
std::string dumpBody(const Program& program, const FunctionDecl* fn);

}  // namespace kestrun::script::testing
