#pragma once
// Name resolution over scopes after parsing: every identifier gets its binding (local slot, global,
// function, class, member or library name), classes get their member tables, and a name that resolves
// to nothing is a CompileError.
#include "core/features/scripting/language/program.h"

namespace kestrun::script {

// Throws CompileError.
void resolveProgram(Program& program, const CompileOptions& options);

}  // namespace kestrun::script
