#pragma once
// Realistic inputs of the general chart: raw query rows of daily or weekly series as the metric engine
// returns them, series variables with colours and names, and the widget shown at a size.
#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/plot_basic_graph_widget.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::general_chart_test {

// A deterministic walk around a mean.
inline std::vector<double> walk(size_t n, double start, double amplitude, double pull, double mean, uint32_t seed) {
  std::vector<double> out;
  double v = start;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v += (static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5) * 2 * amplitude + (mean - v) * pull;
    out.push_back(std::round(v * 10) / 10);
  }
  return out;
}

inline KestrunVariableWithData series(const std::string& metric, const std::string& name, GraphType type, Argb color,
                                      const std::vector<double>& values, int stepDays = 1,
                                      DateTime first = DateTime::local(2024, 3, 4),
                                      CalculationType calculation = CalculationType::sum) {
  KestrunVariableWithData s;
  s.variable.key = metric;
  s.variable.metric = metric;
  s.variable.name = name;
  s.variable.type = type;
  s.variable.calculationType = calculation;
  s.variable.color = color;
  s.variable.overrideThemeColor = true;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    Json row = Json::object();
    row["date"] = first.addDays(stepDays * static_cast<int>(i)).toIso8601String();
    row[metric] = values[i];
    s.data.push_back(std::move(row));
  }
  return s;
}

inline GraphConfiguration chartOn(XAxisType axis) {
  GraphConfiguration c;
  c.id = "chart";
  c.xAxisType = axis;
  c.startYAxisFromZero = false;
  return c;
}

inline std::unique_ptr<PlotBasicGraphWidget> shown(PlotBasicGraphInputs inputs, int width, int height) {
  auto w = std::make_unique<PlotBasicGraphWidget>(std::move(inputs));
  w->resize(width, height);
  w->show();
  QApplication::processEvents();
  return w;
}

inline void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, QPointF at) {
  mouse(w, QEvent::MouseButtonPress, at);
  mouse(w, QEvent::MouseButtonRelease, at);
}

}  // namespace kestrun::general_chart_test
