#include "core/features/training/components/graph/multi_session_graph/training_multi_session_graph_provider.h"

#include <nlohmann/json.hpp>
#include <QString>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <charconv>
#include <set>

#include "core/features/training/sessions/custom_scripts_feed.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

using Mode = TrainingGraphXAxisDisplayMode;
using Row = TrainingMultiSessionChartRow;

const std::map<std::string, Argb>& variableColors() {
  static const std::map<std::string, Argb> colors = {
      {"hr", 0xFFB91C1C},      {"speed", 0xFF1D4ED8},    {"pace", 0xFF6D28D9},    {"power", 0xFFBE185D},
      {"cadence", 0xFF0369A1}, {"distance", 0xFF7E22CE}, {"altitude", 0xFF334155}};
  return colors;
}
constexpr Argb kAverageGrey = 0xFF9E9E9E;
constexpr Argb kFallbackPalette[10] = {0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFFF44336,
                                       0xFF009688, 0xFFE91E63, 0xFF3F51B5, 0xFF00BCD4, 0xFF795548};
// Beyond what a date-time holds (±100,000,000 days from the epoch).
constexpr int64_t kMaxEpochMillis = 8'640'000'000'000'000;

std::string sessionIdAt(const Json& session, size_t position) {
  auto it = session.find("id");
  if (it != session.end() && it->is_string()) return it->get<std::string>();
  return "unknown_session_" + std::to_string(position);
}

std::optional<std::string> textAt(const Json& session, const std::string& key) {
  auto it = session.find(key);
  if (it != session.end() && it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> integrationOf(const Json& session) {
  if (auto i = textAt(session, "training.integration")) return i;
  if (auto i = textAt(session, "integration")) return i;
  getLogger().warning(
      "Warning: Could not determine integration from sessionMap (missing 'training.integration' or 'integration' "
      "fields).");
  return std::nullopt;
}

std::string sampleKey(const std::string& integration, const std::string& variable) {
  return integration + ".training." + variable + "_samples";
}

const Json* sampleList(const Json& session, const std::string& integration, const std::string& variable) {
  auto it = session.find(sampleKey(integration, variable));
  return it != session.end() && it->is_array() ? &*it : nullptr;
}

// Epoch milliseconds from decimal text; throws with the reason.
int64_t parseEpochMillis(const std::string& text) {
  int64_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) throw std::invalid_argument("Invalid radix-10 number");
  if (value > kMaxEpochMillis || value < -kMaxEpochMillis) throw std::out_of_range("Value out of range");
  return value;
}

std::string capitalize(const std::string& text) {
  const QString q = QString::fromStdString(text);
  if (q.trimmed().isEmpty()) return text;
  return (q.left(1).toUpper() + q.mid(1).toLower()).toStdString();
}

std::string typeText(const Json& session, const std::optional<std::string>& integration) {
  if (auto t = textAt(session, "training.type")) return *t;
  if (integration)
    if (auto t = textAt(session, *integration + ".training.type")) return *t;
  if (auto t = textAt(session, "type")) return *t;
  if (auto t = textAt(session, "name")) return *t;
  return {};
}

std::string seriesName(const Json& session, size_t position, const std::string& variable, bool isScript,
                       const std::optional<std::string>& integration) {
  const std::string number = std::to_string(position + 1);
  std::string base = "Session " + number;
  const std::string type = typeText(session, integration);
  if (!type.empty()) base = capitalize(type) + " " + number;
  return base + " - " + capitalize(variable) + (isScript ? " (Custom)" : "");
}

std::variant<int64_t, DateTime> xValueFor(const DateTime& time, Mode mode, const std::optional<DateTime>& start) {
  if (mode == Mode::timeFromStart) return time.difference(*start).count() / 1'000'000;  // toward zero
  return DateTime::local(2024, 1, 1, time.hour(), time.minute(), time.second(), time.millisecond());
}

int64_t xKey(const std::variant<int64_t, DateTime>& x) {
  return std::holds_alternative<int64_t>(x) ? std::get<int64_t>(x) : std::get<DateTime>(x).millisecondsSinceEpoch();
}

void sortRows(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return xKey(a.xValue) < xKey(b.xValue); });
}

std::vector<Row> standardRows(const Json& session, const std::string& variable, const std::string& integration,
                              const std::string& sessionId, Mode mode, const std::optional<DateTime>& start) {
  std::vector<Row> rows;
  if (mode == Mode::timeFromStart && !start) {
    getLogger().warning("Warning: sessionStartTimeForCalc is null for session " + sessionId +
                        " in timeFromStart mode for variable " + variable + ".");
    return rows;
  }
  const Json* list = sampleList(session, integration, variable);
  if (!list) return rows;
  rows.reserve(list->size());
  const double factor = variable == "speed" ? 3.6 : 1.0;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    auto time = item.find("time");
    auto value = item.find("value");
    if (time == item.end() || !time->is_string() || value == item.end() || value->is_null()) continue;
    // Points need numbers: other values are skipped.
    if (!value->is_number()) continue;
    DateTime at;
    try {
      at = DateTime::fromMillisecondsSinceEpoch(parseEpochMillis(time->get_ref<const std::string&>()));
    } catch (const std::exception& e) {
      getLogger().error("Error parsing timestamp string in _prepareStandardVariableDataForSession: " +
                        time->get<std::string>() + ". Error: " + e.what());
      continue;
    }
    rows.push_back(Row{xValueFor(at, mode, start), value->get<double>() * factor, at, sessionId});
  }
  sortRows(rows);
  return rows;
}

std::string typeName(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_string()) return "String";
  if (v.is_number_integer()) return "int";
  if (v.is_number()) return "double";
  if (v.is_boolean()) return "bool";
  if (v.is_array()) return "List";
  return "Map";
}

std::vector<Row> scriptRows(const Json& session, const std::string& variable, const std::string& sessionId, Mode mode,
                            const std::optional<DateTime>& start, const std::vector<CustomKestrunScript>& scripts,
                            CustomScriptEvaluator* evaluator) {
  std::vector<Row> rows;
  auto script = std::find_if(scripts.begin(), scripts.end(), [&](const auto& s) { return s.name == variable; });
  if (script == scripts.end()) {
    getLogger().error("Custom script '" + variable + "' not found.");
    return rows;
  }
  if (mode == Mode::timeFromStart && !start) return rows;
  const std::string& name = script->name;
  const std::string who = "Custom script '" + name + "' for session '" + sessionId + "'";
  try {
    CustomScriptEvaluateResult result;
    if (evaluator) result = evaluator->evaluate(*script, {session}, std::nullopt);
    if (!result.result.is_array() || result.result.empty() || !result.result.front().is_object()) {
      getLogger().error("Custom script '" + name + "' evaluation for session '" + sessionId +
                        "' returned empty list or evaluation error.");
      return rows;
    }
    const Json& augmented = result.result.front();
    auto output = augmented.find(name);
    if (output == augmented.end() || !output->is_array()) {
      const Json value = output == augmented.end() ? Json() : *output;
      getLogger().error(who + " output key '" + name + "' was not a List. Actual type: " + typeName(value) +
                        ", Value: " + value.dump() + ". Full augmented map: " + augmented.dump());
      return rows;
    }
    for (const auto& item : *output) {
      if (!item.is_object()) {
        getLogger().warning(who + " output item is not a Map: " + item.dump() + ", type: " + typeName(item));
        continue;
      }
      auto time = item.find("time");
      auto value = item.find("value");
      if (time == item.end() || time->is_null() || value == item.end() || value->is_null()) {
        getLogger().warning(who + " output item has null time or value: " + item.dump());
        continue;
      }
      int64_t millis = 0;
      if (time->is_number_integer()) {
        millis = time->get<int64_t>();
        if (millis > kMaxEpochMillis || millis < -kMaxEpochMillis) {
          getLogger().error("Error parsing timestamp from custom script '" + name + "' for session '" + sessionId +
                            "': " + time->dump() + ". Error: Value out of range");
          continue;
        }
      } else if (time->is_string()) {
        try {
          millis = parseEpochMillis(time->get<std::string>());
        } catch (const std::exception& e) {
          getLogger().error("Error parsing timestamp from custom script '" + name + "' for session '" + sessionId +
                            "': " + time->get<std::string>() + ". Error: " + e.what());
          continue;
        }
      } else {
        getLogger().warning(who + " output item has unhandled time type: " + typeName(*time) + " for value '" +
                            time->dump() + "'");
        continue;
      }
      if (!value->is_number()) continue;
      const DateTime at = DateTime::fromMillisecondsSinceEpoch(millis);
      rows.push_back(Row{xValueFor(at, mode, start), value->get<double>(), at, sessionId});
    }
    sortRows(rows);
  } catch (const std::exception& e) {
    getLogger().error("Error evaluating custom script '" + name + "' for session '" + sessionId + "': " + e.what());
  }
  return rows;
}

std::optional<DateTime> startOf(const TrainingMultiSessionGenerationInput& in, const std::string& sessionId) {
  auto it = in.earliestTimestamps.find(sessionId);
  return it == in.earliestTimestamps.end() ? std::nullopt : std::optional<DateTime>(it->second);
}

bool isScript(const TrainingMultiSessionGenerationInput& in, const std::string& variable) {
  return std::any_of(in.sessionScripts.begin(), in.sessionScripts.end(),
                     [&](const auto& s) { return s.name == variable; });
}

TrainingGraphYAxisSide sideOf(const TrainingMultiSessionGenerationInput& in, const std::string& variable) {
  auto it = in.variableAxisSides.find(variable);
  return it == in.variableAxisSides.end() ? TrainingGraphYAxisSide::left : it->second;
}

std::vector<Row> averageRows(const TrainingMultiSessionGenerationInput& in, const std::string& variable) {
  std::vector<Row> out;
  if (in.sessions->size() < 2 || isScript(in, variable)) return out;
  std::map<int64_t, std::pair<std::variant<int64_t, DateTime>, std::vector<double>>> groups;
  for (size_t i = 0; i < in.sessions->size(); ++i) {
    const Json& s = (*in.sessions)[i];
    const auto integration = integrationOf(s);
    if (!integration) continue;
    const std::string id = sessionIdAt(s, i);
    for (auto& row : standardRows(s, variable, *integration, id, in.xAxisMode, startOf(in, id))) {
      auto& group = groups[xKey(row.xValue)];
      group.first = row.xValue;
      group.second.push_back(row.value);
    }
  }
  for (const auto& [_, group] : groups) {
    if (group.second.size() < 2) continue;
    double sum = 0;
    for (double v : group.second) sum += v;
    out.push_back(Row{group.first, sum / static_cast<double>(group.second.size()), std::nullopt, {}});
  }
  return out;
}

// The series of one session for one variable; none when it has no rows.
std::optional<TrainingMultiSessionPlotSeries> sessionSeries(const TrainingMultiSessionGenerationInput& in, size_t i,
                                                            const std::string& variable, bool logMissingIntegration) {
  const Json& session = (*in.sessions)[i];
  const std::string id = sessionIdAt(session, i);
  const bool script = isScript(in, variable);
  const auto integration = integrationOf(session);
  std::vector<Row> rows;
  if (script) {
    rows = scriptRows(session, variable, id, in.xAxisMode, startOf(in, id), in.sessionScripts, in.evaluator.get());
  } else if (integration) {
    rows = standardRows(session, variable, *integration, id, in.xAxisMode, startOf(in, id));
  } else if (logMissingIntegration) {
    getLogger().warning("Skipping standard variable " + variable + " for session " + id + " due to missing integration.");
  }
  if (rows.empty()) return std::nullopt;
  TrainingMultiSessionPlotSeries series;
  series.name = seriesName(session, i, variable, script, integration);
  series.points = trainingMultiSessionPlotPointsFromChartData(rows);
  series.color = i < in.sessionColors.size() ? in.sessionColors[i] : kFallbackPalette[i % 10];
  series.axisSide = sideOf(in, variable);
  return series;
}

std::optional<TrainingMultiSessionPlotSeries> averageSeries(const TrainingMultiSessionGenerationInput& in,
                                                            const std::string& variable) {
  if (!in.showAverages || in.sessions->size() < 2) return std::nullopt;
  const auto rows = averageRows(in, variable);
  if (rows.empty()) return std::nullopt;
  TrainingMultiSessionPlotSeries series;
  series.name = capitalize(variable) + " avg";
  auto color = variableColors().find(variable);
  series.color = color == variableColors().end() ? kAverageGrey : color->second;
  series.axisSide = sideOf(in, variable);
  series.lineWidth = 2.5;
  series.isAverage = true;
  series.points = trainingMultiSessionPlotPointsFromChartData(rows);
  return series;
}

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::vector<TrainingMultiSessionPlotPoint> trainingMultiSessionPlotPointsFromChartData(const std::vector<Row>& rows) {
  std::vector<TrainingMultiSessionPlotPoint> points;
  points.reserve(rows.size());
  for (const auto& r : rows) {
    const double x = std::holds_alternative<DateTime>(r.xValue)
                         ? static_cast<double>(std::get<DateTime>(r.xValue).millisecondsSinceEpoch())
                         : static_cast<double>(std::get<int64_t>(r.xValue));
    points.push_back({x, r.value, r.originalTimestamp});
  }
  return points;
}

TrainingMultiSessionGenerationOutput generateTrainingMultiSessionSeries(const TrainingMultiSessionGenerationInput& in) {
  TrainingMultiSessionGenerationOutput out;
  if (in.showMultipleGraphs) {
    for (const auto& variable : in.selectedVariables) {
      std::vector<TrainingMultiSessionPlotSeries> list;
      for (size_t i = 0; i < in.sessions->size(); ++i)
        if (auto s = sessionSeries(in, i, variable, false)) list.push_back(std::move(*s));
      if (auto avg = averageSeries(in, variable)) list.push_back(std::move(*avg));
      out.seriesByVariable.emplace_back(variable, std::move(list));
    }
    return out;
  }
  for (size_t i = 0; i < in.sessions->size(); ++i)
    for (const auto& variable : in.selectedVariables)
      if (auto s = sessionSeries(in, i, variable, true)) out.chartSeries.push_back(std::move(*s));
  for (const auto& variable : in.selectedVariables)
    if (auto avg = averageSeries(in, variable)) out.chartSeries.push_back(std::move(*avg));
  return out;
}

bool multiSessionIdListsEqual(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a == b) return true;
  if (a.size() != b.size()) return false;
  for (const auto& id : a)
    if (!contains(b, id)) return false;
  for (const auto& id : b)
    if (!contains(a, id)) return false;
  return true;
}

std::string multiSessionDataFingerprint(const std::vector<Json>& sessions) {
  std::string out;
  for (const auto& s : sessions) {
    if (auto it = s.find("id"); it != s.end() && !it->is_null()) out += it->is_string() ? it->get<std::string>() : it->dump();
    out += ":";
    for (const auto& [key, value] : s.items()) {
      if (key.size() >= 8 && key.compare(key.size() - 8, 8, "_samples") == 0 && value.is_array())
        out += key + "=" + std::to_string(value.size()) + ";";
    }
    out += "|";
  }
  return out;
}

// ---- provider -------------------------------------------------------------------------------------------

const std::vector<std::string>& TrainingMultiSessionGraphProvider::standardVariables() {
  static const std::vector<std::string> variables = {"hr", "speed", "pace", "power", "cadence", "distance", "altitude"};
  return variables;
}

TrainingMultiSessionGraphProvider::TrainingMultiSessionGraphProvider(TrainingMultiSessionGraphDependencies dependencies,
                                                                     QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
  auto& container = ServiceContainer::instance();
  if (!deps_.scriptRepository) deps_.scriptRepository = container.tryFind<AbstractCustomScriptRepository>();
  if (!deps_.scriptEvaluator) deps_.scriptEvaluator = container.tryFind<CustomScriptEvaluator>();
  if (!deps_.runInBackground)
    deps_.runInBackground = [](std::function<void()> job) {
      if (auto workers = ServiceContainer::instance().tryFind<WorkerPool>()) return workers->run(std::move(job));
      return QtConcurrent::run(std::move(job));
    };
  if (!deps_.afterNextFrame)
    deps_.afterNextFrame = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
}

TrainingMultiSessionGraphProvider::~TrainingMultiSessionGraphProvider() { dispose(); }

void TrainingMultiSessionGraphProvider::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (auto& c : scriptSubscription_) disconnect(c);
}

void TrainingMultiSessionGraphProvider::safeNotifyListeners() {
  if (!disposed_) emit changed();
}

void TrainingMultiSessionGraphProvider::schedulePostFrameNotify() {
  deps_.afterNextFrame([this] { safeNotifyListeners(); });
}

bool TrainingMultiSessionGraphProvider::isScriptName(const std::string& variable) const {
  return std::any_of(sessionScripts_.begin(), sessionScripts_.end(), [&](const auto& s) { return s.name == variable; });
}

void TrainingMultiSessionGraphProvider::initialize(const std::vector<Json>& sessions,
                                                   const std::optional<std::map<std::string, Argb>>& sessionColors) {
  initialize(std::make_shared<const std::vector<Json>>(sessions), sessionColors);
}

void TrainingMultiSessionGraphProvider::initialize(std::shared_ptr<const std::vector<Json>> sessions,
                                                   const std::optional<std::map<std::string, Argb>>& sessionColors) {
  if (disposed_) return;
  const auto previousIds = lastSessionIds_;
  const auto previousColors = lastSessionColors_;
  sessions_ = sessions ? std::move(sessions) : std::make_shared<const std::vector<Json>>();
  sessionColors_ = sessionColors;
  std::vector<std::string> ids;
  for (const auto& s : *sessions_)
    if (auto id = textAt(s, "id")) ids.push_back(*id);
  const bool idsChanged = !multiSessionIdListsEqual(previousIds, ids);
  bool colorsChanged = false;
  if (previousColors.has_value() != sessionColors_.has_value()) {
    colorsChanged = true;
  } else if (previousColors) {
    colorsChanged = previousColors->size() != sessionColors_->size();
    for (const auto& [id, color] : *previousColors) {
      auto it = sessionColors_->find(id);
      if (it == sessionColors_->end() || it->second != color) colorsChanged = true;
    }
  }
  const std::string fingerprint = multiSessionDataFingerprint(*sessions_);
  const bool dataChanged = fingerprint != lastFingerprint_;
  lastSessionIds_ = ids;
  lastFingerprint_ = fingerprint;
  lastSessionColors_ = sessionColors_;
  if (!initialized_) {
    initialized_ = true;
    loadInitialCustomScriptsAndSubscribe();
  } else if (idsChanged || colorsChanged || dataChanged) {
    processDataAfterScriptUpdate();
  }
}

void TrainingMultiSessionGraphProvider::setSessionScripts(const std::vector<CustomKestrunScript>& all) {
  sessionScripts_.clear();
  for (const auto& s : all)
    if (s.type == CustomScriptType::session) sessionScripts_.push_back(s);
}

void TrainingMultiSessionGraphProvider::loadInitialCustomScriptsAndSubscribe() {
  sessionScripts_.clear();
  auto repository = deps_.scriptRepository;
  auto scripts = std::make_shared<std::vector<CustomKestrunScript>>();
  QFuture<void> request;
  try {
    request = deps_.runInBackground([repository, scripts] {
      if (repository) *scripts = repository->getScripts();
    });
    whenFinished(
        this, request,
        [this, scripts] {
          if (disposed_) return;
          setSessionScripts(*scripts);
          processDataAfterScriptUpdate();
        },
        [this](std::exception_ptr error) {
          if (disposed_) return;
          std::string text;
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            text = e.what();
          } catch (...) {
            text = "unknown error";
          }
          getLogger().error("Error loading initial custom scripts: " + text);
          sessionScripts_.clear();
          processDataAfterScriptUpdate();
        });
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error loading initial custom scripts: ") + e.what());
  }
  for (auto& c : scriptSubscription_) disconnect(c);
  if (deps_.scriptsFeed) {
    scriptSubscription_[0] = connect(deps_.scriptsFeed, &CustomScriptsFeed::scriptsChanged, this,
                                     [this](const std::vector<CustomKestrunScript>& all) {
                                       getLogger().info("Received updated custom scripts via stream.");
                                       setSessionScripts(all);
                                       processDataAfterScriptUpdate();
                                     });
    scriptSubscription_[1] = connect(deps_.scriptsFeed, &CustomScriptsFeed::failed, this, [this](const std::string& e) {
      getLogger().error("Error in custom scripts stream: " + e);
      sessionScripts_.clear();
      processDataAfterScriptUpdate();
    });
  }
  processDataAfterScriptUpdate();
}

void TrainingMultiSessionGraphProvider::processDataAfterScriptUpdate() {
  if (disposed_) return;
  updateAvailableChipVariables();
  calculateEarliestTimestamps();
  initializeSelectedVariablesIfNeeded();
  resolveSessionColors();
  generateAndSetChartSeries();
}

void TrainingMultiSessionGraphProvider::updateAvailableChipVariables() {
  std::set<std::string> standard;
  for (const auto& s : *sessions_) {
    auto integration = integrationOf(s);
    if (!integration) continue;
    for (const auto& v : standardVariables())
      if (const Json* list = sampleList(s, *integration, v); list && !list->empty()) standard.insert(v);
  }
  availableStandardVariables_.assign(standard.begin(), standard.end());
  std::set<std::string> chips = standard;
  for (const auto& v : selectedVariables_)
    if (isScriptName(v)) chips.insert(v);
  availableChipVariables_.assign(chips.begin(), chips.end());
  for (const auto& v : availableChipVariables_) variableAxisSides_.try_emplace(v, TrainingGraphYAxisSide::left);
}

void TrainingMultiSessionGraphProvider::calculateEarliestTimestamps() {
  earliestTimestamps_.clear();
  for (size_t i = 0; i < sessions_->size(); ++i) {
    const Json& s = (*sessions_)[i];
    auto integration = integrationOf(s);
    if (!integration) continue;
    std::optional<DateTime> earliest;
    for (const auto& v : standardVariables()) {
      const Json* list = sampleList(s, *integration, v);
      if (!list) continue;
      for (const auto& item : *list) {
        if (!item.is_object()) continue;
        auto time = item.find("time");
        if (time == item.end() || !time->is_string()) continue;
        try {
          const DateTime at = DateTime::fromMillisecondsSinceEpoch(parseEpochMillis(time->get<std::string>()));
          if (!earliest || at < *earliest) earliest = at;
        } catch (const std::exception& e) {
          getLogger().error("Error parsing timestamp for earliest calculation: " + time->get<std::string>() +
                            ". Error: " + e.what());
        }
      }
    }
    if (!earliest) {
      if (auto ts = s.find("timestamps"); ts != s.end() && ts->is_array())
        for (const auto& item : *ts)
          if (item.is_string())
            if (auto at = DateTime::tryParse(item.get<std::string>()); at && (!earliest || *at < *earliest)) earliest = at;
    }
    if (!earliest) {
      for (const auto& [key, value] : s.items())
        if (key.find("start_time") != std::string::npos && value.is_number_integer()) {
          earliest = DateTime::fromMillisecondsSinceEpoch(value.get<int64_t>());
          break;
        }
    }
    if (earliest) earliestTimestamps_[sessionIdAt(s, i)] = *earliest;
  }
}

void TrainingMultiSessionGraphProvider::initializeSelectedVariablesIfNeeded() {
  if (!selectedVariables_.empty() || availableStandardVariables_.empty()) return;
  for (const char* v : {"hr", "speed", "pace"})
    if (contains(availableStandardVariables_, std::string(v))) {
      selectedVariables_.push_back(v);
      break;
    }
  updateAvailableChipVariables();
}

void TrainingMultiSessionGraphProvider::resolveSessionColors() {
  resolvedColors_.clear();
  for (size_t i = 0; i < sessions_->size(); ++i) {
    const std::string id = sessionIdAt((*sessions_)[i], i);
    if (sessionColors_)
      if (auto it = sessionColors_->find(id); it != sessionColors_->end()) {
        resolvedColors_.push_back(it->second);
        continue;
      }
    resolvedColors_.push_back(kFallbackPalette[i % 10]);
  }
}

void TrainingMultiSessionGraphProvider::generateAndSetChartSeries() {
  if (disposed_) return;
  const uint64_t g = ++generation_;
  const bool setLoading = chartSeries_.empty();
  if (setLoading) {
    isLoading_ = true;
    safeNotifyListeners();
  }
  auto input = std::make_shared<TrainingMultiSessionGenerationInput>();
  input->sessions = sessions_;
  input->selectedVariables = selectedVariables_;
  input->sessionColors = resolvedColors_;
  input->variableAxisSides = variableAxisSides_;
  input->xAxisMode = xAxisMode_;
  input->showAverages = showAverages_;
  input->showMultipleGraphs = showMultipleGraphs_;
  input->earliestTimestamps = earliestTimestamps_;
  input->sessionScripts = sessionScripts_;
  input->evaluator = deps_.scriptEvaluator;
  auto output = std::make_shared<TrainingMultiSessionGenerationOutput>();
  QFuture<void> done;
  try {
    done = deps_.runInBackground([input, output] { *output = generateTrainingMultiSessionSeries(*input); });
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error generating multi-session series: ") + e.what());
    endFailedGeneration(g, setLoading);
    return;
  }
  whenFinished(
      this, done,
      [this, g, setLoading, output] {
        // A superseded generation changes nothing.
        if (g != generation_ || disposed_) return;
        chartSeries_ = std::move(output->chartSeries);
        plotSeriesByVariable_ = std::move(output->seriesByVariable);
        if (setLoading) isLoading_ = false;
        schedulePostFrameNotify();
      },
      [this, g, setLoading](std::exception_ptr) {
        getLogger().error("Error generating multi-session series");
        endFailedGeneration(g, setLoading);
      });
}

// A generation that failed leaves the series as they were, but never the loading face.
void TrainingMultiSessionGraphProvider::endFailedGeneration(uint64_t generation, bool setLoading) {
  if (generation != generation_ || disposed_ || !setLoading) return;
  isLoading_ = false;
  safeNotifyListeners();
}

void TrainingMultiSessionGraphProvider::toggleVariable(const std::string& variable) {
  if (auto it = std::find(selectedVariables_.begin(), selectedVariables_.end(), variable); it != selectedVariables_.end())
    selectedVariables_.erase(it);
  else
    selectedVariables_.push_back(variable);
  updateAvailableChipVariables();
  generateAndSetChartSeries();
  schedulePostFrameNotify();
}

void TrainingMultiSessionGraphProvider::setVariableAxisSide(const std::string& variable, TrainingGraphYAxisSide side) {
  variableAxisSides_[variable] = side;
  generateAndSetChartSeries();
  schedulePostFrameNotify();
}

void TrainingMultiSessionGraphProvider::setXAxisMode(TrainingGraphXAxisDisplayMode mode) {
  xAxisMode_ = mode;
  generateAndSetChartSeries();
  schedulePostFrameNotify();
}

void TrainingMultiSessionGraphProvider::toggleShowAverages() {
  showAverages_ = !showAverages_;
  generateAndSetChartSeries();
  schedulePostFrameNotify();
}

void TrainingMultiSessionGraphProvider::toggleMultipleGraphs() {
  showMultipleGraphs_ = !showMultipleGraphs_;
  generateAndSetChartSeries();
  schedulePostFrameNotify();
}

}  // namespace kestrun
