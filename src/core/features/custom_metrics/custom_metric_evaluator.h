#pragma once
// The small arithmetic language of expression metrics: numbers, dotted metric names, + - * / ^, prefix minus,
// postfix % (fractional part) and parentheses, evaluated with IEEE double semantics.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrun {

class EvaluationException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MetricEvaluationException : public EvaluationException {
 public:
  using EvaluationException::EvaluationException;
};

struct ExpressionNode {
  enum class Kind { number, variable, addition, subtraction, multiplication, division, power, negation, modulo };
  Kind kind = Kind::number;
  double value = 0;
  std::string name;
  int depth = 1;  // of the subtree, bounded while parsing
  std::unique_ptr<ExpressionNode> left;   // the operand of negation and modulo
  std::unique_ptr<ExpressionNode> right;

  double evaluate(const std::unordered_map<std::string, double>& variables) const;
  // Children first (left before right), then the node itself.
  void visit(const std::function<void(const ExpressionNode&)>& callback) const;
};

class CustomMetricEvaluator {
 public:
  // Nesting (parentheses, power chains) and tree depth beyond these fail to parse rather than exhaust the stack;
  // real expressions stay far below them.
  static constexpr int kMaxNesting = 256;
  static constexpr int kMaxTreeDepth = 2000;

  double evaluate(std::string_view expression, const std::unordered_map<std::string, double>& variables) const;
  std::vector<std::string> extractVariables(std::string_view expression) const;
  // The tree of a parsable expression; throws MetricEvaluationException with the expression error text otherwise.
  std::unique_ptr<ExpressionNode> parse(std::string_view expression) const;
};

}  // namespace kestrun
