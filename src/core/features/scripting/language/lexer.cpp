#include "core/features/scripting/language/lexer.h"

#include <array>
#include <unordered_map>

namespace kestrun::script {
namespace {

bool isIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || isDigit(c); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

TokenKind keywordKind(std::string_view word) {
  static const std::unordered_map<std::string_view, TokenKind> keywords = {
      {"assert", TokenKind::kwAssert}, {"break", TokenKind::kwBreak},       {"case", TokenKind::kwCase},
      {"catch", TokenKind::kwCatch},   {"class", TokenKind::kwClass},       {"const", TokenKind::kwConst},
      {"continue", TokenKind::kwContinue}, {"default", TokenKind::kwDefault}, {"do", TokenKind::kwDo},
      {"else", TokenKind::kwElse},     {"enum", TokenKind::kwEnum},         {"extends", TokenKind::kwExtends},
      {"false", TokenKind::kwFalse},   {"final", TokenKind::kwFinal},       {"finally", TokenKind::kwFinally},
      {"for", TokenKind::kwFor},       {"if", TokenKind::kwIf},             {"in", TokenKind::kwIn},
      {"is", TokenKind::kwIs},         {"new", TokenKind::kwNew},           {"null", TokenKind::kwNull},
      {"rethrow", TokenKind::kwRethrow}, {"return", TokenKind::kwReturn},   {"super", TokenKind::kwSuper},
      {"switch", TokenKind::kwSwitch}, {"this", TokenKind::kwThis},         {"throw", TokenKind::kwThrow},
      {"true", TokenKind::kwTrue},     {"try", TokenKind::kwTry},           {"var", TokenKind::kwVar},
      {"void", TokenKind::kwVoid},     {"while", TokenKind::kwWhile},       {"with", TokenKind::kwWith},
  };
  auto it = keywords.find(word);
  return it == keywords.end() ? TokenKind::identifier : it->second;
}

// An open `${` whose string continues after the matching `}`.
struct Interpolation {
  char quote;
  bool triple;
  uint32_t dollarOffset;
  int braceDepth = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  LexedFile run() {
    while (!failed_) {
      skipWhitespaceAndComments();
      if (failed_) break;
      if (pos_ >= text_.size()) {
        if (!open_.empty()) {
          fail(open_.back().dollarOffset, "Unterminated string interpolation: '${' is never closed with '}'");
          break;
        }
        push(TokenKind::endOfFile, pos_, 0);
        break;
      }
      lexToken();
    }
    return std::move(out_);
  }

 private:
  char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  void push(TokenKind kind, size_t start, size_t length, uint32_t value = 0) {
    out_.tokens.push_back(Token{kind, static_cast<uint32_t>(start), static_cast<uint32_t>(length), value});
  }

  void fail(size_t at, std::string message) {
    out_.messages.push_back(std::move(message));
    push(TokenKind::error, at, 0, static_cast<uint32_t>(out_.messages.size() - 1));
    failed_ = true;
  }

  void skipWhitespaceAndComments() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && peek(1) == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == '/' && peek(1) == '*') {
        size_t start = pos_;
        pos_ += 2;
        int depth = 1;
        while (depth > 0) {
          if (pos_ >= text_.size()) return fail(start, "Unterminated comment: '/*' is never closed with '*/'");
          if (text_[pos_] == '/' && peek(1) == '*') {
            ++depth;
            pos_ += 2;
          } else if (text_[pos_] == '*' && peek(1) == '/') {
            --depth;
            pos_ += 2;
          } else {
            ++pos_;
          }
        }
      } else if (c == '#' && pos_ == 0 && peek(1) == '!') {  // script tag line
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  void lexToken() {
    size_t start = pos_;
    char c = text_[pos_];
    if (c == 'r' && (peek(1) == '\'' || peek(1) == '"')) {
      ++pos_;
      return lexString(start, true);
    }
    if (isIdentifierStart(c)) {
      while (pos_ < text_.size() && isIdentifierPart(text_[pos_])) ++pos_;
      push(keywordKind(text_.substr(start, pos_ - start)), start, pos_ - start);
      return;
    }
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return lexNumber(start);
    if (c == '\'' || c == '"') return lexString(start, false);
    lexOperator(start);
  }

  void lexNumber(size_t start) {
    if (text_[pos_] == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      pos_ += 2;
      if (!isHexDigit(peek())) return fail(start, "A hexadecimal number needs at least one digit after '0x'");
      while (isHexDigit(peek())) ++pos_;
      if (isIdentifierPart(peek())) return fail(pos_, "Unexpected character in a number");
      return push(TokenKind::intLiteral, start, pos_ - start);
    }
    bool isDouble = false;
    while (isDigit(peek())) ++pos_;
    if (peek() == '.' && isDigit(peek(1))) {
      isDouble = true;
      ++pos_;
      while (isDigit(peek())) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      size_t exponent = pos_ + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      if (exponent < text_.size() && isDigit(text_[exponent])) {
        isDouble = true;
        pos_ = exponent;
        while (isDigit(peek())) ++pos_;
      } else {
        return fail(pos_, "A number's exponent needs at least one digit");
      }
    }
    if (isIdentifierStart(peek())) return fail(pos_, "Unexpected character in a number");
    push(isDouble ? TokenKind::doubleLiteral : TokenKind::intLiteral, start, pos_ - start);
  }

  uint32_t addString(QString text) {
    out_.strings.push_back(std::move(text));
    return static_cast<uint32_t>(out_.strings.size() - 1);
  }

  // `start` is at the literal (its `r` for raw strings); pos_ at the opening quote.
  void lexString(size_t start, bool raw) {
    char quote = text_[pos_];
    bool triple = peek(1) == quote && peek(2) == quote;
    pos_ += triple ? 3 : 1;
    if (triple) skipLeadingBlankLine();
    lexStringBody(start, quote, triple, raw, false);
  }

  // A multi-line string drops its first line when that holds only blanks.
  void skipLeadingBlankLine() {
    size_t p = pos_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
    if (p < text_.size() && text_[p] == '\n') pos_ = p + 1;
    else if (p + 1 < text_.size() && text_[p] == '\r' && text_[p + 1] == '\n') pos_ = p + 2;
  }

  // Reads string content up to the closing quote or an interpolation. `continued` is true after
  // the `}` of an interpolation, when the pieces are middles and ends.
  void lexStringBody(size_t start, char quote, bool triple, bool raw, bool continued) {
    QString piece;
    size_t pieceStart = pos_;
    size_t runStart = pos_;
    auto flushRun = [&] {
      if (pos_ > runStart) piece.append(QString::fromUtf8(text_.data() + runStart, static_cast<qsizetype>(pos_ - runStart)));
    };
    while (true) {
      if (pos_ >= text_.size() || (!triple && (text_[pos_] == '\n' || text_[pos_] == '\r'))) {
        if (!open_.empty() && open_.back().quote == quote && !triple)
          return fail(open_.back().dollarOffset, "Unterminated string interpolation: '${' is never closed with '}'");
        return fail(start, triple ? "Unterminated multi-line string: it is never closed with " + std::string(3, quote)
                                  : "Unterminated string literal: it is never closed with " + std::string(1, quote));
      }
      char c = text_[pos_];
      if (c == quote && (!triple || (peek(1) == quote && peek(2) == quote))) {
        flushRun();
        size_t end = pos_ + (triple ? 3 : 1);
        push(continued ? TokenKind::stringEnd : TokenKind::stringLiteral, pieceStart, end - pieceStart, addString(piece));
        pos_ = end;
        return;
      }
      if (c == '\\' && !raw) {
        flushRun();
        if (!readEscape(piece, triple)) return;
        runStart = pos_;
        continue;
      }
      if (c == '$' && !raw) {
        flushRun();
        size_t dollar = pos_;
        TokenKind pieceKind = continued ? TokenKind::stringMiddle : TokenKind::stringBegin;
        if (peek(1) == '{') {
          push(pieceKind, pieceStart, dollar - pieceStart, addString(piece));
          pos_ += 2;
          open_.push_back(Interpolation{quote, triple, static_cast<uint32_t>(dollar)});
          return;
        }
        if (isIdentifierStart(peek(1)) && peek(1) != '$') {
          push(pieceKind, pieceStart, dollar - pieceStart, addString(piece));
          ++pos_;
          size_t nameStart = pos_;
          while (pos_ < text_.size() && isIdentifierPart(text_[pos_]) && text_[pos_] != '$') ++pos_;
          TokenKind kind = keywordKind(text_.substr(nameStart, pos_ - nameStart));
          if (kind != TokenKind::identifier && kind != TokenKind::kwThis)
            return fail(nameStart, "A reserved word can't be interpolated with '$': use '${…}'");
          push(kind, nameStart, pos_ - nameStart);
          continued = true;
          piece.clear();
          pieceStart = runStart = pos_;
          continue;
        }
        return fail(dollar, "A '$' in a string starts an interpolation: write '\\$' for a dollar sign");
      }
      ++pos_;
    }
  }

  static void appendCodePoint(QString& out, uint32_t codePoint) {
    if (codePoint > 0xFFFF) {
      char32_t c = codePoint;
      out.append(QString::fromUcs4(&c, 1));
    } else {
      out.append(QChar(static_cast<char16_t>(codePoint)));
    }
  }

  bool readEscape(QString& out, bool triple) {
    size_t start = pos_;
    ++pos_;  // the backslash
    if (pos_ >= text_.size()) {
      fail(start, "Unterminated string literal");
      return false;
    }
    char c = text_[pos_++];
    switch (c) {
      case 'n': out.append(QChar('\n')); return true;
      case 'r': out.append(QChar('\r')); return true;
      case 't': out.append(QChar('\t')); return true;
      case 'b': out.append(QChar('\b')); return true;
      case 'f': out.append(QChar('\f')); return true;
      case 'v': out.append(QChar('\v')); return true;
      case 'x': {
        if (!isHexDigit(peek()) || !isHexDigit(peek(1))) {
          fail(start, "An escape '\\x' needs two hexadecimal digits");
          return false;
        }
        out.append(QChar(static_cast<char16_t>(hexValue(peek()) * 16 + hexValue(peek(1)))));
        pos_ += 2;
        return true;
      }
      case 'u': {
        uint32_t codePoint = 0;
        if (peek() == '{') {
          ++pos_;
          int digits = 0;
          while (isHexDigit(peek()) && digits < 7) {
            codePoint = codePoint * 16 + hexValue(peek());
            ++pos_;
            ++digits;
          }
          if (digits == 0 || digits > 6 || peek() != '}' || codePoint > 0x10FFFF) {
            fail(start, "An escape '\\u{…}' needs one to six hexadecimal digits of a code point up to 10FFFF");
            return false;
          }
          ++pos_;
        } else {
          for (int i = 0; i < 4; ++i) {
            if (!isHexDigit(peek())) {
              fail(start, "An escape '\\u' needs four hexadecimal digits");
              return false;
            }
            codePoint = codePoint * 16 + hexValue(peek());
            ++pos_;
          }
        }
        appendCodePoint(out, codePoint);
        return true;
      }
      case '\n':
      case '\r':
        if (!triple) {
          fail(start, "Unterminated string literal");
          return false;
        }
        [[fallthrough]];
      default: {
        // Any other escaped character stands for itself (\\, \', \", \$, and multi-byte characters).
        size_t charStart = pos_ - 1;
        while (pos_ < text_.size() && (static_cast<unsigned char>(text_[pos_]) & 0xC0) == 0x80) ++pos_;
        out.append(QString::fromUtf8(text_.data() + charStart, static_cast<qsizetype>(pos_ - charStart)));
        return true;
      }
    }
  }

  void lexOperator(size_t start) {
    auto op = [&](TokenKind kind, size_t length) {
      pos_ += length;
      push(kind, start, length);
    };
    char c = text_[pos_];
    char n = peek(1);
    switch (c) {
      case '(': return op(TokenKind::lParen, 1);
      case ')': return op(TokenKind::rParen, 1);
      case '[': return op(TokenKind::lBracket, 1);
      case ']': return op(TokenKind::rBracket, 1);
      case '{':
        if (!open_.empty()) ++open_.back().braceDepth;
        return op(TokenKind::lBrace, 1);
      case '}':
        if (!open_.empty()) {
          if (open_.back().braceDepth == 0) {
            Interpolation closed = open_.back();
            open_.pop_back();
            ++pos_;
            return lexStringBody(closed.dollarOffset, closed.quote, closed.triple, false, true);
          }
          --open_.back().braceDepth;
        }
        return op(TokenKind::rBrace, 1);
      case ',': return op(TokenKind::comma, 1);
      case ';': return op(TokenKind::semicolon, 1);
      case ':': return op(TokenKind::colon, 1);
      case '.':
        if (n == '.' && peek(2) == '.') return peek(3) == '?' ? op(TokenKind::ellipsisQuestion, 4) : op(TokenKind::ellipsis, 3);
        if (n == '.') return op(TokenKind::dotDot, 2);
        return op(TokenKind::dot, 1);
      case '?':
        if (n == '.' && peek(2) == '.') return op(TokenKind::questionDotDot, 3);
        if (n == '.') return op(TokenKind::questionDot, 2);
        if (n == '?') return peek(2) == '=' ? op(TokenKind::questionQuestionEq, 3) : op(TokenKind::questionQuestion, 2);
        return op(TokenKind::question, 1);
      case '=':
        if (n == '=') return op(TokenKind::eq, 2);
        if (n == '>') return op(TokenKind::arrow, 2);
        return op(TokenKind::assign, 1);
      case '!': return n == '=' ? op(TokenKind::notEq, 2) : op(TokenKind::bang, 1);
      case '<':
        if (n == '<') return peek(2) == '=' ? op(TokenKind::shlEq, 3) : op(TokenKind::shl, 2);
        return n == '=' ? op(TokenKind::lessEq, 2) : op(TokenKind::less, 1);
      case '>': return n == '=' ? op(TokenKind::greaterEq, 2) : op(TokenKind::greater, 1);
      case '+':
        if (n == '+') return op(TokenKind::plusPlus, 2);
        return n == '=' ? op(TokenKind::plusEq, 2) : op(TokenKind::plus, 1);
      case '-':
        if (n == '-') return op(TokenKind::minusMinus, 2);
        return n == '=' ? op(TokenKind::minusEq, 2) : op(TokenKind::minus, 1);
      case '*': return n == '=' ? op(TokenKind::starEq, 2) : op(TokenKind::star, 1);
      case '/': return n == '=' ? op(TokenKind::slashEq, 2) : op(TokenKind::slash, 1);
      case '%': return n == '=' ? op(TokenKind::percentEq, 2) : op(TokenKind::percent, 1);
      case '~':
        if (n == '/') return peek(2) == '=' ? op(TokenKind::tildeSlashEq, 3) : op(TokenKind::tildeSlash, 2);
        return op(TokenKind::tilde, 1);
      case '&':
        if (n == '&') return op(TokenKind::ampAmp, 2);
        return n == '=' ? op(TokenKind::ampEq, 2) : op(TokenKind::amp, 1);
      case '|':
        if (n == '|') return op(TokenKind::pipePipe, 2);
        return n == '=' ? op(TokenKind::pipeEq, 2) : op(TokenKind::pipe, 1);
      case '^': return n == '=' ? op(TokenKind::caretEq, 2) : op(TokenKind::caret, 1);
      case '@': return op(TokenKind::at, 1);
      case '#': return op(TokenKind::hash, 1);
      default: break;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return fail(start, "Unexpected character: names use only ASCII letters, digits, '_' and '$'");
    std::string shown = byte < 0x20 ? "character " + std::to_string(byte) : "'" + std::string(1, c) + "'";
    fail(start, "Unexpected " + shown);
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool failed_ = false;
  std::vector<Interpolation> open_;
  LexedFile out_;
};

}  // namespace

LexedFile lex(std::string_view text) { return Lexer(text).run(); }

std::string_view tokenKindName(TokenKind kind) {
  static constexpr std::array names = {
      "end of file", "error", "identifier", "integer", "number", "string", "string", "string", "string",
      "'assert'", "'break'", "'case'", "'catch'", "'class'", "'const'", "'continue'", "'default'", "'do'",
      "'else'", "'enum'", "'extends'", "'false'", "'final'", "'finally'", "'for'", "'if'", "'in'", "'is'",
      "'new'", "'null'", "'rethrow'", "'return'", "'super'", "'switch'", "'this'", "'throw'", "'true'",
      "'try'", "'var'", "'void'", "'while'", "'with'",
      "'('", "')'", "'['", "']'", "'{'", "'}'", "','", "';'", "':'", "'.'", "'..'", "'?..'", "'...'", "'...?'",
      "'?'", "'?.'", "'?" "?'", "'?" "?='", "'='", "'=='", "'!='", "'<'", "'<='", "'>'", "'>='", "'<<'", "'<<='",
      "'+'", "'-'", "'*'", "'/'", "'~/'", "'%'", "'+='", "'-='", "'*='", "'/='", "'~/='", "'%='", "'++'",
      "'--'", "'!'", "'~'", "'&'", "'|'", "'^'", "'&='", "'|='", "'^='", "'&&'", "'||'", "'=>'", "'@'", "'#'",
  };
  static_assert(names.size() == static_cast<size_t>(TokenKind::hash) + 1);
  return names[static_cast<size_t>(kind)];
}

}  // namespace kestrun::script
