#include "core/features/explorer/session_explorer_state.h"

#include <nlohmann/json.hpp>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/common/date_format.h"
#include "core/common/uuid.h"
#include "core/features/explorer/explorer_errors.h"
#include "core/features/explorer/explorer_view_context.h"
#include "core/features/explorer/session_scripts_pass.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/custom_scripts_feed.h"
#include "core/features/training/sessions/training_session_deletion.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/text_rules.h"

namespace kestrun {

namespace {

// An operation's completion, finished once whichever way it ends.
class Completion {
 public:
  Completion() : promise_(std::make_shared<QPromise<void>>()) { promise_->start(); }
  QFuture<void> future() const { return promise_->future(); }
  void done() const { promise_->finish(); }
  void fail(const std::exception_ptr& error) const {
    promise_->setException(error);
    promise_->finish();
  }

 private:
  std::shared_ptr<QPromise<void>> promise_;
};

// Above this many sessions a bulk addition asks first.
constexpr size_t kBatchQuestionAbove = 20;

std::optional<std::string> extractSessionId(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  if (auto it = row.find("id"); it != row.end() && !it->is_null())
    return it->is_string() ? it->get<std::string>() : it->dump();
  for (const auto& [key, value] : row.items()) {
    if (key.size() < 3 || key.compare(key.size() - 3, 3, ".id") != 0) continue;
    if (value.is_null()) return std::nullopt;
    return value.is_string() ? value.get<std::string>() : value.dump();
  }
  return std::nullopt;
}

bool mounted(const std::shared_ptr<ExplorerViewContext>& context) { return context && context->isMounted(); }

}  // namespace

struct SessionExplorerState::BulkAdd {
  bool byTag = true;
  std::string value;
};

const std::vector<std::string>& SessionExplorerState::workbenchVariables() {
  static const std::vector<std::string> variables = {"hr", "speed", "power", "cadence", "altitude", "distance"};
  return variables;
}

SessionExplorerState::SessionExplorerState(SessionExplorerDependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
  auto database = deps_.database;
  const auto needDatabase = [database]() -> KestrunDatabase& {
    if (!database) throw StateError("The relational store is not available");
    return *database;
  };
  if (!deps_.loadWorkbenchSessions)
    deps_.loadWorkbenchSessions = [needDatabase](const std::vector<std::string>& ids) {
      return getTrainingSessionsForWorkbench(needDatabase(), ids);
    };
  if (!deps_.loadSessionSamples) deps_.loadSessionSamples = getSessionSamplesByVariable;
  if (!deps_.loadMultipleSessionsSamples) deps_.loadMultipleSessionsSamples = getMultipleSessionsSamplesByVariable;
  if (!deps_.deleteSession)
    deps_.deleteSession = [needDatabase](const std::string& id) { deleteTrainingSession(needDatabase())(id); };
  if (!deps_.removeTag) deps_.removeTag = [](const std::string& id) { kestrun::removeTag(id); };
  if (!deps_.runInBackground)
    deps_.runInBackground = [](std::function<void()> job) {
      if (auto workers = ServiceContainer::instance().tryFind<WorkerPool>()) return workers->run(std::move(job));
      return QtConcurrent::run(std::move(job));
    };
  if (!deps_.afterNextFrame)
    deps_.afterNextFrame = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
  if (!deps_.hoverBus)
    deps_.hoverBus = []() -> ChartHoverBus* { return ServiceContainer::instance().tryFind<ChartHoverBus>().get(); };

  query_ = new ExplorerSessionQueryService(deps_.query, this);
  connect(query_, &ExplorerSessionQueryService::changed, this, &SessionExplorerState::notify);
  tabs_ = new ExplorerTabCoordinator(this);
  connect(tabs_, &ExplorerTabCoordinator::changed, this, &SessionExplorerState::notify);
  loadInitialCustomScriptsAndSubscribe();
}

SessionExplorerState::~SessionExplorerState() { dispose(); }

void SessionExplorerState::notify() {
  if (!disposed_) emit changed();
}

void SessionExplorerState::inBackground(std::function<void()> job, std::function<void()> onDone,
                                        std::function<void(std::exception_ptr)> onError) {
  QFuture<void> future;
  try {
    future = deps_.runInBackground(std::move(job));
  } catch (...) {
    onError(std::current_exception());
    return;
  }
  // Continuations run from the event loop: nothing they throw may escape.
  whenFinished(
      this, future,
      [this, onDone, onError] {
        if (disposed_) return;
        try {
          onDone();
        } catch (...) {
          onError(std::current_exception());
        }
      },
      [this, onError](std::exception_ptr error) {
        if (!disposed_) onError(error);
      });
}

template <class T>
void SessionExplorerState::inBackground(std::function<T()> job, std::function<void(T)> onValue,
                                        std::function<void(std::exception_ptr)> onError) {
  auto out = std::make_shared<std::optional<T>>();
  inBackground(std::function<void()>([job = std::move(job), out] { *out = job(); }),
               std::function<void()>([out, onValue = std::move(onValue)] { onValue(std::move(**out)); }),
               std::move(onError));
}

// ---- scripts --------------------------------------------------------------------------------------------

void SessionExplorerState::setSessionScripts(const std::vector<CustomKestrunScript>& all) {
  customScripts_.clear();
  for (const auto& s : all)
    if (s.type == CustomScriptType::session) customScripts_.push_back(s);
}

void SessionExplorerState::loadInitialCustomScriptsAndSubscribe() {
  auto repository = deps_.scriptRepository;
  const auto subscribe = [this] {
    for (auto& c : scriptsSubscription_) disconnect(c);
    if (!deps_.scriptsFeed) return;
    scriptsSubscription_[0] = connect(deps_.scriptsFeed, &CustomScriptsFeed::scriptsChanged, this,
                                      [this](const std::vector<CustomKestrunScript>& scripts) {
                                        setSessionScripts(scripts);
                                        runScriptsPass([this] { notify(); });
                                      });
    scriptsSubscription_[1] =
        connect(deps_.scriptsFeed, &CustomScriptsFeed::failed, this, [this](const std::string& error) {
          getLogger().error("Error in custom scripts stream: " + error);
          customScripts_.clear();
          notify();
        });
  };
  inBackground<std::vector<CustomKestrunScript>>(
      [repository] { return repository ? repository->getScripts() : std::vector<CustomKestrunScript>{}; },
      [this, subscribe](std::vector<CustomKestrunScript> scripts) {
        setSessionScripts(scripts);
        notify();
        subscribe();
      },
      [this, subscribe](std::exception_ptr error) {
        getLogger().error("Error loading custom scripts: " + errorText(error));
        customScripts_.clear();
        notify();
        subscribe();
      });
}

void SessionExplorerState::runScriptsPass(std::function<void()> then) {
  // Only the newest pass applies its maps, so they end up matching the last workbench and scripts.
  const uint64_t generation = ++passGeneration_;
  if (workbenchSessions_.empty()) {
    workbenchSessionMaps_ = std::make_shared<const std::vector<Json>>();
    return then();
  }
  inBackground<std::vector<Json>>(
      [records = workbenchSessions_, scripts = customScripts_, evaluator = deps_.scriptEvaluator] {
        return applySessionScripts(records, scripts, evaluator.get());
      },
      [this, generation, then](std::vector<Json> maps) {
        if (generation == passGeneration_) workbenchSessionMaps_ = std::make_shared<const std::vector<Json>>(std::move(maps));
        then();
      },
      [then](std::exception_ptr error) {
        getLogger().error("Error preparing workbench session maps: " + errorText(error));
        then();
      });
}

// ---- workbench ------------------------------------------------------------------------------------------

bool SessionExplorerState::onWorkbench(const std::string& id) const {
  return std::any_of(workbenchSessions_.begin(), workbenchSessions_.end(), [&](const auto& s) { return s.id == id; });
}

void SessionExplorerState::assignColor(const std::string& id) {
  if (!sessionColors_.count(id)) sessionColors_[id] = generateSeededColor(id);
}

void SessionExplorerState::resizeAfterFirstAddition(bool wasEmpty, bool hadTabGroups) {
  if (!wasEmpty || !hadTabGroups) return;
  deps_.afterNextFrame([this] {
    if (!disposed_) setPanelSize(tabs_->resizableController());
  });
}

QFuture<void> SessionExplorerState::addToWorkbenchById(const std::string& id) {
  Completion c;
  const bool wasEmpty = workbenchSessions_.empty();
  const bool hadTabGroups = !tabs_->tabGroups().empty();
  if (onWorkbench(id)) {
    c.done();
    return c.future();
  }
  const auto failed = [c](std::exception_ptr error) {
    getLogger().error("Error adding session to workbench: " + errorText(error));
    c.done();
  };
  inBackground<std::vector<TrainingSessionWorkbenchData>>(
      [load = deps_.loadWorkbenchSessions, id] { return load({id}); },
      [this, c, id, wasEmpty, hadTabGroups, failed](std::vector<TrainingSessionWorkbenchData> records) {
        // A concurrent addition of the same id may have finished first.
        if (records.empty() || onWorkbench(id)) return c.done();
        workbenchSessions_.push_back(std::move(records.front()));
        inBackground<SamplesByVariable>(
            [load = deps_.loadSessionSamples, id] { return load(id, workbenchVariables()); },
            [this, c, id, wasEmpty, hadTabGroups](SamplesByVariable samples) {
              for (auto& r : workbenchSessions_) {
                if (r.id != id) continue;
                if (!r.cachedSamples) r.cachedSamples.emplace();
                for (const auto& [variable, series] : samples) r.cachedSamples->set(variable, series);
              }
              runScriptsPass([this, c, id, wasEmpty, hadTabGroups] {
                assignColor(id);
                notify();
                resizeAfterFirstAddition(wasEmpty, hadTabGroups);
                c.done();
              });
            },
            failed);
      },
      failed);
  return c.future();
}

QFuture<void> SessionExplorerState::addMultipleToWorkbench(const std::vector<std::string>& ids) {
  Completion c;
  const bool wasEmpty = workbenchSessions_.empty();
  const bool hadTabGroups = !tabs_->tabGroups().empty();
  std::vector<std::string> remaining;
  for (const auto& id : ids)
    if (!onWorkbench(id) && std::find(remaining.begin(), remaining.end(), id) == remaining.end()) remaining.push_back(id);
  if (remaining.empty()) {
    c.done();
    return c.future();
  }
  const auto failed = [c](std::exception_ptr error) {
    getLogger().error("Error adding multiple sessions to workbench: " + errorText(error));
    c.done();
  };
  struct Loaded {
    std::vector<TrainingSessionWorkbenchData> records;
    SessionSamplesByVariable samples;
  };
  // Records and series of all ids in one call each.
  inBackground<std::shared_ptr<Loaded>>(
      [loadRecords = deps_.loadWorkbenchSessions, loadSamples = deps_.loadMultipleSessionsSamples, remaining] {
        auto loaded = std::make_shared<Loaded>();
        loaded->records = loadRecords(remaining);
        if (loaded->records.empty()) return loaded;
        std::vector<std::string> found;
        for (const auto& r : loaded->records) found.push_back(r.id);
        loaded->samples = loadSamples(found, workbenchVariables());
        return loaded;
      },
      [this, c, wasEmpty, hadTabGroups](std::shared_ptr<Loaded> loaded) {
        if (loaded->records.empty()) return c.done();
        for (auto& record : loaded->records) {
          if (onWorkbench(record.id)) continue;
          if (const auto* series = loaded->samples.find(record.id)) record.cachedSamples = *series;
          const std::string id = record.id;
          workbenchSessions_.push_back(std::move(record));
          assignColor(id);
        }
        runScriptsPass([this, c, wasEmpty, hadTabGroups] {
          notify();
          resizeAfterFirstAddition(wasEmpty, hadTabGroups);
          c.done();
        });
      },
      failed);
  return c.future();
}

QFuture<void> SessionExplorerState::removeFromWorkbenchById(const std::string& id) {
  Completion c;
  std::erase_if(workbenchSessions_, [&](const auto& s) { return s.id == id; });
  runScriptsPass([this, c, id] {
    sessionColors_.erase(id);
    notify();
    c.done();
  });
  return c.future();
}

QFuture<void> SessionExplorerState::clearWorkbench() {
  Completion c;
  workbenchSessions_.clear();
  runScriptsPass([this, c] {
    sessionColors_.clear();
    notify();
    c.done();
  });
  return c.future();
}

// ---- bulk additions -------------------------------------------------------------------------------------

QFuture<void> SessionExplorerState::addAllSessionsWithTag(const std::string& tag,
                                                          std::shared_ptr<ExplorerViewContext> context) {
  return addAllSessionsMatching({true, tag}, std::move(context));
}

QFuture<void> SessionExplorerState::addAllSessionsOfType(const std::string& type,
                                                         std::shared_ptr<ExplorerViewContext> context) {
  return addAllSessionsMatching({false, type}, std::move(context));
}

QFuture<void> SessionExplorerState::addAllSessionsMatching(const BulkAdd& bulk,
                                                           std::shared_ptr<ExplorerViewContext> context) {
  Completion c;
  // The tables are static: a pointer outlives every continuation.
  const std::string locale = context ? context->localeName() : "en";
  const AppLocalizations* l10n = isSupportedLocale(locale) ? &lookupAppLocalizations(locale) : &englishLocalizations();
  const std::string& v = bulk.value;
  const auto show = [context](ExplorerNoticeKind kind, const std::string& text) {
    if (mounted(context)) context->showNotice(kind, text);
  };
  const auto failed = [c, bulk, show, l10n](std::exception_ptr error) {
    getLogger().error(bulk.byTag ? "Error adding sessions with tag" : "Error adding sessions by type", errorText(error));
    show(ExplorerNoticeKind::error, bulk.byTag ? l10n->text(TextKey::explorerFailedToAddWithTag, {{"tag", bulk.value}})
                                               : l10n->text(TextKey::explorerFailedToAddOfType, {{"type", bulk.value}}));
    c.done();
  };
  try {
    const KestrunFilter filter(bulk.byTag ? "tags" : "type", QuerableItemFilterComparison::equal, {Json(v)},
                               generateRandomUuid());
    const std::vector<std::string> columns = {"training.id", bulk.byTag ? "tags" : "training.type"};
    const Clock& clock = deps_.query.clock ? *deps_.query.clock : kestrun::clock();
    const DateTimeRange range = query_->timeRange().toDateTimeRange(false, clock);
    MetricQueryOptions options;
    options.filters = std::vector<KestrunFilter>{filter};
    options.orderBy = "start_time";
    options.orderDirection = OrderType::descending;
    // One row per session: merging rows per day would keep one session of each day.
    options.performDateCombining = false;
    auto query = deps_.query.query ? deps_.query.query : KestrunMetricQueryFn(kestrunMetricQuery);
    inBackground<std::vector<Json>>(
        [query, columns, range, options] { return query(columns, range, options); },
        [this, c, bulk, context, show, failed, l10n](std::vector<Json> rows) {
          std::vector<std::string> ids;
          for (const auto& row : rows)
            if (auto id = extractSessionId(row)) ids.push_back(*id);
          const std::string& v = bulk.value;
          if (ids.empty()) {
            const std::string message = bulk.byTag ? l10n->text(TextKey::explorerNoSessionsWithTag, {{"tag", v}})
                                                   : l10n->text(TextKey::explorerNoSessionsOfType, {{"type", v}});
            show(ExplorerNoticeKind::info,
                 formatKestrunSnackbarMessage(l10n->text(TextKey::explorerNoSessionsFoundTitle), message));
            return c.done();
          }
          const auto n = static_cast<int64_t>(ids.size());
          const std::string count = std::to_string(n);
          const auto proceed = [this, c, ids, bulk, show, failed, n, l10n] {
            whenFinished(
                this, addMultipleToWorkbench(ids),
                [c, bulk, show, n, l10n] {
                  // The count includes ids that were on the workbench already.
                  show(ExplorerNoticeKind::success,
                       bulk.byTag ? l10n->plural(TextKey::explorerAddedSessionsWithTag, n, {{"tag", bulk.value}})
                                  : l10n->plural(TextKey::explorerAddedSessionsOfType, n, {{"type", bulk.value}}));
                  c.done();
                },
                failed);
          };
          if (ids.size() > kBatchQuestionAbove && mounted(context)) {
            ExplorerBatchConfirmation dialog{
                l10n->text(TextKey::explorerConfirmBatchAddTitle),
                bulk.byTag ? l10n->text(TextKey::explorerAddSessionsWithTagQuestion, {{"count", count}, {"tag", v}})
                           : l10n->text(TextKey::explorerAddSessionsOfTypeQuestion, {{"count", count}, {"type", v}}),
                l10n->text(TextKey::explorerConfirmBatchAddDetail, {{"count", count}}),
                l10n->text(TextKey::explorerConfirmBatchAddCancel), l10n->text(TextKey::explorerConfirmBatchAddConfirm)};
            whenFinished(
                this, context->confirmBatchAdd(dialog),
                [c, proceed](bool confirmed) {
                  if (confirmed) proceed();
                  else c.done();
                },
                [c](std::exception_ptr) { c.done(); });  // closed any other way: no
            return;
          }
          proceed();
        },
        failed);
  } catch (...) {
    failed(std::current_exception());
  }
  return c.future();
}

// ---- tags, deletion, details ----------------------------------------------------------------------------

QFuture<void> SessionExplorerState::removeTagFromSession(const std::string& sessionId, const std::string& tagId) {
  Completion c;
  inBackground(
      [remove = deps_.removeTag, tagId] { remove(tagId); },
      [this, c, sessionId, tagId] {
        query_->removeTagFromSessionList(sessionId, tagId);
        c.done();
      },
      [c](std::exception_ptr error) {
        getLogger().error("Error removing tag from session", errorText(error));
        c.fail(error);
      });
  return c.future();
}

QFuture<void> SessionExplorerState::deleteSessionById(const std::string& id) {
  Completion c;
  const auto failed = [c, id](std::exception_ptr error) {
    getLogger().error("Error deleting training session: " + id, errorText(error));
    c.fail(error);
  };
  inBackground(
      [remove = deps_.deleteSession, id] { remove(id); },
      [this, c, id, failed] {
        whenFinished(
            this, removeFromWorkbenchById(id),
            [this, c, failed] {
              whenFinished(this, query_->loadTrainingSessionsWithMetricQuery(), [c] { c.done(); }, failed);
            },
            failed);
      },
      failed);
  return c.future();
}

void SessionExplorerState::openSessionDetails(const TrainingSession& session,
                                              const std::shared_ptr<ExplorerViewContext>& context) {
  if (!mounted(context)) return;
  try {
    const std::string pattern = context->themeDateFormat().value_or("yyyy-MM-dd");
    const std::string date = formatDateTimePattern(session.startTime, pattern, context->localeName());
    context->openTrainingSessionDetails(session, date + " - " + session.type);
  } catch (const std::exception& e) {
    getLogger().error("Error opening session details", errorText(e));
  }
}

// ---- layout flags and chart times -----------------------------------------------------------------------

void SessionExplorerState::setShowTags(bool value) {
  if (value == showTags_) return;
  showTags_ = value;
  notify();
}

void SessionExplorerState::toggleGraphCollapsed() {
  isGraphCollapsed_ = !isGraphCollapsed_;
  notify();
}

void SessionExplorerState::toggleMapCollapsed() {
  isMapCollapsed_ = !isMapCollapsed_;
  notify();
}

void SessionExplorerState::setSessionStartTime(const std::string& chartId, const DateTime& time) {
  sessionStartTimes_[chartId] = time;
  ChartHoverBus* bus = deps_.hoverBus ? deps_.hoverBus() : nullptr;
  if (!bus) return;
  for (const auto& old : bus->subscribers()) {
    if (old.chartId != chartId) continue;
    bus->subscribe(ChartSubscription{chartId, ChartAxisType::elapsed, old.hoverController, time, old.endTime});
    return;
  }
}

void SessionExplorerState::setSessionEndTime(const std::string& chartId, const DateTime& time) {
  sessionEndTimes_[chartId] = time;
  ChartHoverBus* bus = deps_.hoverBus ? deps_.hoverBus() : nullptr;
  if (!bus) return;
  for (const auto& old : bus->subscribers()) {
    if (old.chartId != chartId) continue;
    bus->subscribe(ChartSubscription{chartId, ChartAxisType::elapsed, old.hoverController, old.startTime, time});
    return;
  }
}

void SessionExplorerState::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (auto& c : scriptsSubscription_) disconnect(c);
  disconnect(query_, nullptr, this, nullptr);
  disconnect(tabs_, nullptr, this, nullptr);
  delete query_;
  query_ = nullptr;
  delete tabs_;
  tabs_ = nullptr;
  sessionStartTimes_.clear();
  sessionEndTimes_.clear();
  sessionColors_.clear();
  workbenchSessionMaps_ = std::make_shared<const std::vector<Json>>();
}

}  // namespace kestrun
