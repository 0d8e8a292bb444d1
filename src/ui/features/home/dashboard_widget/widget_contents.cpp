#include "ui/features/home/dashboard_widget/widget_contents.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/athlete/athlete_settings.h"
#include "core/common/data_points.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/training/sessions/training_session_deletion.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/widget_spec/calendar_presentations.h"
#include "ui/common_components/graph/graph_with_data_query.h"
#include "ui/common_components/graph/graph_with_data_query_controller.h"
#include "ui/common_components/graph/simple_graph/simple_graph_with_query.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"
#include "ui/features/home/dashboard_widget/widget_state_notifiers.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/training/components/cards/training_session_cards.h"
#include "ui/features/training/components/map/multi_session_map_with_query.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/query_value_widget.h"
#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/kestrun_navigator.h"
#include "ui/shared/markdown/kestrun_markdown_body.h"

namespace kestrun {

namespace {

QVBoxLayout* plainColumn(QWidget* w) {
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  return col;
}

QWidget* centredText(const QString& text) {
  KestrunTextOptions o;
  o.maxLines = 0;
  o.alignment = Qt::AlignCenter;
  auto* label = new KestrunText(text, [] { return appTheme().text.bodyMedium; }, o);
  label->setObjectName(QStringLiteral("widgetContentMessage"));
  return label;
}

QWidget* centredSpinner() {
  auto* box = new QWidget;
  auto* col = plainColumn(box);
  col->addStretch(1);
  col->addWidget(new KestrunSpinner(KestrunSpinnerSize::medium), 0, Qt::AlignCenter);
  col->addStretch(1);
  return box;
}

// An empty box of zero size.
QWidget* emptyBox() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("widgetContentEmpty"));
  w->setFixedSize(0, 0);
  return w;
}

void replaceBody(QWidget* owner, QWidget*& body, QWidget* next) {
  if (body) {
    body->hide();
    body->deleteLater();
  }
  body = next;
  owner->layout()->addWidget(next);
}

bool useImperialUnits() {
  if (auto athlete = ServiceContainer::instance().tryFind<AthleteSettingsNotifier>())
    return athlete->settings().speedUnit == SpeedUnit::miles;
  return false;
}

}  // namespace

QString widgetContentText(const KestrunWidgetSpecV2& spec) {
  return spec.content() ? QString::fromStdString(spec.content()->text) : QStringLiteral("-");
}

// --- Chart --------------------------------------------------------------------------------------------------

GraphWidgetContent::GraphWidgetContent(const KestrunWidgetSpecV2& spec, DashboardHost* host,
                                       std::optional<std::string> controllerTag, const HomeDashboardActions* actions,
                                       QWidget* parent)
    : QWidget(parent), spec_(spec), host_(host) {
  setObjectName(QStringLiteral("graphWidgetContent"));
  const std::string tag = controllerTag.value_or(spec.id());
  getOrCreateWidgetController<GraphWithDataQueryController>(
      tag, std::function<std::shared_ptr<GraphWithDataQueryController>()>(
               [spec] { return std::make_shared<GraphWithDataQueryController>(spec); }));
  notifier_ = new DashboardGraphWidgetStateNotifier(spec, tag, this);

  const std::string id = spec.id();
  // Every mode change of the chart reaches the home page at once.
  connect(&inspect_, &ChartInspectController::changed, this, [this, id] {
    if (host_) host_->setChartInspectActiveFor(id, inspect_.isActive());
  });

  GraphWithDataQueryInputs in;
  in.widgetId = id;
  if (!spec.layout().hideHeader) in.title = QString::fromStdString(spec.title());
  in.onTouchDown = [] {};
  in.onTouchUp = [] {};
  in.onHoverControllerCreated = [host = host_, id](ChartHoverController& controller) {
    if (host) host->addChartHoverController(id, &controller);
  };
  in.onHover = [host = host_, id](double x, double y) {
    if (host) host->handleChartHover(id, x, y);
  };
  in.inspectController = &inspect_;
  in.mobileInspect = false;
  if (!controllerTag && actions && actions->onEditWidget)
    in.onEditWidget = [edit = actions->onEditWidget, spec] { edit(spec); };
  graph_ = new GraphWithDataQuery(std::move(in), notifier_);
  plainColumn(this)->addWidget(graph_);
}

GraphWidgetContent::~GraphWidgetContent() {
  disconnect(&inspect_, nullptr, this, nullptr);
  // A chart that leaves while inspecting must not keep the page's inspect flag on; reported a frame later,
  // unless the home page controller has closed meanwhile.
  QPointer<DashboardHost> host = host_;
  const std::string id = spec_.id();
  if (host)
    QTimer::singleShot(0, host.data(), [host, id] {
      if (host && !host->isClosed()) host->setChartInspectActiveFor(id, false);
    });
}

void GraphWidgetContent::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (host_) host_->setChartActive(spec_.id(), true);
}

void GraphWidgetContent::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (host_) host_->setChartActive(spec_.id(), false);
}

// --- Table --------------------------------------------------------------------------------------------------

std::optional<std::pair<std::string, std::string>> tableColumnChart(const std::string& column) {
  if (column == "tags" || column == "position_samples") return std::nullopt;
  const std::string key = column.find('.') != std::string::npos ? column : "training." + column;
  const auto dot = column.rfind('.');
  return std::pair(key, dot == std::string::npos ? column : column.substr(dot + 1));
}

RemoveTrainingSession storeTrainingSessionRemover() {
  return [](const std::string& id) {
    auto database = ServiceContainer::instance().find<KestrunDatabase>();
    deleteTrainingSession(*database)(id);
  };
}

void removeTrainingSessionFromTable(QWidget* context, const Json& row, RemoveTrainingSession remove,
                                    std::function<void()> refresh) {
  const auto id = getIdFromDataPoint(row);
  if (!id) return;
  QPointer<QWidget> guard(context);
  KestrunDialog::confirmDestructive(context, QStringLiteral("Are you sure you want to remove this training session? This action cannot be undone."),
                                    QStringLiteral("Remove session"), QStringLiteral("Cancel"), QStringLiteral("Remove"))
      .then(context, [guard, id = *id, remove = std::move(remove), refresh = std::move(refresh)](std::optional<bool> ok) {
        if (!ok.value_or(false)) return;
        QtConcurrent::run([remove, id]() -> std::optional<std::string> {
          try {
            remove(id);
            return std::nullopt;
          } catch (const std::exception& e) {
            return std::string(e.what());
          } catch (...) {
            return std::string("unknown error");
          }
        }).then(guard ? static_cast<QObject*>(guard.data()) : QCoreApplication::instance(), [guard, refresh](std::optional<std::string> error) {
          if (error) {
            getLogger().error("Removing training session failed", *error);
            if (guard) showKestrunErrorSnackbar(guard, QStringLiteral("Could not remove session: ") + QString::fromStdString(*error));
            return;
          }
          if (refresh) refresh();
        });
      });
}

ListWidgetContent::ListWidgetContent(const KestrunWidgetSpecV2& spec, bool isFullScreen, WidgetContentCallbacks callbacks,
                                     DashboardHost* host, QWidget* parent)
    : QWidget(parent), spec_(spec), callbacks_(std::move(callbacks)), host_(host), fullScreen_(isFullScreen) {
  setObjectName(QStringLiteral("listWidgetContent"));
  plainColumn(this);
  const DomainType domain = listWidgetDomainTypeFromSpec(spec);
  getOrCreateWidgetController<DataTableWithDataQueryController>(
      spec.id(), std::function<std::shared_ptr<DataTableWithDataQueryController>()>(
                     [domain, spec] { return makeDataTableController(domain, spec); }));
  notifier_ = new ListWidgetStateNotifier(spec, this);
  connect(notifier_, &ListWidgetStateNotifier::changed, this, &ListWidgetContent::rebuild);
  rebuild();
}

ListWidgetContent::~ListWidgetContent() = default;

QString ListWidgetContent::emptyText() const {
  return listWidgetDomainTypeFromSpec(spec_) == DomainType::sleep ? kNoSleepRecordsText : kNoTrainingSessionsText;
}

void ListWidgetContent::rebuild() {
  const auto& n = *notifier_;
  QWidget* next = nullptr;
  if (n.isLoading()) {
    next = centredSpinner();
  } else if (n.rows().empty()) {
    next = centredText(emptyText());
  } else if (const auto& view = dashboardWidgetNeighbours().tableView) {
    const DomainType domain = listWidgetDomainTypeFromSpec(spec_);
    TableViewInputs in;
    in.rows = n.rows();
    in.dateFormat = "dd.MM.yyyy";
    in.columns = n.columns();
    if (n.showTags() && std::find(in.columns.begin(), in.columns.end(), "tags") == in.columns.end())
      in.columns.push_back("tags");
    for (const auto& tag : n.tags()) {
      const std::string name = tag.customName && !tag.customName->empty() ? *tag.customName : tag.tagTypeCode;
      in.tags.push_back({name, tag.color, tag.sessionId.value_or("")});
    }
    in.domain = domain;
    in.onRowTap = [spec = spec_, open = callbacks_.openSubDataPointInDetail](const Json& row) {
      if (open) open(spec, row);
    };
    QPointer<ListWidgetStateNotifier> notifier = notifier_;
    in.onRefresh = [notifier](const Json&) {
      if (notifier) notifier->refresh();
    };
    if (domain == DomainType::training) {
      QPointer<QWidget> self = this;
      in.onDelete = [self, notifier](const Json& row) {
        if (!self) return;
        removeTrainingSessionFromTable(self, row, storeTrainingSessionRemover(), [notifier] {
          if (notifier) notifier->refresh();
        });
      };
      in.onColumnChart = [notifier](const std::string& column) {
        const auto chart = tableColumnChart(column);
        if (!chart || !notifier) return;
        SimpleGraphQueryInputs g;
        g.metric = chart->first;
        g.dateRange = notifier->dateRange();
        g.title = QString::fromStdString(chart->second);
        if (!notifier->filters().empty()) g.filters = notifier->filters();
        KestrunNavigator::to(new SimpleGraphWithQuery(g), "Graph: " + QString::fromStdString(chart->second));
      };
    }
    in.parentScroll = fullScreen_ || !host_ ? nullptr : &host_->gridScrollController();
    next = view(in);
  }
  replaceBody(this, body_, next ? next : emptyBox());
}

// --- Calendars ----------------------------------------------------------------------------------------------

CalendarWidgetContent::CalendarWidgetContent(const KestrunWidgetSpecV2& spec, bool isFullScreen, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("calendarWidgetContent"));
  auto* col = plainColumn(this);
  const auto& neighbours = dashboardWidgetNeighbours();
  QWidget* view = nullptr;
  if (spec.view() == WidgetView::basicCalendar) {
    auto controller = getOrCreateWidgetController<BasicCalendarQueryController>(
        spec.id(), std::function<std::shared_ptr<BasicCalendarQueryController>()>([spec] { return makeBasicCalendarController(spec); }));
    if (neighbours.basicCalendarView) view = neighbours.basicCalendarView(*controller, spec);
  } else if (spec.view() == WidgetView::progressCalendar) {
    auto controller = getOrCreateWidgetController<ProgressCalendarWithQueryController>(
        spec.id(), std::function<std::shared_ptr<ProgressCalendarWithQueryController>()>(
                       [spec] { return makeProgressCalendarController(spec); }));
    std::weak_ptr<ProgressCalendarWithQueryController> weak = controller;
    // An equal range does not load again.
    auto onRange = [weak](const DateTimeRange& range) {
      auto c = weak.lock();
      if (!c || c->dateRange() == range) return;
      c->setDateRange(range);
      c->fetchData();
    };
    if (neighbours.progressCalendarView) view = neighbours.progressCalendarView(*controller, spec, isFullScreen, onRange);
  }
  col->addWidget(view ? view : emptyBox());
}

// --- Progress bar -------------------------------------------------------------------------------------------

ProgressBarWidgetContent::ProgressBarWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("progressBarWidgetContent"));
  plainColumn(this);
  getOrCreateWidgetController<ProgressBarController>(
      spec.id(), std::function<std::shared_ptr<ProgressBarController>()>([spec] { return makeProgressBarController(spec); }));
  notifier_ = new ProgressBarWidgetStateNotifier(spec, this);
  connect(notifier_, &ProgressBarWidgetStateNotifier::changed, this, &ProgressBarWidgetContent::rebuild);
  rebuild();
}

ProgressBarWidgetContent::~ProgressBarWidgetContent() = default;

void ProgressBarWidgetContent::setSpec(const KestrunWidgetSpecV2& spec) { notifier_->updateWidget(spec); }

QString ProgressBarWidgetContent::shownText() const {
  if (auto* t = qobject_cast<KestrunText*>(body_)) return t->text();
  if (auto* e = qobject_cast<KestrunErrorState*>(body_)) return e->message();
  return {};
}

void ProgressBarWidgetContent::rebuild() {
  const auto& n = *notifier_;
  QWidget* next;
  if (n.isLoading()) {
    next = centredSpinner();
  } else if (n.hasError()) {
    next = new KestrunErrorText(QString::fromStdString(n.errorMessage()));
  } else if (const auto data = n.progressBarData(); !data) {
    next = centredText(kNoProgressDataText);
  } else {
    const auto* p = n.spec().presentationAs<ProgressBarPresentation>();
    const auto& view = dashboardWidgetNeighbours().progressBarView;
    next = view ? view(*data, p ? p->limitType : std::nullopt, p && p->circular) : nullptr;
    if (!next) next = emptyBox();
  }
  replaceBody(this, body_, next);
}

// --- Stat card ----------------------------------------------------------------------------------------------

QueryValueWithQuery::QueryValueWithQuery(const KestrunWidgetSpecV2& spec, QueryValueWidgetStateNotifier* notifier,
                                         QWidget* parent)
    : QWidget(parent), spec_(spec), notifier_(notifier) {
  display_ = new QueryValueWidget({std::nullopt, {}, QString::fromStdString(spec.title()), std::nullopt, useImperialUnits()});
  display_->setObjectName(QString::fromStdString("queryValue_" + spec.id()));
  plainColumn(this)->addWidget(display_);
  if (notifier_) {
    connect(notifier_, &QueryValueWidgetStateNotifier::changed, this, &QueryValueWithQuery::refresh);
  } else if (ServiceContainer::instance().isRegistered<AbstractKestrunWidgetController>(spec.id())) {
    controller_ = getOrCreateWidgetController<TextQueryWidgetController>(
        spec.id(), std::function<std::shared_ptr<TextQueryWidgetController>()>([spec] { return makeTextQueryWidgetController(spec); }));
    connect(controller_.get(), &TextQueryWidgetController::valuesChanged, this, &QueryValueWithQuery::refresh);
  }
  refresh();
}

void QueryValueWithQuery::refresh() {
  QueryValueWidget::Values v;
  v.title = QString::fromStdString(spec_.title());
  v.useImperialUnits = useImperialUnits();
  std::optional<TextQueryVariableResult> result;
  if (notifier_) {
    result = notifier_->result();
    v.metric = QString::fromStdString(notifier_->metric().metric);
  } else if (controller_) {
    result = controller_->result();
    v.metric = QString::fromStdString(controller_->metric().metric);
  }
  if (result) {
    v.value = result->resultValue;
    v.valueCount = result->itemCountForResult;
  }
  display_->setValues(v);
}

QueryValueWidgetContent::QueryValueWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent) : QWidget(parent) {
  getOrCreateWidgetController<TextQueryWidgetController>(
      spec.id(), std::function<std::shared_ptr<TextQueryWidgetController>()>([spec] { return makeTextQueryWidgetController(spec); }));
  notifier_ = new QueryValueWidgetStateNotifier(spec, this);
  card_ = new QueryValueWithQuery(spec, notifier_);
  plainColumn(this)->addWidget(card_);
}

// --- Clock graph, template ----------------------------------------------------------------------------------

ClockGraphWidgetContent::ClockGraphWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent) : QWidget(parent) {
  getOrCreateWidgetController<ClockGraphWithQueryController>(
      spec.id(), std::function<std::shared_ptr<ClockGraphWithQueryController>()>([spec] { return makeClockGraphController(spec); }));
  const auto& view = dashboardWidgetNeighbours().clockGraphView;
  QWidget* shown = view ? view(spec) : nullptr;
  plainColumn(this)->addWidget(shown ? shown : emptyBox());
}

TrainingSessionTemplateWidgetContent::TrainingSessionTemplateWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent)
    : QWidget(parent) {
  getOrCreateWidgetController<TrainingSessionTemplateWithQueryController>(
      spec.id(), std::function<std::shared_ptr<TrainingSessionTemplateWithQueryController>()>([spec] { return makeTemplateController(spec); }));
  const auto& view = dashboardWidgetNeighbours().templateView;
  QWidget* shown = view ? view(spec) : nullptr;
  plainColumn(this)->addWidget(shown ? shown : emptyBox());
}

// --- Recent records -----------------------------------------------------------------------------------------

RecentWidgetContent::RecentWidgetContent(const KestrunWidgetSpecV2& spec, DashboardHost* host, QWidget* parent)
    : QWidget(parent), spec_(spec) {
  plainColumn(this);
  if (host) connect(host, &DashboardHost::widgetDataReloadCountChanged, this, &RecentWidgetContent::rebuild);
  rebuild(host ? host->widgetDataReloadCount() : 0);
}

void RecentWidgetContent::rebuild(int count) {
  QWidget* next = nullptr;
  if (spec_.view() == WidgetView::recentTraining) {
    key_ = "recent_training_" + std::to_string(count);
    next = new TrainingCardWithFuture;
  } else if (spec_.view() == WidgetView::recentSleep) {
    key_ = "recent_sleep_" + std::to_string(count);
    if (const auto& card = dashboardWidgetNeighbours().sleepCardWithFuture) next = card();
  }
  if (!next) next = emptyBox();
  next->setObjectName(QString::fromStdString(key_));
  replaceBody(this, card_, next);
}

// --- Text ---------------------------------------------------------------------------------------------------

MarkdownWidgetContent::MarkdownWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent) : QWidget(parent) {
  plainColumn(this)->addWidget(new MarkdownWidgetDisplay(widgetContentText(spec)));
}

NoteWidgetContent::NoteWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent) : QWidget(parent) {
  plainColumn(this)->addWidget(new NoteWidget(widgetContentText(spec)));
}

// --- Session map --------------------------------------------------------------------------------------------

SessionMapWidgetContent::SessionMapWidgetContent(const KestrunWidgetSpecV2& spec, WidgetContentCallbacks callbacks,
                                                 std::optional<std::string> controllerTag, QWidget* parent)
    : QWidget(parent) {
  const std::string tag = controllerTag.value_or(spec.id());
  getOrCreateWidgetController<MultiSessionMapWithQueryController>(
      tag, std::function<std::shared_ptr<MultiSessionMapWithQueryController>()>(
               [spec] { return std::make_shared<MultiSessionMapWithQueryController>(spec); }));
  auto openSession = [spec, openDetail = callbacks.openSubDataPointInDetail](const Json& dataPoint) {
    if (openDetail) openDetail(spec, dataPoint);
  };
  plainColumn(this)->addWidget(new MultiSessionMapWithQuery(tag, openSession, buildDashboardMultiSessionMap));
}

}  // namespace kestrun
