#include "ui/features/home/home_page_controller.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/account/account_state.h"
#include "core/chart_sync/chart_hover_bus.h"
#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/features/dashboard/dashboard_use_cases.h"
#include "core/features/dashboard/data/abstract_dashboard_repository.h"
#include "core/features/home/usecases/add_widget_to_dashboard.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/text_rules.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_data.h"
#include "ui/features/home/export/export_dialogs.h"
#include "ui/features/home/managers/ai_chat_overlay_frame.h"
#include "ui/features/home/managers/overlay_manager.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"

namespace kestrun {
namespace {

Logger& homeLog() { return LogManager::logger(); }

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string boolText(bool value) { return value ? "true" : "false"; }

template <class R>
std::optional<std::string> failureOf(const R& result) {
  if (result.isSuccess()) return std::nullopt;
  return result.failure().message;
}

// The worker pool of the app (the global pool when none is registered); continues on the UI thread.
class PoolStoreRunner final : public HomeStoreRunner {
 public:
  explicit PoolStoreRunner(ServiceContainer& container) : container_(container) {}
  void run(std::function<void()> work, std::function<void()> done) override {
    auto task = [work = std::move(work), done = std::move(done)] {
      work();
      QMetaObject::invokeMethod(qApp, done, Qt::QueuedConnection);
    };
    if (auto pool = container_.tryFind<WorkerPool>(); pool && pool->tryStart(task)) return;
    QThreadPool::globalInstance()->start(task);
  }

 private:
  ServiceContainer& container_;
};

std::optional<double> activeWindowWidth() {
  QWidget* window = QApplication::activeWindow();
  if (!window) return std::nullopt;
  return window->width();
}

bool sameWidgetId(const KestrunWidgetSpecV2& a, const std::string& id) { return a.id() == id; }

// Fresh ids for widgets whose id is in `taken`; every id used ends in `taken`.
KestrunWidgetSpecV2 withUnusedId(const KestrunWidgetSpecV2& widget, std::set<std::string>& taken,
                                 const UuidGenerator& uuids) {
  if (taken.insert(widget.id()).second) return widget;
  std::string id = uuids.v4();
  while (!taken.insert(id).second) id = uuids.v4();
  return widget.copyWith({.id = id});
}

std::set<std::string> storedWidgetIds(AbstractDashboardRepository& repository) {
  std::set<std::string> ids;
  for (const auto& dashboard : repository.loadDashboards())
    for (const auto& widget : dashboard.widgets) ids.insert(widget.id());
  return ids;
}

}  // namespace

// --- Construction and lifecycle ------------------------------------------------------------------------

HomePageController::HomePageController(HomePageControllerServices services, QObject* parent)
    : DashboardHost(parent), services_(std::move(services)) {
  if (!services_.container) services_.container = &ServiceContainer::instance();
  if (!services_.store) services_.store = std::make_shared<PoolStoreRunner>(*services_.container);
  if (!services_.integrations) services_.integrations = std::make_shared<HomeIntegrations>();
  if (!services_.windowWidth) services_.windowWidth = activeWindowWidth;
  if (!services_.showErrorSnackbar)
    services_.showErrorSnackbar = [](const std::string& message) {
      if (QWidget* window = QApplication::activeWindow())
        showKestrunErrorSnackbar(window, QString::fromStdString(message));
    };
  if (!services_.makeTimer) services_.makeTimer = makeUiThreadTimer;
  if (!services_.nextTurn)
    services_.nextTurn = [this](std::function<void()> run) { QTimer::singleShot(0, this, std::move(run)); };
  if (!services_.reducedMotion) services_.reducedMotion = [] { return false; };
  scroll_ = std::make_unique<ScrollController>();
  overlays_ = std::make_unique<OverlayManager>(services_.container->tryFind<AiChatOverlayFrameBuilder>());
  authReloadTimer_ = services_.makeTimer();
}

HomePageController::~HomePageController() {
  *alive_ = false;
  alive_.reset();
  if (services_.account && accountListener_ >= 0) services_.account->removeListener(accountListener_);
}

void HomePageController::onInit() {
  auto& c = *services_.container;
  repository_ = c.find<AbstractDashboardRepository>();
  syncUseCase_ = c.find<SyncDashboardsUseCase>();
  saveUseCase_ = c.find<SaveDashboardUseCase>();
  updateUseCase_ = c.find<UpdateDashboardUseCase>();
  deleteUseCase_ = c.find<DeleteDashboardUseCase>();
  uuids_ = c.tryFind<UuidGenerator>();
  if (!uuids_) uuids_ = std::make_shared<UuidGenerator>();

  setNames({});
  setSelected(std::nullopt);
  setLoading(true);

  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  initialized_ = promise->future();
  loadDashboardsThen(false, [this, promise] {
    refreshEnabledIntegrationNames().then(this, [this, promise] {
      refreshIntegrations();
      hadUser_ = services_.account && services_.account->userInfo().has_value();
      if (services_.account && accountListener_ < 0)
        accountListener_ = services_.account->addListener(
            [this] { QMetaObject::invokeMethod(this, [this] { onAccountChanged(); }, Qt::QueuedConnection); });
      promise->finish();
    });
  });
}

QFuture<void> HomePageController::initialized() const { return initialized_; }

void HomePageController::onClose() {
  ++generation_;
  closed_ = true;
  authReloadTimer_->cancel();
  for (auto& timer : timers_) timer->cancel();
  overlays_->dispose();
}

void HomePageController::onAccountChanged() {
  if (closed_ || !services_.account) return;
  authReloadTimer_->cancel();
  const bool hasUser = services_.account->userInfo().has_value();
  if (!hadUser_ || !hasUser)
    authReloadTimer_->start(std::chrono::milliseconds(300), [this] { loadDashboards(); });
  hadUser_ = hasUser;
}

void HomePageController::after(std::chrono::milliseconds delay, std::function<void()> run) {
  auto timer = services_.makeTimer();
  timer->start(delay, std::move(run));
  timers_.push_back(std::move(timer));
}

template <class T>
void HomePageController::onStore(std::function<T()> work, std::function<void(T)> done,
                                 std::function<void(std::exception_ptr)> failed) {
  auto value = std::make_shared<std::optional<T>>();
  auto error = std::make_shared<std::exception_ptr>();
  std::weak_ptr<bool> alive = alive_;
  services_.store->run(
      [work = std::move(work), value, error] {
        try {
          *value = work();
        } catch (...) {
          *error = std::current_exception();
        }
      },
      [alive, value, error, done = std::move(done), failed = std::move(failed)] {
        if (alive.expired()) return;
        try {
          if (*error)
            failed(*error);
          else
            done(std::move(**value));
        } catch (const std::exception& e) {
          homeLog().error("HomePageController: unexpected error", e.what());
        }
      });
}

// --- Observable state ----------------------------------------------------------------------------------

void HomePageController::setSelected(std::optional<Dashboard> dashboard) {
  selected_ = std::move(dashboard);
  ++listChanges_;
  emit selectedDashboardChanged();
}

void HomePageController::applyWidgets(std::vector<KestrunWidgetSpecV2> widgets) {
  if (!selected_) return;
  setSelected(selected_->copyWith({.widgets = std::move(widgets)}));
}

void HomePageController::setUnsaved(bool unsaved) {
  if (unsaved_ == unsaved) return;
  unsaved_ = unsaved;
  emit hasUnsavedChangesChanged(unsaved);
}

void HomePageController::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit isLoadingDashboardsChanged(loading);
}

void HomePageController::setEditingDashboard(bool editing) {
  if (editing_ == editing) return;
  editing_ = editing;
  emit isEditingDashboardChanged(editing);
}

void HomePageController::setNames(std::vector<std::string> names) {
  dashboardNames_ = std::move(names);
  emit dashboardNamesChanged();
}

void HomePageController::clearMarkers() {
  const bool lanes = !emptyLanes_.empty(), sections = !emptySections_.empty();
  emptyLanes_.clear();
  emptySections_.clear();
  if (lanes) emit emptyLaneIndicesChanged();
  if (sections) emit emptySectionIndicesChanged();
}

std::vector<KestrunWidgetSpecV2> HomePageController::currentDashboardWidgets() const {
  return selected_ ? selected_->widgets : std::vector<KestrunWidgetSpecV2>{};
}

std::string HomePageController::selectedDashboardName() const { return selected_ ? selected_->name : "default"; }

bool HomePageController::isCurrentDashboardPublic() const { return selected_ && selected_->isPublic; }

void HomePageController::showDashboardError(const std::string& message) {
  services_.showErrorSnackbar(formatKestrunSnackbarMessage("Dashboard error", message));
}

// --- Loading -------------------------------------------------------------------------------------------

QFuture<void> HomePageController::loadDashboards(bool preserveEditMode) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  loadDashboardsThen(preserveEditMode, [promise] { promise->finish(); });
  return promise->future();
}

void HomePageController::loadDashboardsThen(bool preserveEditMode, std::function<void()> done) {
  if (loadInProgress_) {
    homeLog().debug("Dashboard loading already in progress, skipping");
    done();
    return;
  }
  loadInProgress_ = true;
  setLoading(true);
  auto finish = [this, done] {
    loadInProgress_ = false;
    setLoading(false);
    done();
  };
  onStore<std::vector<Dashboard>>(
      [sync = syncUseCase_, repository = repository_, save = saveUseCase_] {
        sync->call();
        auto stored = repository->loadDashboards();
        // The first of a name keeps it; later ones get " (n)" and are written back under their id.
        std::set<std::string> taken;
        for (auto& dashboard : stored) {
          if (taken.count(dashboard.name)) {
            std::string name;
            for (int n = 1;; ++n) {
              name = dashboard.name + " (" + std::to_string(n) + ")";
              if (!taken.count(name)) break;
            }
            Dashboard renamed = dashboard.copyWith({.name = name});
            save->call({renamed});
            homeLog().warning("Renamed duplicate dashboard " + inQuotes(dashboard.name) + " (id " + dashboard.id +
                              ") to " + inQuotes(name));
            dashboard = std::move(renamed);
          }
          taken.insert(dashboard.name);
        }
        return stored;
      },
      [this, preserveEditMode, finish](std::vector<Dashboard> stored) {
        std::vector<std::string> names;
        for (const auto& dashboard : stored) names.push_back(dashboard.name);
        setNames(names);
        if (names.empty()) {
          createDefaultDashboard(true, finish);
          return;
        }
        const std::string current = selectedDashboardName();
        const bool keep = std::find(names.begin(), names.end(), current) != names.end();
        const std::string target = keep ? current : names.front();
        // A refresh in the middle of an edit keeps the edit: only the names and the data are reloaded.
        if (preserveEditMode && unsaved_ && keep && selected_) {
          reloadWidgetQueries();
          finish();
          return;
        }
        switchThen(target, preserveEditMode, finish);
      },
      [this, finish](std::exception_ptr error) {
        homeLog().error("Error loading dashboards: " + exceptionMessage(error), exceptionMessage(error));
        // Nothing is written after a failed read: the default lives in memory until the next save.
        createDefaultDashboard(false, finish);
      });
}

void HomePageController::createDefaultDashboard(bool persist, std::function<void()> done) {
  Dashboard created("default", uuids_->v4(), DashboardLayoutType::grid, {});
  const auto previous = selected_;
  auto names = dashboardNames_;
  names.push_back("default");
  setNames(std::move(names));
  setSelected(created);
  if (!persist) {
    done();
    return;
  }
  auto failedWith = [this, previous, done](const std::string& failure) {
    homeLog().error("HomePageController._createDefaultDashboard: save failed", failure);
    auto names = dashboardNames_;
    if (auto it = std::find(names.begin(), names.end(), "default"); it != names.end()) names.erase(it);
    setNames(std::move(names));
    setSelected(previous);
    showDashboardError("Could not create the default dashboard.");
    done();
  };
  onStore<std::optional<std::string>>(
      [save = saveUseCase_, created] { return failureOf(save->call({created})); },
      [failedWith, done](std::optional<std::string> failure) {
        if (failure)
          failedWith(*failure);
        else
          done();
      },
      [failedWith](std::exception_ptr error) { failedWith(exceptionMessage(error)); });
}

// --- Switching, saving, editing ------------------------------------------------------------------------

QFuture<void> HomePageController::switchToDashboard(const std::string& name, bool preserveEditMode) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  switchThen(name, preserveEditMode, [promise] { promise->finish(); });
  return promise->future();
}

void HomePageController::switchThen(const std::string& name, bool preserveEditMode, std::function<void()> done) {
  const int generation = ++generation_;
  if (editing_ && !preserveEditMode) setEditingDashboard(false);
  setUnsaved(false);
  onStore<std::optional<Dashboard>>(
      [repository = repository_, name] { return repository->getDashboardByName(name); },
      [this, generation, name, done](std::optional<Dashboard> loaded) {
        if (generation != generation_) return done();
        if (!loaded) {
          homeLog().warning("Dashboard " + name + " not found");
          return done();
        }
        clearMarkers();
        setSelected(std::move(loaded));
        reloadWidgetQueries();
        done();
      },
      [name, done](std::exception_ptr error) {
        homeLog().error("Error switching to dashboard " + name + ": " + exceptionMessage(error), exceptionMessage(error));
        done();
      });
}

QFuture<void> HomePageController::saveDashboard() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  saveThen({}, [promise](bool) { promise->finish(); });
  return promise->future();
}

QFuture<bool> HomePageController::saveDashboardChecked(std::function<bool()> isStillValid) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  saveThen(std::move(isStillValid), [promise](bool saved) {
    promise->addResult(saved);
    promise->finish();
  });
  return promise->future();
}

void HomePageController::saveThen(std::function<bool()> isStillValid, std::function<void(bool)> done) {
  if (!selected_) {
    homeLog().warning("HomePageController.saveDashboard: No dashboard selected");
    done(false);
    return;
  }
  const int generation = generation_;
  const uint64_t changes = listChanges_;
  const auto lanes = emptyLanes_;
  const auto sections = emptySections_;
  const Dashboard saving = *selected_;
  auto failedWith = [this, done](const std::string& failure) {
    homeLog().error("HomePageController.saveDashboard: save failed", failure);
    services_.showErrorSnackbar(formatKestrunSnackbarMessage(
        "Save failed", "Could not save the dashboard. Your changes are still here. Please try again."));
    done(false);
  };
  onStore<std::optional<std::string>>(
      [save = saveUseCase_, saving] { return failureOf(save->call({saving})); },
      [this, isStillValid, generation, changes, lanes, sections, failedWith, done](std::optional<std::string> failure) {
        if (failure) return failedWith(*failure);
        if ((isStillValid && !isStillValid()) || generation != generation_ || changes != listChanges_)
          return done(false);
        if (emptyLanes_ != lanes || emptySections_ != sections) return done(false);
        clearMarkers();
        setUnsaved(false);
        done(true);
      },
      [failedWith](std::exception_ptr error) { failedWith(exceptionMessage(error)); });
}

void HomePageController::saveOrMarkThen(std::function<void()> done) {
  if (editing_) {
    setUnsaved(true);
    done();
    return;
  }
  saveThen({}, [done](bool) { done(); });
}

QFuture<void> HomePageController::toggleDashboardEditing() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  if (!editing_) {
    setEditingDashboard(true);
    promise->finish();
    return promise->future();
  }
  auto left = std::make_shared<bool>(false);
  auto connection = std::make_shared<QMetaObject::Connection>(
      connect(this, &DashboardHost::isEditingDashboardChanged, this, [left](bool editing) {
        if (!editing) *left = true;
      }));
  saveThen([left] { return !*left; }, [this, left, connection, promise](bool saved) {
    disconnect(*connection);
    if (saved && !*left && editing_) setEditingDashboard(false);
    promise->finish();
  });
  return promise->future();
}

// --- Dashboard operations ------------------------------------------------------------------------------

QFuture<void> HomePageController::addDashboard(const std::string& name, std::vector<KestrunWidgetSpecV2> widgets,
                                               DashboardLayoutType layout) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  addDashboardThen(name, std::move(widgets), layout, [promise] { promise->finish(); });
  return promise->future();
}

void HomePageController::addDashboardThen(const std::string& name, std::vector<KestrunWidgetSpecV2> widgets,
                                          DashboardLayoutType layout, std::function<void()> done) {
  if (trimmed(name).empty() ||
      std::find(dashboardNames_.begin(), dashboardNames_.end(), name) != dashboardNames_.end())
    return done();
  Dashboard created(name, uuids_->v4(), layout, std::move(widgets), false);
  auto names = dashboardNames_;
  names.push_back(name);
  setNames(std::move(names));
  auto failedWith = [this, name, done](const std::string& failure) {
    homeLog().error("HomePageController.addDashboard: save failed for " + inQuotes(name), failure);
    auto names = dashboardNames_;
    if (auto it = std::find(names.begin(), names.end(), name); it != names.end()) names.erase(it);
    setNames(std::move(names));
    showDashboardError("Could not create " + inQuotes(name) + ". Please try again.");
    done();
  };
  onStore<std::optional<std::string>>(
      [save = saveUseCase_, created] { return failureOf(save->call({created})); },
      [this, name, failedWith, done](std::optional<std::string> failure) {
        if (failure) return failedWith(*failure);
        switchThen(name, false, done);
      },
      [failedWith](std::exception_ptr error) { failedWith(exceptionMessage(error)); });
}

QFuture<void> HomePageController::addDashboards(
    std::vector<std::pair<std::string, std::vector<KestrunWidgetSpecV2>>> dashboards) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  using Imports = std::vector<std::pair<std::string, std::vector<KestrunWidgetSpecV2>>>;
  std::set<std::string> shown;
  for (const auto& widget : currentDashboardWidgets()) shown.insert(widget.id());
  auto addAll = [this, promise](Imports imports) {
    auto queue = std::make_shared<Imports>(std::move(imports));
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [this, queue, next, promise](size_t i) {
      if (i >= queue->size()) {
        promise->finish();
        *next = nullptr;
        return;
      }
      addDashboardThen((*queue)[i].first, (*queue)[i].second, DashboardLayoutType::grid,
                       [next, i] { (*next)(i + 1); });
    };
    (*next)(0);
  };
  onStore<Imports>(
      [repository = repository_, uuids = uuids_, shown, dashboards] {
        std::set<std::string> taken = storedWidgetIds(*repository);
        taken.insert(shown.begin(), shown.end());
        Imports out;
        for (const auto& [name, widgets] : dashboards) {
          std::vector<KestrunWidgetSpecV2> fresh;
          for (const auto& widget : widgets) fresh.push_back(withUnusedId(widget, taken, *uuids));
          out.emplace_back(name, std::move(fresh));
        }
        return out;
      },
      addAll,
      [promise](std::exception_ptr error) {
        homeLog().error("HomePageController.addDashboards: could not read the stored dashboards",
                        exceptionMessage(error));
        promise->finish();
      });
  return promise->future();
}

QFuture<void> HomePageController::renameDashboard(const std::string& oldName, const std::string& newName) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto done = [promise] { promise->finish(); };
  if (oldName == newName ||
      std::find(dashboardNames_.begin(), dashboardNames_.end(), newName) != dashboardNames_.end()) {
    done();
    return promise->future();
  }
  onStore<std::optional<Dashboard>>(
      [repository = repository_, oldName] { return repository->getDashboardByName(oldName); },
      [this, oldName, newName, done](std::optional<Dashboard> stored) {
        if (!stored) {
          homeLog().warning("Dashboard " + oldName + " not found for rename");
          return done();
        }
        auto names = dashboardNames_;
        const auto at = std::find(names.begin(), names.end(), oldName);
        const std::optional<size_t> position =
            at == names.end() ? std::nullopt : std::optional<size_t>(at - names.begin());
        if (position) names[*position] = newName;
        setNames(std::move(names));
        // The shown copy takes the new name and keeps its unsaved widgets; the row is renamed as stored.
        const std::string id = stored->id;
        if (selected_ && selected_->name == oldName) setSelected(selected_->copyWith({.name = newName}));
        const Dashboard renamed = stored->copyWith({.name = newName});
        auto failedWith = [this, oldName, newName, position, id, done](const std::string& failure) {
          homeLog().error("HomePageController.renameDashboard: rename " + inQuotes(oldName) + "->" + inQuotes(newName) +
                              " failed",
                          failure);
          auto names = dashboardNames_;
          if (auto it = std::find(names.begin(), names.end(), newName); it != names.end()) names.erase(it);
          names.insert(names.begin() + static_cast<std::ptrdiff_t>(std::min(position.value_or(names.size()), names.size())),
                       oldName);
          setNames(std::move(names));
          if (selected_ && selected_->id == id && selected_->name == newName)
            setSelected(selected_->copyWith({.name = oldName}));
          showDashboardError("Could not rename " + inQuotes(oldName) + ". Please try again.");
          done();
        };
        onStore<std::optional<std::string>>(
            [update = updateUseCase_, stored = *stored, renamed] { return failureOf(update->call({stored, renamed})); },
            [failedWith, done](std::optional<std::string> failure) {
              if (failure) return failedWith(*failure);
              done();
            },
            [failedWith](std::exception_ptr error) { failedWith(exceptionMessage(error)); });
      },
      [oldName, done](std::exception_ptr error) {
        homeLog().error("HomePageController.renameDashboard: rename " + inQuotes(oldName) + " failed",
                        exceptionMessage(error));
        done();
      });
  return promise->future();
}

QFuture<void> HomePageController::removeDashboard(const std::string& name) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto done = [promise] { promise->finish(); };
  if (dashboardNames_.size() <= 1) {
    done();
    return promise->future();
  }
  auto remove = [this, name, done] {
    onStore<std::optional<Dashboard>>(
        [repository = repository_, name] { return repository->getDashboardByName(name); },
        [this, name, done](std::optional<Dashboard> stored) {
          if (!stored) {
            homeLog().warning("Dashboard " + name + " not found for deletion");
            return done();
          }
          auto names = dashboardNames_;
          const auto at = std::find(names.begin(), names.end(), name);
          const std::optional<size_t> position =
              at == names.end() ? std::nullopt : std::optional<size_t>(at - names.begin());
          if (position) names.erase(at);
          setNames(std::move(names));
          auto failedWith = [this, name, position, done](const std::string& failure) {
            homeLog().error("HomePageController.removeDashboard: delete failed for " + inQuotes(name), failure);
            auto names = dashboardNames_;
            const size_t at = std::min(position.value_or(names.size()), names.size());
            names.insert(names.begin() + static_cast<std::ptrdiff_t>(at), name);
            setNames(std::move(names));
            showDashboardError("Could not delete " + inQuotes(name) + ". It is still available.");
            done();
          };
          onStore<std::optional<std::string>>(
              [erase = deleteUseCase_, id = stored->id] { return failureOf(erase->call({id})); },
              [failedWith, done](std::optional<std::string> failure) {
                if (failure) return failedWith(*failure);
                done();
              },
              [failedWith](std::exception_ptr error) { failedWith(exceptionMessage(error)); });
        },
        [name, done](std::exception_ptr error) {
          homeLog().error("HomePageController.removeDashboard: delete failed for " + inQuotes(name), exceptionMessage(error));
          done();
        });
  };
  if (name == selectedDashboardName()) {
    const auto other = std::find_if(dashboardNames_.begin(), dashboardNames_.end(),
                                    [&name](const std::string& n) { return n != name; });
    if (other != dashboardNames_.end()) {
      switchThen(*other, false, remove);
      return promise->future();
    }
  }
  remove();
  return promise->future();
}

void HomePageController::openAddDashboardDialog(QWidget* context) {
  auto presenter = services_.container->tryFind<AddDashboardDialogPresenter>();
  if (!presenter) {
    homeLog().warning("HomePageController.openAddDashboardDialog: no add-dashboard form is registered");
    return;
  }
  presenter->open(context, phoneSized(),
                  [this](const std::string& name, const std::vector<KestrunWidgetSpecV2>& widgets,
                         DashboardLayoutType layout) { addDashboard(name, widgets, layout); });
}

// --- Widgets -------------------------------------------------------------------------------------------

bool HomePageController::phoneSized() const {
  const auto width = services_.windowWidth();
  return width && *width < 850;
}

bool HomePageController::usesMobileGridListLayout() const {
  return phoneSized() && selected_ && selected_->layoutType == DashboardLayoutType::grid;
}

int HomePageController::nextMobileListOrderIndex() const {
  const auto widgets = currentDashboardWidgets();
  if (widgets.empty()) return 0;
  int64_t largest = 0;
  for (const auto& w : widgets) largest = std::max(largest, w.layout().smallScreenY.value_or(w.layout().y));
  return static_cast<int>(largest + 1);
}

KestrunWidgetSpecV2 HomePageController::normalizeForMobileList(const KestrunWidgetSpecV2& widget, int index) const {
  const auto height = widget.layout().smallScreenHeight.value_or(getDefaultDimensions(widget.view()).smallScreenHeight);
  return widget.copyWithLayout(
      {.smallScreenX = 0, .smallScreenY = index, .smallScreenWidth = 2, .smallScreenHeight = height});
}

void HomePageController::startScroll(const KestrunWidgetSpecV2& widget) {
  if (!services_.windowWidth()) return;
  scrollToWidget(widget, phoneSized());
}

KestrunWidgetSpecV2 HomePageController::addWidget(const KestrunWidgetSpecV2& widget) {
  const auto widgets = currentDashboardWidgets();
  if (std::any_of(widgets.begin(), widgets.end(), [&](const auto& w) { return sameWidgetId(w, widget.id()); })) {
    homeLog().warning("addWidget: Widget ID " + widget.id() + " already exists. Updating instead of creating. Widget name: " +
                      widget.title());
    modifyWidget(widget);
    return widget;
  }
  const KestrunWidgetSpecV2 added =
      usesMobileGridListLayout() ? normalizeForMobileList(widget, nextMobileListOrderIndex()) : widget;
  auto list = widgets;
  list.push_back(added);
  applyWidgets(std::move(list));
  const int lane = static_cast<int>(added.layout().x), section = static_cast<int>(added.layout().y);
  if (emptyLanes_.erase(lane)) emit emptyLaneIndicesChanged();
  if (auto it = emptySections_.find(lane); it != emptySections_.end()) {
    it->second.erase(section);
    if (it->second.empty()) emptySections_.erase(it);
  }
  emit emptySectionIndicesChanged();
  startScroll(added);
  saveOrMarkThen([] {});
  return added;
}

KestrunWidgetSpecV2 HomePageController::addAiGeneratedWidget(const KestrunWidgetSpecV2& widget) {
  const auto added = addWidget(widget);
  saveDashboard();
  return added;
}

QFuture<void> HomePageController::modifyWidget(const KestrunWidgetSpecV2& widget) {
  if (const auto* chart = widget.presentationAs<ChartPresentation>())
    if (const auto* query = widget.dataAs<MetricsQueryData>()) {
      std::ostringstream text;
      text << "HomePageController.modifyWidget: " << widget.id() << " series=" << chart->series.size()
           << ", metrics=" << query->metrics.size();
      homeLog().debug(text.str());
    }
  auto list = currentDashboardWidgets();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return sameWidgetId(w, widget.id()); });
  if (it != list.end())
    *it = widget;
  else
    list.push_back(widget);
  applyWidgets(std::move(list));
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto saveOrMark = [this, promise] { saveOrMarkThen([promise] { promise->finish(); }); };
  if (auto controller = widgetController(widget.id()))
    controller->updateWidget(widget).then(this, [saveOrMark] { saveOrMark(); }).onFailed(this, [saveOrMark] {
      saveOrMark();
    });
  else
    saveOrMark();
  return promise->future();
}

void HomePageController::updateWidget(const KestrunWidgetSpecV2& widget, const std::string& columnId) {
  auto list = currentDashboardWidgets();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return sameWidgetId(w, widget.id()); });
  if (it == list.end()) {
    homeLog().debug("Skipping stale widget update for missing widget id=" + widget.id() + " (columnId=" + columnId + ")");
    return;
  }
  *it = widget;
  applyWidgets(std::move(list));
  if (editing_) setUnsaved(true);
}

QFuture<void> HomePageController::removeWidget(const KestrunWidgetSpecV2& widget) {
  if (widget.view() == WidgetView::chart) {
    try {
      if (auto bus = hoverBus()) bus->unsubscribe(widget.id());
    } catch (const std::exception& e) {
      homeLog().error("Error cleaning up widget " + widget.id() + " before removal", e.what());
    }
  }
  auto list = currentDashboardWidgets();
  std::erase_if(list, [&](const auto& w) { return sameWidgetId(w, widget.id()); });
  applyWidgets(std::move(list));
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  saveOrMarkThen([promise] { promise->finish(); });
  return promise->future();
}

std::vector<KestrunWidgetSpecV2> HomePageController::insertIntoSection(std::vector<KestrunWidgetSpecV2> widgets,
                                                                       KestrunWidgetSpecV2& widget, int lane,
                                                                       int section) const {
  const int64_t z = widget.layout().z;
  for (auto& w : widgets)
    if (w.layout().x == lane && w.layout().y == section && w.layout().z >= z)
      w = w.copyWithLayout({.z = w.layout().z + 1});
  widget = widget.copyWithLayout({.x = lane, .y = section});
  return widgets;
}

KestrunWidgetSpecV2 HomePageController::placeInLayout(KestrunWidgetSpecV2 widget, int lane, int section,
                                                      const std::string& what) {
  auto list = currentDashboardWidgets();
  if (selected_ && selected_->layoutType == DashboardLayoutType::lane) {
    list = insertIntoSection(std::move(list), widget, lane, section);
  } else {
    const auto at = findBestPositionForNewWidget(widget, getCurrentGridColumnCount());
    widget = widget.copyWithLayout({.x = at.x, .y = at.y});
  }
  if (usesMobileGridListLayout()) widget = normalizeForMobileList(widget, nextMobileListOrderIndex());
  list.push_back(widget);
  applyWidgets(std::move(list));
  homeLog().debug(what + ", triggering auto-scroll to " + widget.title() + " at (" + std::to_string(widget.layout().x) +
                  ", " + std::to_string(widget.layout().y) + ")");
  if (services_.windowWidth())
    scrollToWidget(widget, phoneSized());
  else
    homeLog().warning(what + ", but there is no navigation context to scroll to " + widget.title());
  return widget;
}

void HomePageController::copyWidget(const KestrunWidgetSpecV2& source) {
  // In a lane the copy goes right after its source; on a grid it keeps the source's z.
  const bool lanes = selected_ && selected_->layoutType == DashboardLayoutType::lane;
  const auto copy = placeInLayout(
      source.copyWith({.id = uuids_->v4(), .title = "Copy of " + source.title()})
          .copyWithLayout({.z = source.layout().z + (lanes ? 1 : 0)}),
      static_cast<int>(source.layout().x), static_cast<int>(source.layout().y), "copyWidget: Widget copied");
  // Kept like an added widget: saved at once, or marked in edit mode.
  saveOrMarkThen([] {});
  refreshWidgetDataThen(copy, false, [] {});
}

QFuture<void> HomePageController::addWidgetToLayout(const KestrunWidgetSpecV2& widget, int laneIndex,
                                                    int sectionIndex) {
  const auto placed = placeInLayout(widget, laneIndex, sectionIndex, "addWidgetToLayout: AI widget created");
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  refreshWidgetDataThen(placed, false, [promise] { promise->finish(); });
  return promise->future();
}

QFuture<void> HomePageController::addAiGeneratedWidgetToLayout(const KestrunWidgetSpecV2& widget, int laneIndex,
                                                               int sectionIndex) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  addWidgetToLayout(widget, laneIndex, sectionIndex).then(this, [this, promise] {
    saveThen({}, [promise](bool) { promise->finish(); });
  });
  return promise->future();
}

int HomePageController::findNextZValueForSection(int laneIndex, int sectionIndex) const {
  std::optional<int64_t> largest;
  for (const auto& w : currentDashboardWidgets())
    if (w.layout().x == laneIndex && w.layout().y == sectionIndex)
      largest = std::max(largest.value_or(w.layout().z), w.layout().z);
  return largest ? static_cast<int>(*largest + 1) : 0;
}

void HomePageController::shiftWidgetsInSection(int laneIndex, int sectionIndex) {
  auto list = currentDashboardWidgets();
  for (auto& w : list)
    if (w.layout().x == laneIndex && w.layout().y == sectionIndex) w = w.copyWithLayout({.z = w.layout().z + 1});
  applyWidgets(std::move(list));
}

WidgetGridPosition HomePageController::findBestPositionForNewWidget(const KestrunWidgetSpecV2& widget,
                                                                    int columns) const {
  return findOptimalPositionForWidget(widget, currentDashboardWidgets(), columns);
}

int HomePageController::getCurrentGridColumnCount(std::optional<double> windowWidth) const {
  const auto width = windowWidth ? windowWidth : services_.windowWidth();
  if (!width) return 12;
  if (*width < 850) return 2;
  return std::max(8, static_cast<int>(*width / 110));
}

std::vector<KestrunWidgetSpecV2> HomePageController::getMobileListOrderedWidgets() const {
  auto list = currentDashboardWidgets();
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    const auto& la = a.layout();
    const auto& lb = b.layout();
    return std::tuple(la.smallScreenY.value_or(la.y), la.smallScreenX.value_or(la.x), la.z) <
           std::tuple(lb.smallScreenY.value_or(lb.y), lb.smallScreenX.value_or(lb.x), lb.z);
  });
  return list;
}

void HomePageController::reorderMobileListWidgets(int oldIndex, int newIndex) {
  auto ordered = getMobileListOrderedWidgets();
  const int count = static_cast<int>(ordered.size());
  if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) return;
  const auto moved = ordered[static_cast<size_t>(oldIndex)];
  ordered.erase(ordered.begin() + oldIndex);
  ordered.insert(ordered.begin() + (oldIndex < newIndex ? newIndex - 1 : newIndex), moved);
  std::map<std::string, KestrunWidgetSpecV2> renumbered;
  for (int i = 0; i < count; ++i) {
    const auto& w = ordered[static_cast<size_t>(i)];
    renumbered.emplace(w.id(), normalizeForMobileList(w, i));
  }
  auto list = currentDashboardWidgets();
  for (auto& w : list)
    if (auto it = renumbered.find(w.id()); it != renumbered.end()) w = it->second;
  applyWidgets(std::move(list));
}

KestrunWidgetSpecV2 HomePageController::placeNewWidget(const KestrunWidgetSpecV2& widget,
                                                       std::optional<int> laneIndex, std::optional<int> sectionIndex,
                                                       bool addAtTop, std::optional<double> windowWidth) {
  if (selected_ && selected_->layoutType == DashboardLayoutType::grid) {
    const auto at = findBestPositionForNewWidget(widget, getCurrentGridColumnCount(windowWidth));
    return widget.copyWithLayout({.x = at.x, .y = at.y});
  }
  const int lane = laneIndex.value_or(0), section = sectionIndex.value_or(0);
  int z = 0;
  if (addAtTop)
    shiftWidgetsInSection(lane, section);
  else
    z = findNextZValueForSection(lane, section);
  return widget.copyWithLayout({.x = lane, .y = section, .z = z});
}

void HomePageController::openAddWidgetDialog(QWidget* context, std::optional<int> laneIndex,
                                             std::optional<int> sectionIndex, bool addAtTop) {
  auto presenter = services_.container->tryFind<AddWidgetDialogPresenter>();
  if (!presenter) {
    homeLog().warning("HomePageController.openAddWidgetDialog: no widget editor is registered");
    return;
  }
  presenter->open(context, phoneSized(), laneIndex, sectionIndex,
                  [this, laneIndex, sectionIndex, addAtTop](const KestrunWidgetSpecV2& widget) {
                    const auto added = addWidget(placeNewWidget(widget, laneIndex, sectionIndex, addAtTop));
                    services_.nextTurn([this, added] { reloadWidgetData(added); });
                  });
}

void HomePageController::addEmptyLane(std::optional<int> atIndex) {
  int lane = 0;
  if (atIndex) {
    lane = *atIndex;
  } else {
    std::optional<int64_t> largest;
    for (const auto& w : currentDashboardWidgets()) largest = std::max(largest.value_or(w.layout().x), w.layout().x);
    for (int l : emptyLanes_) largest = std::max<int64_t>(largest.value_or(l), l);
    lane = largest ? static_cast<int>(*largest + 1) : 0;
  }
  emptyLanes_.insert(lane);
  emit emptyLaneIndicesChanged();
  homeLog().debug("Added empty lane: " + std::to_string(lane) + ", total empty lanes: " +
                  std::to_string(emptyLanes_.size()));
}

void HomePageController::removeEmptyLane(int laneIndex) {
  emptyLanes_.erase(laneIndex);
  emit emptyLaneIndicesChanged();
  homeLog().debug("Removed empty lane: " + std::to_string(laneIndex) + ", remaining empty lanes: " +
                  std::to_string(emptyLanes_.size()));
}

void HomePageController::addEmptySection(int laneIndex) {
  std::optional<int64_t> largest;
  for (const auto& w : currentDashboardWidgets())
    if (w.layout().x == laneIndex) largest = std::max(largest.value_or(w.layout().y), w.layout().y);
  if (auto it = emptySections_.find(laneIndex); it != emptySections_.end())
    for (int s : it->second) largest = std::max<int64_t>(largest.value_or(s), s);
  const int section = largest ? static_cast<int>(*largest + 1) : 0;
  emptySections_[laneIndex].insert(section);
  emit emptySectionIndicesChanged();
  homeLog().debug("Added empty section: lane=" + std::to_string(laneIndex) + ", section=" + std::to_string(section));
}

void HomePageController::removeEmptySection(int laneIndex, int sectionIndex) {
  if (auto it = emptySections_.find(laneIndex); it != emptySections_.end()) {
    it->second.erase(sectionIndex);
    if (it->second.empty()) emptySections_.erase(it);
  }
  emit emptySectionIndicesChanged();
  homeLog().debug("Removed empty section: lane=" + std::to_string(laneIndex) + ", section=" +
                  std::to_string(sectionIndex));
}

// --- Widget data ---------------------------------------------------------------------------------------

std::shared_ptr<AbstractKestrunWidgetController> HomePageController::widgetController(const std::string& id) const {
  return services_.container->tryFind<AbstractKestrunWidgetController>(id);
}

void HomePageController::refreshWidgetDataThen(const KestrunWidgetSpecV2& widget, bool bypassCache,
                                               std::function<void()> done) {
  auto controller = widgetController(widget.id());
  if (!controller) return done();
  const std::string title = widget.title();
  auto failed = [title](const std::string& error) {
    homeLog().error("Error refreshing data for widget " + title + ": " + error, error);
  };
  try {
    controller->fetchData(bypassCache)
        .then(this, [done] { done(); })
        .onFailed(this, [failed, done](const std::exception& e) {
          failed(e.what());
          done();
        })
        .onFailed(this, [failed, done] {
          failed("unknown error");
          done();
        });
  } catch (const std::exception& e) {
    failed(e.what());
    done();
  }
}

QFuture<void> HomePageController::reloadWidgetQueries(bool bypassCache) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const auto widgets = currentDashboardWidgets();
  auto pending = std::make_shared<size_t>(widgets.size() + 1);
  auto oneDone = [this, pending, promise] {
    if (--*pending > 0) return;
    ++reloadCount_;
    emit widgetDataReloadCountChanged(reloadCount_);
    promise->finish();
  };
  for (const auto& widget : widgets) refreshWidgetDataThen(widget, bypassCache, oneDone);
  oneDone();
  return promise->future();
}

QFuture<void> HomePageController::reloadWidgetData(const KestrunWidgetSpecV2& widget) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  refreshWidgetDataThen(widget, false, [promise] { promise->finish(); });
  return promise->future();
}

void HomePageController::showExportWidgetDialog(const KestrunWidgetSpecV2& widget) {
  if (QWidget* window = QApplication::activeWindow()) kestrun::showExportWidgetDialog(window, widget);
}

// --- Scrolling -----------------------------------------------------------------------------------------

QFuture<void> HomePageController::scrollToWidget(const KestrunWidgetSpecV2& widget, bool phone) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  homeLog().debug("_scrollToWidget called for widget: " + widget.title() + " at (" + std::to_string(widget.layout().x) +
                  ", " + std::to_string(widget.layout().y) + ")");
  auto finish = [promise] { promise->finish(); };
  auto scroll = [this, widget, phone, finish] {
    if (closed_) return finish();
    if (!scroll_->hasClients()) {
      homeLog().warning("scrollToWidget: gridScrollController has no clients, skipping scroll");
      return finish();
    }
    if (scroll_->clientCount() > 1) return finish();
    const bool hasViewport = scroll_->position() != nullptr;
    if (!hasViewport) {
      homeLog().warning("scrollToWidget: missing scroll dimensions (hasViewport=" + boolText(hasViewport) +
                        ", hasContent=" + boolText(hasViewport) + "), skipping scroll");
      return finish();
    }
    const double viewport = scroll_->viewportExtent(), minimum = scroll_->minScrollExtent(),
                 maximum = scroll_->maxScrollExtent();
    if (!std::isfinite(viewport)) {
      homeLog().warning("scrollToWidget: viewportHeight is not finite (" + std::to_string(viewport) + "), skipping scroll");
      return finish();
    }
    const bool lane = selected_ && selected_->layoutType == DashboardLayoutType::lane;
    homeLog().debug(std::string("Layout mode: ") + (lane ? "LANE" : "GRID") + ", viewportHeight: " +
                    std::to_string(viewport));
    const double requested =
        lane ? positions_.calculateLaneScrollOffset(widget, currentDashboardWidgets(), phone, viewport)
             : positions_.calculateGridScrollOffset(widget, phone, viewport);
    const double target = std::clamp(requested, minimum, maximum);
    const double current = scroll_->offset();
    if (std::abs(target - current) < 1) {
      homeLog().debug("scrollToWidget: target already visible (current=" + std::to_string(current) +
                      ", target=" + std::to_string(target) + ")");
      return finish();
    }
    homeLog().debug("Scrolling from " + std::to_string(current) + " to " + std::to_string(target) + " (requested=" +
                    std::to_string(requested) + ", min=" + std::to_string(minimum) + ", max=" +
                    std::to_string(maximum) + ")");
    if (services_.reducedMotion()) {
      scroll_->jumpTo(target);
      homeLog().debug("Scroll animation completed");
      return finish();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(400);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(current);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      if (!closed_) scroll_->jumpTo(v.toDouble());
    });
    connect(animation, &QVariantAnimation::finished, this, [finish] {
      homeLog().debug("Scroll animation completed");
      finish();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  };
  // Waits up to 8 turns of the event loop, 35 ms apart, for the scroll view to be laid out.
  auto attempt = std::make_shared<std::function<void(int)>>();
  *attempt = [this, attempt, scroll](int n) {
    services_.nextTurn([this, attempt, scroll, n] {
      const bool ready = scroll_->clientCount() == 1 && scroll_->position() && scroll_->viewportExtent() > 0;
      if (ready || n == 8) {
        if (ready && n >= 2) homeLog().debug("scrollToWidget: scroll dimensions available on attempt " + std::to_string(n));
        if (!ready && scroll_->clientCount() > 1)
          homeLog().warning("gridScrollController attached to " + std::to_string(scroll_->clientCount()) +
                            " scroll views, skipping scroll");
        scroll();
        *attempt = nullptr;
        return;
      }
      after(std::chrono::milliseconds(35), [attempt, n] {
        if (*attempt) (*attempt)(n + 1);
      });
    });
  };
  after(std::chrono::milliseconds(50), [attempt] { (*attempt)(1); });
  return promise->future();
}

// --- Charts --------------------------------------------------------------------------------------------

std::shared_ptr<ChartHoverBus> HomePageController::hoverBus() const {
  return services_.container->tryFind<ChartHoverBus>();
}

void HomePageController::handleChartHover(const std::string& widgetId, double x, double y) {
  auto bus = hoverBus();
  if (!bus || !std::isfinite(x)) return;
  bus->publishHover(
      {widgetId, ChartAxisType::dateTime, DateTime::fromMillisecondsSinceEpoch(std::llround(x), false), y});
}

void HomePageController::addChartHoverController(const std::string& widgetId, ChartHoverController* controller) {
  if (auto bus = hoverBus()) bus->subscribe({widgetId, ChartAxisType::dateTime, controller});
}

void HomePageController::setChartActive(const std::string& widgetId, bool active) {
  auto bus = hoverBus();
  if (!bus) return;
  if (active)
    bus->setActiveChart(widgetId);
  else
    bus->clearActiveChart(widgetId);
}

void HomePageController::setChartInspectActiveFor(const std::string& widgetId, bool active) {
  if (active)
    inspectIds_.insert(widgetId);
  else
    inspectIds_.erase(widgetId);
  const bool now = !inspectIds_.empty();
  if (now == inspectActive_) return;
  inspectActive_ = now;
  emit isChartInspectActiveChanged(now);
}

// --- Overlays ------------------------------------------------------------------------------------------

void HomePageController::showCopyWithAdditionsOverlay(QWidget* context, QWidget* chatInterface, int laneIndex,
                                                      int sectionIndex, const KestrunWidgetSpecV2& sourceWidget,
                                                      std::optional<MenuPosition> position) {
  overlays_->showCopyWithAdditionsOverlay(context, chatInterface, laneIndex, position, sectionIndex, sourceWidget);
  const bool phone = phoneSized();
  after(std::chrono::milliseconds(120), [this, sourceWidget, phone] { scrollToWidget(sourceWidget, phone); });
}

void HomePageController::hideCopyWithAdditionsOverlay() { overlays_->hideCopyWithAdditionsOverlay(); }
void HomePageController::showAiWidgetCreatorOverlay(QWidget* context, QWidget* chatView) {
  overlays_->showAiWidgetCreatorOverlay(context, chatView);
}
void HomePageController::hideAiWidgetCreatorOverlay() { overlays_->hideAiWidgetCreatorOverlay(); }
void HomePageController::requestAiChatAttachment(const KestrunWidgetSpecV2& widget) {
  overlays_->requestAiChatAttachment(widget);
}
void HomePageController::clearAiChatAttachment() { overlays_->clearAiChatAttachment(); }

// --- Integrations --------------------------------------------------------------------------------------

QFuture<void> HomePageController::refreshEnabledIntegrationNames() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  onStore<std::vector<std::string>>(
      [integrations = services_.integrations] { return integrations->activeIntegrationNames(); },
      [this, promise](std::vector<std::string> names) {
        enabledIntegrationNames_ = std::move(names);
        enabledIntegrationNamesLoaded_ = true;
        emit enabledIntegrationNamesChanged();
        promise->finish();
      },
      [this, promise](std::exception_ptr error) {
        homeLog().warning("Failed to refresh enabled integration names", exceptionMessage(error));
        enabledIntegrationNamesLoaded_ = true;
        emit enabledIntegrationNamesChanged();
        promise->finish();
      });
  return promise->future();
}

QFuture<void> HomePageController::refreshIntegrations() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const DateTime end = clock().now();
  const DateTime start = DateTime::fromMicrosecondsSinceEpoch(
      end.microsecondsSinceEpoch() - int64_t{2'419'200} * 1'000'000, false);
  refreshEnabledIntegrationNames().then(this, [this, promise, start, end] {
    if (!services_.account || !services_.idToken) return promise->finish();
    onStore<bool>(
        [services = services_, start, end] {
          if (!services.idToken()) return false;  // signed out
          const auto connected = services.connectedIntegrations ? services.connectedIntegrations()
                                                                : std::vector<std::string>{};
          for (const auto& name : connected)
            if (name == "garmin" || name == "polar" || name == "oura")
              services.integrations->syncIntegration(name, start, end);
          services.integrations->syncLocallyActiveIntegrations(start, end);
          return true;
        },
        [promise](bool) { promise->finish(); },
        [promise](std::exception_ptr error) {
          homeLog().warning("HomePageController.refreshIntegrations failed", exceptionMessage(error));
          promise->finish();
        });
  });
  return promise->future();
}

// --- JSON ----------------------------------------------------------------------------------------------

QFuture<void> HomePageController::addWidgetToDashboardFromJson(const Json& widgetJson,
                                                               const std::string& dashboardName) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const auto shown = selected_;
  auto chosen = std::make_shared<std::optional<KestrunWidgetSpecV2>>();
  onStore<bool>(
      [repository = repository_, uuids = uuids_, shown, chosen, widgetJson, dashboardName] {
        // An id that a stored or the shown dashboard already uses would replace or share that widget.
        Json payload = widgetJson;
        Json* widget = payload.is_object() && payload.contains("answer") ? &payload["answer"] : &payload;
        if (widget->is_object() && widget->contains("id") && (*widget)["id"].is_string()) {
          std::set<std::string> taken = storedWidgetIds(*repository);
          if (shown)
            for (const auto& w : shown->widgets) taken.insert(w.id());
          if (taken.count((*widget)["id"].get<std::string>())) (*widget)["id"] = uuids->v4();
        }
        AddWidgetToDashboardUseCase useCase(
            repository, [shown] { return shown; }, [chosen](const KestrunWidgetSpecV2& w) { *chosen = w; },
            [] { return true; });
        useCase.call(payload, dashboardName);
        return true;
      },
      [this, chosen, promise, dashboardName](bool) {
        if (*chosen) {
          if (selected_ && selected_->name == dashboardName) {
            addWidget(**chosen);
            saveThen({}, [promise](bool) { promise->finish(); });
            return;
          }
          // The dashboard was switched away meanwhile: the widget goes into its stored row instead.
          onStore<bool>(
              [repository = repository_, widget = (*chosen)->toMap(), dashboardName] {
                AddWidgetToDashboardUseCase(repository, {}, {}, {}).call(widget, dashboardName);
                return true;
              },
              [promise](bool) { promise->finish(); },
              [promise](std::exception_ptr error) {
                promise->setException(error);
                promise->finish();
              });
          return;
        }
        promise->finish();
      },
      [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
      });
  return promise->future();
}

}  // namespace kestrun
