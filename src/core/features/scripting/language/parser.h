#pragma once
// Recursive-descent parser of the script language: one file into one library of the program.
// Bounded nesting (a CompileError past kMaxNesting) and bounded look-ahead keep it linear and safe on
// any input.
#include <cstdint>

#include "core/features/scripting/language/program.h"

namespace kestrun::script {

constexpr int kMaxNesting = 200;

// Parses program.files[file] and appends its library to program.libraries. Throws CompileError.
void parseLibrary(Program& program, uint16_t file);

}  // namespace kestrun::script
