#include "core/clock_graph/clock_graph_data.h"

#include <nlohmann/json.hpp>

namespace kestrun {

Json ClockGraphPoint::toMap() const {
  Json m = Json::object();
  m["type"] = "point";
  m["time"] = time.toIso8601String();
  m["color"] = color;
  m["label"] = label;
  return m;
}

std::string ClockGraphPoint::toString() const {
  return "ClockGraphPoint(time: " + time.toString() + ", label: " + label + ")";
}

Json ClockGraphRange::toMap() const {
  Json m = Json::object();
  m["type"] = "range";
  m["time"] = time.toIso8601String();
  m["endTime"] = endTime.toIso8601String();
  m["wrapsAround"] = wrapsAround;
  m["intensity"] = intensity ? Json(*intensity) : Json(nullptr);
  m["color"] = color;
  m["label"] = label;
  return m;
}

std::string ClockGraphRange::toString() const {
  return "ClockGraphRange(start: " + time.toString() + ", end: " + endTime.toString() + ", label: " + label +
         ", wrapsAround: " + (wrapsAround ? "true" : "false") + ")";
}

}  // namespace kestrun
