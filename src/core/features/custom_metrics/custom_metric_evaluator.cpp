#include "core/features/custom_metrics/custom_metric_evaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/features/scripting/errors/script_error_message_formatter.h"

namespace kestrun {

namespace {

using Node = ExpressionNode;
using NodePtr = std::unique_ptr<ExpressionNode>;

struct ParseFailure {
  std::string description;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWord(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

class ExpressionParser {
 public:
  explicit ExpressionParser(std::string_view text) : text_(text) {}

  NodePtr parseAll() {
    auto tree = sum();
    skipSpace();
    if (pos_ < text_.size()) fail("an operator or the end of input");
    return tree;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int nesting_ = 0;

  [[noreturn]] void fail(std::string_view expected) const {
    throw ParseFailure{"Invalid expression: expected " + std::string(expected) + " at position " +
                       std::to_string(pos_ + 1)};
  }

  // ASCII white space and the UTF-8 no-break and ideographic spaces.
  void skipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++pos_;
      } else if (text_.substr(pos_).starts_with("\xC2\xA0")) {
        pos_ += 2;
      } else if (text_.substr(pos_).starts_with("\xE3\x80\x80")) {
        pos_ += 3;
      } else {
        return;
      }
    }
  }

  bool accept(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }


  NodePtr make(Node::Kind kind, NodePtr left, NodePtr right = nullptr) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    node->depth = 1 + std::max(node->left->depth, node->right ? node->right->depth : 0);
    if (node->depth > CustomMetricEvaluator::kMaxTreeDepth) fail("a less deeply nested expression");
    return node;
  }

  struct Nested {
    ExpressionParser& p;
    explicit Nested(ExpressionParser& parser) : p(parser) {
      if (++p.nesting_ > CustomMetricEvaluator::kMaxNesting) p.fail("less deeply nested input");
    }
    ~Nested() { --p.nesting_; }
  };

  NodePtr sum() {
    auto left = product();
    for (;;) {
      if (accept('+')) left = make(Node::Kind::addition, std::move(left), product());
      else if (accept('-')) left = make(Node::Kind::subtraction, std::move(left), product());
      else return left;
    }
  }

  NodePtr product() {
    auto left = power();
    for (;;) {
      if (accept('*')) left = make(Node::Kind::multiplication, std::move(left), power());
      else if (accept('/')) left = make(Node::Kind::division, std::move(left), power());
      else return left;
    }
  }

  NodePtr power() {
    auto base = postfix();
    if (!accept('^')) return base;
    Nested guard(*this);
    return make(Node::Kind::power, std::move(base), power());
  }

  NodePtr postfix() {
    auto operand = prefix();
    while (accept('%')) operand = make(Node::Kind::modulo, std::move(operand));
    return operand;
  }

  NodePtr prefix() {
    int minuses = 0;
    while (accept('-')) ++minuses;
    auto operand = primary();
    for (; minuses > 0; --minuses) operand = make(Node::Kind::negation, std::move(operand));
    return operand;
  }

  NodePtr primary() {
    skipSpace();
    if (pos_ >= text_.size()) fail("a number, a metric name or \"(\"");
    const char c = text_[pos_];
    if (isDigit(c)) return number();
    if (isLetter(c)) return variable();
    if (c != '(') fail("a number, a metric name or \"(\"");
    ++pos_;
    Nested guard(*this);
    auto inner = sum();
    if (!accept(')')) fail("\")\"");
    return inner;
  }

  NodePtr number() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && isDigit(text_[pos_ + 1])) {
      ++pos_;
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::number;
    std::from_chars(text_.data() + start, text_.data() + pos_, node->value);
    return node;
  }

  NodePtr variable() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isWord(text_[pos_])) ++pos_;
    while (pos_ + 1 < text_.size() && text_[pos_] == '.' && isWord(text_[pos_ + 1])) {
      ++pos_;
      while (pos_ < text_.size() && isWord(text_[pos_])) ++pos_;
    }
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::variable;
    node->name = std::string(text_.substr(start, pos_ - start));
    return node;
  }
};

double power(double a, double b) {
  if (!std::isnan(b)) {
    if (b == 0) return 1;
    if (b == 1) return a;
    if (b == 2) return a * a;
    if (b == 3) return a * a * a;
  }
  if (a == 1) return 1;
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (b == 0.5 && a != -std::numeric_limits<double>::infinity()) return a == 0 ? 0.0 : std::sqrt(a);
  return std::pow(a, b);
}

double fractionalPart(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  const double r = std::fmod(x, 1.0);
  if (r == 0) return 0.0;
  return r < 0 ? r + 1 : r;
}

}  // namespace

double ExpressionNode::evaluate(const std::unordered_map<std::string, double>& variables) const {
  switch (kind) {
    case Kind::number: return value;
    case Kind::variable: {
      const auto found = variables.find(name);
      if (found == variables.end())
        throw MetricEvaluationException("Variable \"" + name +
                                        "\" does not have a value. Make sure the metric is enabled and has data "
                                        "for this calculation.");
      return found->second;
    }
    case Kind::negation: return -left->evaluate(variables);
    case Kind::modulo: return fractionalPart(left->evaluate(variables));
    default: break;
  }
  const double a = left->evaluate(variables);
  const double b = right->evaluate(variables);
  switch (kind) {
    case Kind::addition: return a + b;
    case Kind::subtraction: return a - b;
    case Kind::multiplication: return a * b;
    case Kind::division: return a / b;
    default: return power(a, b);
  }
}

void ExpressionNode::visit(const std::function<void(const ExpressionNode&)>& callback) const {
  if (left) left->visit(callback);
  if (right) right->visit(callback);
  callback(*this);
}

std::unique_ptr<ExpressionNode> CustomMetricEvaluator::parse(std::string_view expression) const {
  std::string failure;
  try {
    return ExpressionParser(expression).parseAll();
  } catch (const ParseFailure& f) {
    failure = f.description;
  }
  throw MetricEvaluationException(ScriptErrorMessageFormatter::formatExpressionError(expression, failure));
}

double CustomMetricEvaluator::evaluate(std::string_view expression,
                                       const std::unordered_map<std::string, double>& variables) const {
  const auto tree = parse(expression);
  try {
    return tree->evaluate(variables);
  } catch (const std::exception& e) {
    throw MetricEvaluationException(ScriptErrorMessageFormatter::formatExpressionError(expression, e.what()));
  }
}

std::vector<std::string> CustomMetricEvaluator::extractVariables(std::string_view expression) const {
  std::vector<std::string> names;
  parse(expression)->visit([&names](const ExpressionNode& node) {
    if (node.kind == ExpressionNode::Kind::variable && std::find(names.begin(), names.end(), node.name) == names.end())
      names.push_back(node.name);
  });
  return names;
}

}  // namespace kestrun
