#pragma once
// Tokens of the script language. Reserved words have kinds of their own; contextual words (async, get,
// required, …) stay identifiers and the parser reads them by their text.
#include <cstdint>
#include <string_view>

namespace kestrun::script {

enum class TokenKind : uint8_t {
  endOfFile,
  error,  // the lexer stopped here; the token's value index holds its message
  identifier,
  intLiteral,
  doubleLiteral,
  // A string literal without interpolation, or the pieces of one with interpolations:
  // stringBegin (expr stringMiddle)* expr stringEnd.
  stringLiteral,
  stringBegin,
  stringMiddle,
  stringEnd,
  // Reserved words.
  kwAssert, kwBreak, kwCase, kwCatch, kwClass, kwConst, kwContinue, kwDefault, kwDo, kwElse, kwEnum,
  kwExtends, kwFalse, kwFinal, kwFinally, kwFor, kwIf, kwIn, kwIs, kwNew, kwNull, kwRethrow, kwReturn,
  kwSuper, kwSwitch, kwThis, kwThrow, kwTrue, kwTry, kwVar, kwVoid, kwWhile, kwWith,
  // Punctuation and operators. `>` is always single: the parser joins adjacent ones into shifts, so
  // that `List<List<int>>` closes two type argument lists.
  lParen, rParen, lBracket, rBracket, lBrace, rBrace, comma, semicolon, colon, dot, dotDot, questionDotDot,
  ellipsis, ellipsisQuestion, question, questionDot, questionQuestion, questionQuestionEq, assign, eq, notEq,
  less, lessEq, greater, greaterEq, shl, shlEq, plus, minus, star, slash, tildeSlash, percent, plusEq,
  minusEq, starEq, slashEq, tildeSlashEq, percentEq, plusPlus, minusMinus, bang, tilde, amp, pipe, caret,
  ampEq, pipeEq, caretEq, ampAmp, pipePipe, arrow, at, hash,
};

struct Token {
  TokenKind kind = TokenKind::endOfFile;
  uint32_t offset = 0;  // byte offset in the file
  uint32_t length = 0;  // bytes
  // Index into the lexer's side tables: the decoded text of string pieces, the message of an error.
  uint32_t value = 0;
};

// The spelling of a kind, for messages ("';'", "identifier").
std::string_view tokenKindName(TokenKind kind);

}  // namespace kestrun::script
