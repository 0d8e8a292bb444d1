#pragma once
// Turns a file's text into tokens in one linear pass. String literals are decoded here; an interpolated
// string becomes stringBegin, the tokens of each interpolation, stringMiddle pieces and stringEnd.
// The first lexical error ends the token list with an `error` token at the offending place, so the parser
// reports whichever error comes first in the text.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/scripting/language/token.h"

namespace kestrun::script {

struct LexedFile {
  std::vector<Token> tokens;          // ends with endOfFile or error
  std::vector<QString> strings;       // decoded string pieces, by Token::value
  std::vector<std::string> messages;  // error messages, by Token::value
};

LexedFile lex(std::string_view text);

}  // namespace kestrun::script
