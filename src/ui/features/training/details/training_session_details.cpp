#include "ui/features/training/details/icon_options.h"
#include "ui/features/training/details/training_session_details.h"

#include <QFrame>
#include <QFuture>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/common/uuid.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/providers/session_page_notifiers.h"
#include "core/features/training/providers/training_charts_sync_service.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/training/session_details/session_details_figures.h"
#include "core/features/training/session_details/session_tagging.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/ui_rules/color_utils.h"
#include "ui/features/training/details/metric_statistics_table.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/features/training/details/session_laps_table.h"
#include "ui/features/training/details/session_metadata_header.h"
#include "ui/features/training/details/session_tag_row.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/details/training_graph_full_screen_dialog.h"
#include "ui/navigation/tag_openers.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/data_display/labeled_data.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {
namespace {

constexpr int kBodyMaxWidth = 900;

QWidget* heading(const QString& text) {
  return new KestrunText(text, [] {
    auto s = appTheme().text.titleSmall.withWeight(400);
    s.letterSpacing = 0.5;
    return s;
  });
}

QWidget* divider(int boxHeight) {
  auto* box = new QWidget();
  box->setFixedHeight(boxHeight);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  auto* line = new QFrame();
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(argb(appTheme().scheme.outlineVariant).name(QColor::HexArgb)));
  l->addWidget(line, 0, Qt::AlignVCenter);
  return box;
}

void addDividerBlock(QVBoxLayout* col) {
  col->addSpacing(64);
  col->addWidget(divider(1));
  col->addSpacing(64);
}

QString capitalizedType(const std::string& type) {
  const QString t = QString::fromStdString(type);
  return t.isEmpty() ? t : t.left(1).toUpper() + t.mid(1).toLower();
}

}  // namespace

TrainingSessionDetails::TrainingSessionDetails(const TrainingSession& session, bool, QWidget* parent)
    : QWidget(parent), sessionKey_(session.id), scroll_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("trainingSessionDetails"));
  controller_ = TrainingSessionDetailsController::acquire(session);
  chartSync_ = std::make_unique<TrainingChartsSyncService>(session.startTime, session.endTime);
  notifiers_ = std::make_unique<SessionPageNotifiers>(
      sessionKey_, [this] { return MultiValueGraphData::availableVariables(controller_->session()); });
  // A secondary window has no window manager of its own; the trim view opens in it.
  KestrunWindowManagerController::ensureRegistered();
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  l->addWidget(scroll_);
  // The sample graph follows a replaced (trimmed) session before the body is laid out again.
  connect(controller_.get(), &TrainingSessionDetailsController::sessionChanged, this, [this] {
    if (graph_) graph_->setSession(controller_->session());
  });
  connect(controller_.get(), &TrainingSessionDetailsController::lapColorsChanged, this, [this] {
    if (graph_) graph_->setLapColors(controller_->lapColors());
  });
  connect(controller_.get(), &TrainingSessionDetailsController::sessionChanged, this, &TrainingSessionDetails::rebuild);
  connect(controller_.get(), &TrainingSessionDetailsController::templateToShowChanged, this,
          &TrainingSessionDetails::rebuild);
  connect(controller_.get(), &TrainingSessionDetailsController::athleteSettingsChanged, this,
          &TrainingSessionDetails::rebuild);
  if (auto notifier = ServiceContainer::instance().tryFind<AthleteSettingsNotifier>())
    connect(notifier.get(), &AthleteSettingsNotifier::changed, this, &TrainingSessionDetails::rebuild);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &TrainingSessionDetails::rebuild);
  phone_ = isAppMobileSize(this);
  rebuild();
  loadMatchedRoute();
}

TrainingSessionDetails::~TrainingSessionDetails() {
  delete graph_;  // before the notifiers it reads
  chartSync_->dispose();
  notifiers_.reset();
  TrainingSessionDetailsController::release(sessionKey_);
}

TrainingMultiValueGraph* TrainingSessionDetails::sampleGraph() const { return graph_.data(); }

TrainingChartsSyncService* TrainingSessionDetails::resolveSync() const {
  return controller_->session().id == sessionKey_ ? chartSync_.get() : nullptr;
}

std::string TrainingSessionDetails::syncChartId(const std::string& kind) const {
  return "training_" + kind + "_" + controller_->session().id;
}

QWidget* TrainingSessionDetails::sampleGraphBox() {
  if (!graph_) {
    TrainingMultiValueGraphInputs in(controller_->session());
    in.lapColors = controller_->lapColors();
    auto* owner = controller_.get();
    in.onCurrentTimeChanged = [owner](std::optional<DateTime> time) { owner->updateCurrentTime(time); };
    in.onTrim = [owner](const TrainingSession& s, const DateTime& start, const DateTime& end) {
      owner->handleTrim(s, start, end);
    };
    in.trimStart = controller_->trimStart();
    in.trimEnd = controller_->trimEnd();
    in.showFullScreenButton = true;
    in.onFullScreen = [this] { showGraphFullScreen(); };
    in.controller = owner;
    in.graphId = controller_->session().id;
    in.syncService = resolveSync();
    if (in.syncService) in.syncChartIdPrefix = syncChartId("training");
    graph_ = new TrainingMultiValueGraph(std::move(in), notifiers_->graphSettings(), notifiers_->selection());
  }
  auto* box = new QWidget();
  box->setFixedHeight(505);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(graph_);
  graph_->show();
  return box;
}

void TrainingSessionDetails::showGraphFullScreen() {
  auto* dialog = new TrainingGraphFullScreenDialog(controller_->session(), controller_->lapColors(), window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (phone_) dialog->setWindowTitle(QStringLiteral("Training Graph"));
  dialog->open();
}

void TrainingSessionDetails::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (isAppMobileSize(this) != phone_) {
    phone_ = !phone_;
    rebuild();
  }
}

bool TrainingSessionDetails::miles() const {
  if (auto notifier = ServiceContainer::instance().tryFind<AthleteSettingsNotifier>())
    return notifier->settings().speedUnit != SpeedUnit::meters;
  const auto& settings = controller_->athleteSettings();
  return settings && settings->speedUnit != SpeedUnit::meters;
}

void TrainingSessionDetails::loadMatchedRoute() {
  auto source = ServiceContainer::instance().tryFind<SessionRouteMatchSource>();
  if (!source) return;
  const int load = ++routeLoad_;
  runOffUiThread([source, id = sessionKey_] { return source->matchedRouteForSession(id); })
      .then(this, [this, load](QFuture<std::optional<MatchedRouteInfo>> done) {
        try {
          auto route = futureResult(done);
          if (load != routeLoad_) return;
          route_ = std::move(route);
          rebuild();
          emit routeLoaded();
        } catch (const std::exception& e) {
          LogManager::logger().error("Loading the matched route failed", std::string(e.what()));
        }
      });
}

QWidget* TrainingSessionDetails::buildRouteBadge() const {
  auto* badge = new QFrame();
  badge->setObjectName(QStringLiteral("routeBadge"));
  badge->setStyleSheet(QStringLiteral("#routeBadge { background: #1A10B981; border: 1px solid #4D10B981; border-radius: 6px; }"));
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(8, 4, 8, 4);
  row->addWidget(new GlyphLabel(glyph::flag, 14, QColor::fromRgba(0xFF10B981)));
  row->addWidget(new KestrunText(QStringLiteral("My Route: ") + QString::fromStdString(route_->routeName),
                                 [] { return appTheme().text.labelMedium.withColor(0xFF10B981); }));
  return badge;
}

QWidget* TrainingSessionDetails::buildSectionEfforts() const {
  auto* panel = new QFrame();
  panel->setObjectName(QStringLiteral("sectionEfforts"));
  panel->setStyleSheet(QStringLiteral("#sectionEfforts { background: %1; border-radius: 8px; }")
                           .arg(argb(appTheme().scheme.surfaceContainerLow).name(QColor::HexArgb)));
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(12, 10, 12, 10);
  col->addWidget(new KestrunText(QStringLiteral("SECTION EFFORTS"), [] {
    auto s = appTheme().text.labelSmall.withWeight(700);
    s.letterSpacing = 0.4;
    return s;
  }));
  const auto muted = [] {
    auto s = appTheme().text.bodySmall;
    return s.withColor((s.color & 0x00FFFFFF) | 0xBF000000);
  };
  for (size_t i = 0; i < route_->sections.size(); ++i) {
    const auto& section = route_->sections[i];
    const auto it = route_->efforts.find(section.id);
    if (it == route_->efforts.end()) continue;
    auto* row = new QHBoxLayout();
    row->addWidget(colorDot(QColor::fromRgba(sectionColor(i)), 10));
    row->addWidget(new KestrunText(QString::fromStdString(section.name), [] { return appTheme().text.bodySmall.withWeight(600); }), 1);
    row->addWidget(new KestrunText(QString::fromStdString(formatSectionDuration(it->second.durationSeconds)),
                                   [] { return appTheme().text.bodySmall; }));
    row->addWidget(new KestrunText(QString::fromStdString(formatSectionPace(it->second.paceSecondsPerKm)), muted));
    if (it->second.averageHeartRate)
      row->addWidget(new KestrunText(QString::number(*it->second.averageHeartRate) + QStringLiteral(" bpm"), muted));
    col->addLayout(row);
  }
  return panel;
}

QWidget* TrainingSessionDetails::buildActionRow() {
  auto* row = new QWidget();
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  auto trim = ServiceContainer::instance().tryFind<TrimViewOpener>();
  const auto openTrim = [this, trim] {
    QPointer<TrainingSessionDetails> self(this);
    const TrainingSession shown = controller_->session();
    trim->openTrimView(this, shown, [self, shown](const TrimSaveOutcome&) {
      if (self) self->controller_->setSession(shown);
    });
  };
  if (phone_) {
    l->addStretch(1);
    auto* more = new KestrunIconButton(
        glyph::more,
        [this, trim, openTrim] {
          std::vector<KestrunMenuItem> items{{.icon = glyph::tag, .label = QStringLiteral("Tags"), .onTap = [this] {
                                                QMetaObject::invokeMethod(this, &TrainingSessionDetails::showTagMenu,
                                                                          Qt::QueuedConnection);
                                              }}};
          if (trim) items.push_back({.icon = glyph::activity, .label = QStringLiteral("Trim session"), .onTap = openTrim});
          showKestrunContextMenu(this, items, true, KestrunMobileMenuPresentation::actionSheet,
                                 anchoredKestrunMenuPosition(actionAnchor_));
        },
        sessionPageIcon(QStringLiteral("More actions")));
    actionAnchor_ = more;
    l->addWidget(more);
    return row;
  }
  auto* tags = new KestrunIconButton(glyph::tag, [this] { showTagMenu(); }, sessionPageIcon(QStringLiteral("Tag options")));
  tags->setObjectName(QStringLiteral("tagOptions"));
  actionAnchor_ = tags;
  l->addWidget(tags);
  if (trim) l->addWidget(new KestrunIconButton(glyph::activity, openTrim, sessionPageIcon(QStringLiteral("Trim session"))));
  l->addStretch(1);
  return row;
}

void TrainingSessionDetails::showTagMenu() {
  auto repo = ServiceContainer::instance().tryFind<AbstractTagRepository>();
  if (!actionAnchor_ || !repo) return;
  runOffUiThread([repo] { return repo->getAbstractTags(); })
      .then(this, [this](QFuture<std::vector<AbstractTag>> done) {
        std::vector<AbstractTag> catalogue;
        try {
          catalogue = futureResult(done);
        } catch (const std::exception& e) {
          LogManager::logger().error("Reading the tag catalogue failed", std::string(e.what()));
          return;
        }
        if (!actionAnchor_) return;
        std::vector<KestrunMenuItem> items;
        // The tag dialogs, when they are registered: the assign-tag dialog for this session and the
        // similar-sessions flow with the session's current tags.
        const TagOpeners& openers = tagOpeners();
        const TrainingSession& shown = controller_->session();
        if (openers.showAssignTagDialog)
          items.push_back({.icon = glyph::tag, .label = QStringLiteral("Assign tags…"), .onTap = [this, id = shown.id, start = shown.startTime] {
                             if (auto open = tagOpeners().showAssignTagDialog) open(this, start, id, {});
                           }});
        const auto* tagRow = findChild<SessionTagRow*>();
        if (openers.showSimilarSessionsTaggingFlow && tagRow && !tagRow->tags().empty())
          items.push_back({.icon = glyph::copy, .label = QStringLiteral("Tag similar sessions"), .onTap = [this, id = shown.id, tags = tagRow->tags()] {
                             if (auto open = tagOpeners().showSimilarSessionsTaggingFlow) open(this, tags, id);
                           }});
        for (const auto& entry : catalogue) {
          const QString label = QString::fromStdString(entry.customName.value_or(entry.tagTypeCode));
          const QColor color = QColor::fromRgba(parseColor(entry.color).value_or(0xFF3B82F6));
          const std::string entryId = entry.id;
          items.push_back({.icon = glyph::circle, .label = label, .onTap = [this, entryId, label] {
                             auto assign = ServiceContainer::instance().tryFind<AssignTagToSessionUseCase>();
                             if (!assign) return;
                             const Tag tag = sessionTagFromCatalogue(controller_->session(), entryId, generateRandomUuid());
                             runOffUiThread([assign, tag] { return assign->call({tag}); })
                                 .then(this, [this, label](QFuture<TagResult> result) {
                                   const TagResult r = futureResult(result);
                                   if (r.isSuccess())
                                     showKestrunSuccessSnackbar(this, QStringLiteral("Tag '") + label + QStringLiteral("' assigned."));
                                   else
                                     showKestrunErrorSnackbar(this, QStringLiteral("Failed to assign tag: ") +
                                                                        QString::fromStdString(r.failure().message));
                                 });
                           },
                           .iconColor = color});
        }
        if (items.empty()) return;
        const QRectF anchor = kestrunMenuButtonRect(actionAnchor_);
        KestrunMenuPosition position;
        position.left = anchor.left();
        position.top = anchor.bottom();
        showMenu(this, std::move(items), position);
      });
}

QWidget* TrainingSessionDetails::buildSummary() const {
  const TrainingSession& s = controller_->session();
  auto* box = new QWidget();
  auto* flow = new FlowLayout(box, 0, 24, 12);
  // The integration's display name comes with the integration framework; until then its key.
  const auto figures = summaryFigures(s, miles(), DateFormatHelper::formatDate(this, s.startTime),
                                      QString::fromStdString(s.integration));
  for (const auto& f : figures) flow->addWidget(new CompactLabeledData(f.label, f.value, f.unit));
  return box;
}

void TrainingSessionDetails::rebuild() {
  const TrainingSession& s = controller_->session();
  auto* page = new QWidget();
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(phone_ ? 16 : 32, 32, phone_ ? 16 : 32, 0);
  auto* content = new QWidget();
  if (!phone_) content->setMaximumWidth(kBodyMaxWidth);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  outer->addStretch(0);
  outer->addWidget(content, 1);
  outer->addStretch(0);

  if (route_) {
    col->addWidget(buildRouteBadge(), 0, Qt::AlignLeft);
    col->addSpacing(8);
    if (!route_->efforts.empty()) {
      col->addWidget(buildSectionEfforts());
      col->addSpacing(8);
    }
  }
  col->addWidget(buildActionRow());
  col->addSpacing(12);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(16);
  titleRow->addWidget(new KestrunText(capitalizedType(s.type), [] { return appTheme().text.titleLarge.withWeight(700); }),
                      0, Qt::AlignTop);
  titleRow->addWidget(new SessionTagRow(s), 1);
  col->addLayout(titleRow);
  col->addSpacing(12);
  col->addWidget(buildSummary());
  col->addSpacing(32);
  col->addWidget(heading(QStringLiteral("STATISTICS")));
  col->addSpacing(16);
  col->addWidget(new MetricStatisticsTable(s, miles()));
  col->addSpacing(8);
  col->addWidget(new SessionMetadataHeader(s));
  col->addSpacing(16);
  col->addWidget(divider(s.hasPositionSamples() ? 48 : 32));
  if (const auto& tmpl = controller_->templateToShow()) {
    col->addWidget(heading(QStringLiteral("PLANNED SESSION: ") + QString::fromStdString(tmpl->title).toUpper()));
    addDividerBlock(col);
  }
  if (s.hasAnySamples()) {
    col->addWidget(heading(QStringLiteral("TRAINING DATA")));
    col->addSpacing(16);
    col->addWidget(sampleGraphBox());
    addDividerBlock(col);
  }
  if (!allLaps(s).empty()) {
    col->addWidget(heading(QStringLiteral("LAPS")));
    col->addSpacing(16);
    col->addWidget(new SessionLapsTable(s));
    col->addSpacing(64);
  }
  col->addStretch(1);

  // The old body goes after this turn: a view inside it may be the one that asked for the rebuild.
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  body_ = page;
  scroll_->setWidget(page);
  emit rebuilt();
}

}  // namespace kestrun
