#pragma once
// The one owner of the dashboard on screen: loads the stored dashboards (repairing duplicate names),
// selects, switches, saves and edits them, and adds, changes, copies, removes and places their widgets.
// The views, the top bar, the palette and the tiles reach dashboards only through it.
//
// Store work runs through a `HomeStoreRunner` (the worker pool by default) and continues on the UI thread;
// three guards stand in for locks: an overlapping load is dropped, only the newest switch takes effect,
// and a save overtaken by any change of the widget list (a change counter) or of the markers clears nothing.
#include <QFuture>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/features/home/usecases/find_best_position_for_widget.h"
#include "core/features/home/utils/widget_position_calculator.h"
#include "core/kernel/json.h"
#include "core/kernel/date_time.h"
#include "core/kernel/service_container.h"
#include "ui/features/home/dashboard_host.h"

namespace kestrun {

class AbstractDashboardRepository;
class AccountState;
class AddWidgetToDashboardUseCase;
class ChartHoverBus;
class DeleteDashboardUseCase;
class RestartableTimer;
class SaveDashboardUseCase;
class SyncDashboardsUseCase;
class UpdateDashboardUseCase;
class UuidGenerator;
class AbstractKestrunWidgetController;
struct KestrunUserInfo;

// Runs store work away from the UI thread and its continuation back on it.
class HomeStoreRunner {
 public:
  virtual ~HomeStoreRunner() = default;
  virtual void run(std::function<void()> work, std::function<void()> done) = 0;
};

// What the integrations refresh needs of the integration framework. The stand-in answers no active
// integration and syncs nothing.
class HomeIntegrations {
 public:
  virtual ~HomeIntegrations() = default;
  // The available integrations that are active, sorted; may throw.
  virtual std::vector<std::string> activeIntegrationNames() { return {}; }
  // One run of the sync function for "garmin", "polar" or "oura" over [start, end].
  virtual void syncIntegration(const std::string& /*name*/, DateTime /*start*/, DateTime /*end*/) {}
  // Apple Health, then Intervals, each when active.
  virtual void syncLocallyActiveIntegrations(DateTime /*start*/, DateTime /*end*/) {}
};

// The add-dashboard form and the widget editor, registered by the pages that own them.
class AddDashboardDialogPresenter {
 public:
  virtual ~AddDashboardDialogPresenter() = default;
  using Create = std::function<void(const std::string& name, const std::vector<KestrunWidgetSpecV2>& widgets,
                                    DashboardLayoutType layout)>;
  virtual void open(QWidget* context, bool phoneSized, Create create) = 0;
};
class AddWidgetDialogPresenter {
 public:
  virtual ~AddWidgetDialogPresenter() = default;
  // `save` places and adds the new widget; the presenter closes its dialog afterwards.
  virtual void open(QWidget* context, bool phoneSized, std::optional<int> laneIndex, std::optional<int> sectionIndex,
                    std::function<void(const KestrunWidgetSpecV2&)> save) = 0;
};

// Everything the controller looks up or asks the platform for; tests fill it with fakes.
struct HomePageControllerServices {
  ServiceContainer* container = nullptr;  // the app's by default
  std::shared_ptr<HomeStoreRunner> store;  // the worker pool by default
  std::shared_ptr<HomeIntegrations> integrations;  // the stand-in by default
  // The signed-in account; null in tests that pass no account state.
  std::shared_ptr<AccountState> account;
  std::function<std::optional<std::string>()> idToken;
  std::function<std::vector<std::string>()> connectedIntegrations;
  // Width of the app's current window in logical pixels; none without a window.
  std::function<std::optional<double>()> windowWidth;
  std::function<void(const std::string&)> showErrorSnackbar;
  std::function<std::unique_ptr<RestartableTimer>()> makeTimer;
  // Runs the callable on the next turn of the event loop (a "frame").
  std::function<void(std::function<void()>)> nextTurn;
  std::function<bool()> reducedMotion;
};

class HomePageController : public DashboardHost, public Lifecycle {
  Q_OBJECT
 public:
  explicit HomePageController(HomePageControllerServices services = {}, QObject* parent = nullptr);
  ~HomePageController() override;

  void onInit() override;
  void onClose() override;
  // Completes when the start sequence (first load, names refresh) has run.
  QFuture<void> initialized() const;

  // --- Dashboards ---------------------------------------------------------------------------------------
  std::vector<std::string> dashboardNames() const { return dashboardNames_; }
  QFuture<void> loadDashboards(bool preserveEditMode = false);
  QFuture<void> switchToDashboard(const std::string& name, bool preserveEditMode = false);
  QFuture<void> saveDashboard();
  QFuture<bool> saveDashboardChecked(std::function<bool()> isStillValid = {});
  QFuture<void> addDashboard(const std::string& name, std::vector<KestrunWidgetSpecV2> widgets = {},
                             DashboardLayoutType layout = DashboardLayoutType::grid);
  // One after another, in the given order; widget ids already in use get fresh ones.
  QFuture<void> addDashboards(std::vector<std::pair<std::string, std::vector<KestrunWidgetSpecV2>>> dashboards);
  QFuture<void> renameDashboard(const std::string& oldName, const std::string& newName);
  QFuture<void> removeDashboard(const std::string& name);
  void openAddDashboardDialog(QWidget* context);
  bool isCurrentDashboardPublic() const;
  double mobileBottomInset() const { return 0; }

  // --- DashboardHost ------------------------------------------------------------------------------------
  bool isEditingDashboard() const override { return editing_; }
  void setEditingDashboard(bool editing) override;
  bool isLoadingDashboards() const override { return loading_; }
  std::optional<Dashboard> selectedDashboard() const override { return selected_; }
  bool hasUnsavedChanges() const override { return unsaved_; }
  std::set<int> emptyLaneIndices() const override { return emptyLanes_; }
  std::map<int, std::set<int>> emptySectionIndices() const override { return emptySections_; }
  int widgetDataReloadCount() const override { return reloadCount_; }
  bool isChartInspectActive() const override { return inspectActive_; }
  bool isClosed() const override { return closed_; }
  std::vector<KestrunWidgetSpecV2> currentDashboardWidgets() const override;
  std::string selectedDashboardName() const override;
  std::vector<KestrunWidgetSpecV2> getMobileListOrderedWidgets() const override;
  ScrollController& gridScrollController() override { return *scroll_; }
  OverlayManager& overlayManager() override { return *overlays_; }

  void updateWidget(const KestrunWidgetSpecV2& specification, const std::string& columnId) override;
  QFuture<void> modifyWidget(const KestrunWidgetSpecV2& specification) override;
  QFuture<void> removeWidget(const KestrunWidgetSpecV2& specification) override;
  void copyWidget(const KestrunWidgetSpecV2& specification) override;
  QFuture<void> addAiGeneratedWidgetToLayout(const KestrunWidgetSpecV2& specification, int laneIndex,
                                             int sectionIndex) override;
  int findNextZValueForSection(int laneIndex, int sectionIndex) const override;
  QFuture<void> reloadWidgetData(const KestrunWidgetSpecV2& specification) override;
  void showExportWidgetDialog(const KestrunWidgetSpecV2& specification) override;
  void reorderMobileListWidgets(int oldIndex, int newIndex) override;
  QFuture<void> toggleDashboardEditing() override;
  void openAddWidgetDialog(QWidget* context, std::optional<int> laneIndex = {}, std::optional<int> sectionIndex = {},
                           bool addAtTop = false) override;
  void addEmptyLane(std::optional<int> atIndex = {}) override;
  void removeEmptyLane(int laneIndex) override;
  void addEmptySection(int laneIndex) override;
  void removeEmptySection(int laneIndex, int sectionIndex) override;
  void showCopyWithAdditionsOverlay(QWidget* context, QWidget* chatInterface, int laneIndex, int sectionIndex,
                                    const KestrunWidgetSpecV2& sourceWidget,
                                    std::optional<MenuPosition> position = {}) override;
  void hideCopyWithAdditionsOverlay() override;
  void handleChartHover(const std::string& widgetId, double x, double y) override;
  void addChartHoverController(const std::string& widgetId, ChartHoverController* controller) override;
  void setChartInspectActiveFor(const std::string& widgetId, bool active) override;
  void setChartActive(const std::string& widgetId, bool active) override;

  // --- Widgets ------------------------------------------------------------------------------------------
  // The widget as added (with its list position on a phone); an id already shown updates that widget.
  KestrunWidgetSpecV2 addWidget(const KestrunWidgetSpecV2& widget);
  KestrunWidgetSpecV2 addAiGeneratedWidget(const KestrunWidgetSpecV2& widget);
  QFuture<void> addWidgetToLayout(const KestrunWidgetSpecV2& widget, int laneIndex, int sectionIndex);
  int getNextZValueForLane(int laneIndex, int sectionIndex) const { return findNextZValueForSection(laneIndex, sectionIndex); }
  void shiftWidgetsInSection(int laneIndex, int sectionIndex);
  WidgetGridPosition findBestPositionForNewWidget(const KestrunWidgetSpecV2& widget, int columns) const;
  // 12 without a window, 2 on a phone-sized one, else width / 110 but at least 8.
  int getCurrentGridColumnCount(std::optional<double> windowWidth = {}) const;
  QFuture<void> reloadWidgetQueries(bool bypassCache = false);
  // Where the add-widget dialog's new widget goes (grid: best free cell; lanes: the given or first place).
  KestrunWidgetSpecV2 placeNewWidget(const KestrunWidgetSpecV2& widget, std::optional<int> laneIndex,
                                     std::optional<int> sectionIndex, bool addAtTop,
                                     std::optional<double> windowWidth = {});

  // --- Integrations, overlays, JSON -----------------------------------------------------------------------
  std::vector<std::string> enabledIntegrationNames() const { return enabledIntegrationNames_; }
  bool enabledIntegrationNamesLoaded() const { return enabledIntegrationNamesLoaded_; }
  std::set<std::string> inspectActiveChartIds() const { return inspectIds_; }
  QFuture<void> refreshEnabledIntegrationNames();
  QFuture<void> refreshIntegrations();
  void showAiWidgetCreatorOverlay(QWidget* context, QWidget* chatView);
  void hideAiWidgetCreatorOverlay();
  void requestAiChatAttachment(const KestrunWidgetSpecV2& widget);
  void clearAiChatAttachment();
  // Failures reach the future's consumer unchanged. A widget whose id is already in use gets a new one.
  QFuture<void> addWidgetToDashboardFromJson(const Json& widgetJson, const std::string& dashboardName);
  // Completes when the scroll ended or was skipped; started without awaiting by its callers.
  QFuture<void> scrollToWidget(const KestrunWidgetSpecV2& widget, bool phoneSized);

 signals:
  void dashboardNamesChanged();
  void enabledIntegrationNamesChanged();

 private:
  template <class T>
  void onStore(std::function<T()> work, std::function<void(T)> done, std::function<void(std::exception_ptr)> failed);
  void loadDashboardsThen(bool preserveEditMode, std::function<void()> done);
  void createDefaultDashboard(bool persist, std::function<void()> done);
  void switchThen(const std::string& name, bool preserveEditMode, std::function<void()> done);
  void saveThen(std::function<bool()> isStillValid, std::function<void(bool)> done);
  void saveOrMarkThen(std::function<void()> done);
  void addDashboardThen(const std::string& name, std::vector<KestrunWidgetSpecV2> widgets, DashboardLayoutType layout,
                        std::function<void()> done);
  void refreshWidgetDataThen(const KestrunWidgetSpecV2& widget, bool bypassCache, std::function<void()> done);
  void showDashboardError(const std::string& message);

  void setSelected(std::optional<Dashboard> dashboard);
  void applyWidgets(std::vector<KestrunWidgetSpecV2> widgets);
  void setUnsaved(bool unsaved);
  void setLoading(bool loading);
  void setNames(std::vector<std::string> names);
  void clearMarkers();
  bool usesMobileGridListLayout() const;
  bool phoneSized() const;
  int nextMobileListOrderIndex() const;
  KestrunWidgetSpecV2 normalizeForMobileList(const KestrunWidgetSpecV2& widget, int index) const;
  std::vector<KestrunWidgetSpecV2> insertIntoSection(std::vector<KestrunWidgetSpecV2> widgets,
                                                     KestrunWidgetSpecV2& widget, int lane, int section) const;
  // Lanes: into that lane and section at the widget's z; grid: the best free cell. Appended and scrolled to.
  KestrunWidgetSpecV2 placeInLayout(KestrunWidgetSpecV2 widget, int lane, int section, const std::string& what);
  void startScroll(const KestrunWidgetSpecV2& widget);
  std::shared_ptr<AbstractKestrunWidgetController> widgetController(const std::string& id) const;
  std::shared_ptr<ChartHoverBus> hoverBus() const;
  void onAccountChanged();
  void after(std::chrono::milliseconds delay, std::function<void()> run);

  HomePageControllerServices services_;
  std::shared_ptr<AbstractDashboardRepository> repository_;
  std::shared_ptr<SyncDashboardsUseCase> syncUseCase_;
  std::shared_ptr<SaveDashboardUseCase> saveUseCase_;
  std::shared_ptr<UpdateDashboardUseCase> updateUseCase_;
  std::shared_ptr<DeleteDashboardUseCase> deleteUseCase_;
  std::shared_ptr<AddWidgetToDashboardUseCase> addWidgetUseCase_;
  std::shared_ptr<UuidGenerator> uuids_;

  std::vector<std::string> dashboardNames_;
  std::optional<Dashboard> selected_;
  uint64_t listChanges_ = 0;  // bumped by every replacement of the selected dashboard
  bool editing_ = false;
  bool loading_ = true;
  bool unsaved_ = false;
  std::set<int> emptyLanes_;
  std::map<int, std::set<int>> emptySections_;
  int reloadCount_ = 0;
  std::vector<std::string> enabledIntegrationNames_;
  bool enabledIntegrationNamesLoaded_ = false;
  bool inspectActive_ = false;
  std::set<std::string> inspectIds_;
  bool loadInProgress_ = false;
  int generation_ = 0;
  bool closed_ = false;
  std::unique_ptr<ScrollController> scroll_;
  std::unique_ptr<OverlayManager> overlays_;
  WidgetPositionCalculator positions_;
  std::unique_ptr<RestartableTimer> authReloadTimer_;
  std::vector<std::unique_ptr<RestartableTimer>> timers_;
  std::optional<std::string> lastUserId_;
  bool hadUser_ = false;
  int accountListener_ = -1;
  QFuture<void> initialized_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrun
