#include "ui/features/training/components/map/multi_session_map.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/features/training/components/map/session_route_adapter.h"
#include "core/kernel/service_container.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "ui/features/training/components/map/map_session_context_menu.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/session_map_widget.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

QLabel* textLine(const QString& text, const TextStyle& style) {
  auto* label = new QLabel(text);
  label->setFont(style.font());
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(argb(style.color).name(QColor::HexArgb)));
  return label;
}

// A rounded pill in the tag colour at 0.8 with a 1-pixel border; black text on light colours.
class TagPill : public QLabel {
 public:
  TagPill(const QString& name, QColor color) : QLabel(name) {
    const double luminance = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    setContentsMargins(8, 2, 8, 2);
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 9px; color: %3; }")
                      .arg(withOpacity(color, 0.8).name(QColor::HexArgb), color.name(),
                           luminance > 0.5 ? QStringLiteral("black") : QStringLiteral("white")));
  }
};

// The selected card's body: the whole card opens the session when there is an action.
class ClickableBody : public QWidget {
 public:
  std::function<void()> onClick;
 protected:
  void mousePressEvent(QMouseEvent* e) override { e->setAccepted(static_cast<bool>(onClick)); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (onClick && rect().contains(e->position().toPoint())) onClick();
  }
};

void addSummary(QVBoxLayout* column, const SessionRoute& route) {
  const AppTheme& t = appTheme();
  column->addWidget(textLine(QString::fromStdString(route.sportType.value_or("")), t.text.titleMedium.withColor(t.scheme.onSurface)));
  column->addWidget(textLine(QStringLiteral("Date: ") + QString::fromStdString(mapCardDate(route.date)),
                             t.text.bodyMedium.withColor(t.scheme.onSurface)));
  column->addWidget(textLine(QStringLiteral("Distance: ") + QString::fromStdString(mapCardDistanceKm(route.distance)) +
                                 QStringLiteral(" km"),
                             t.text.bodyMedium.withColor(t.scheme.onSurface)));
}

}  // namespace

MultiSessionMap::MultiSessionMap(MultiSessionMapInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  if (!inputs_.sessions) inputs_.sessions = std::make_shared<const std::vector<TrainingSessionWithTags>>();
  SessionMapInputs mapInputs;
  mapInputs.tileProviderFactory = inputs_.tileProviderFactory;
  map_ = new SessionMapWidget(std::move(mapInputs), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(map_);
  regroup();
  pushToMap();
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { pushToMap(); });
}

void MultiSessionMap::setInputs(MultiSessionMapInputs inputs) {
  if (!inputs.sessions) inputs.sessions = std::make_shared<const std::vector<TrainingSessionWithTags>>();
  const bool same = inputs.sessions == inputs_.sessions && inputs.configuration == inputs_.configuration;
  inputs_ = std::move(inputs);
  if (!same) regroup();  // the selection and highlight are kept
  pushToMap();
}

void MultiSessionMap::regroup() {
  grouping_ = groupSessionsByRoute(*inputs_.sessions, inputs_.configuration);
  groups_ = std::make_shared<const RouteGroups>(grouping_.groups);
  ++groupingRuns_;
}

QColor MultiSessionMap::buildRouteColor(const SessionRoute& route, int index) const {
  RouteColorContext context;
  context.configuration = inputs_.configuration;
  context.colorOverrides = inputs_.colorOverrides;
  context.brightness = ThemeManager::instance().brightness();
  if (auto theme = ServiceContainer::instance().tryFind<KestrunThemeNotifier>())
    context.themeRouteColor = theme->getColorForMetric("training.route");
  return QColor::fromRgba(routeColor(grouping_, *inputs_.sessions, route, index, context));
}

void MultiSessionMap::handleRouteTap(const SessionRoute& route) {
  selected_ = route;
  pushToMap();
}

void MultiSessionMap::handleMapTap() {
  if (!selected_) return;
  selected_.reset();
  pushToMap();
}

void MultiSessionMap::highlightSimilarSessions(const SessionRoute& route) {
  highlighted_ = kestrun::highlightSimilarSessions(grouping_, route);
  pushToMap();
}

void MultiSessionMap::handleShowFullScreen(const SessionRoute& route) {
  if (const auto* s = sessionForRoute(*inputs_.sessions, route.sessionId)) {
    selected_ = SessionRouteAdapter::toSessionRoute(*s);
    pushToMap();
  }
}

void MultiSessionMap::showContextMenu(QWidget* context, const SessionRoute& route, const QPoint& globalPosition) {
  const TrainingSessionWithTags* session = sessionForRoute(*inputs_.sessions, route.sessionId);
  if (!session) return;
  const TrainingSessionWithTags copy = *session;
  QWidget* window = context->window();
  MapSessionContextMenu::show(
      context,
      [this, copy] {
        if (inputs_.onOpenSession) inputs_.onOpenSession(copy);
      },
      [this, route] { handleShowFullScreen(route); }, window->mapFromGlobal(globalPosition), copy);
}

QWidget* MultiSessionMap::buildHoverOverlay(const SessionRoute& route, const MapOverlayInfo& info) const {
  const TrainingSessionWithTags* session = sessionForRoute(*inputs_.sessions, route.sessionId);
  const SessionRoute shown = session ? SessionRouteAdapter::toSessionRoute(*session) : route;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  addSummary(column, shown);
  const AppTheme& t = appTheme();
  const Json& count = info.values.contains("similarCount") ? info.values["similarCount"] : Json();
  if (count.is_number_integer() && count.get<int64_t>() > 0)
    column->addWidget(textLine(QStringLiteral("Similar sessions: ") + QString::number(count.get<int64_t>()),
                               t.text.bodyMedium.withColor(t.scheme.onSurface)));
  if (session && !session->tags.empty()) {
    column->addWidget(textLine(QStringLiteral("Tags:"), t.text.bodyMedium.withSize(13).withWeight(700).withColor(t.scheme.onSurface)));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 0, 4, 4);
    for (const auto& tag : session->tags)
      flow->addWidget(new TagChipSquared(QString::fromStdString(tag.displayName()), QString::fromStdString(tag.color)));
    column->addWidget(chips);
  }
  return body;
}

QWidget* MultiSessionMap::buildSessionOverlay(const SessionRoute& route) const {
  const TrainingSessionWithTags* session = sessionForRoute(*inputs_.sessions, route.sessionId);
  const SessionRoute shown = session ? SessionRouteAdapter::toSessionRoute(*session) : route;
  auto* body = new ClickableBody;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  addSummary(column, shown);
  const AppTheme& t = appTheme();
  if (session && !session->tags.empty()) {
    column->addWidget(textLine(QStringLiteral("Tags:"), t.text.bodyMedium.withSize(13).withWeight(700).withColor(t.scheme.onSurface)));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 0, 4, 4);
    for (const auto& tag : session->tags) {
      const auto parsed = parseColor(tag.color);
      flow->addWidget(new TagPill(QString::fromStdString(tag.displayName()), QColor::fromRgba(parsed.value_or(0xFF9E9E9E))));
    }
    column->addWidget(chips);
  }
  if (inputs_.onOpenSession && session) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("openSessionRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 6, 0, 0);
    h->setSpacing(4);
    h->addWidget(textLine(QStringLiteral("Open session"), t.text.labelLarge.withWeight(600).withColor(t.scheme.primary)));
    h->addWidget(new GlyphLabel(0xE049, 16, argb(t.scheme.primary)));
    h->addStretch();
    column->addWidget(row);
    const TrainingSessionWithTags copy = *session;
    body->onClick = [this, copy] {
      if (inputs_.onOpenSession) inputs_.onOpenSession(copy);
    };
    body->setCursor(Qt::PointingHandCursor);
  }
  return body;
}

void MultiSessionMap::pushToMap() {
  SessionMapInputs m;
  m.routes = grouping_.routes;
  m.tileProviderFactory = inputs_.tileProviderFactory;
  m.selectedRoute = selected_;
  m.highlightedRoutes = highlighted_;
  m.routeGroups = groups_;
  m.hoveredSessionId = inputs_.highlightedSessionId;
  if (inputs_.hoverPosition) {
    m.externalHoverPoint = inputs_.hoverPosition->position;
    m.externalHoverSessionId = inputs_.hoverPosition->sessionId;
  }
  m.onRouteTap = [this](const SessionRoute& r) { handleRouteTap(r); };
  m.onMapTap = [this](const GeoPoint&) { handleMapTap(); };
  m.onRouteHover = [this](const std::optional<SessionRoute>& r) {
    if (r) highlightSimilarSessions(*r);
  };
  if (inputs_.onHover)
    m.onHoverPosition = [this](const std::string& id, const GeoPoint& p) {
      if (inputs_.onHover) inputs_.onHover({id, p});
    };
  m.routeColorBuilder = [this](const SessionRoute& r, int i) { return buildRouteColor(r, i); };
  m.hoverInfoBuilder = [this](const SessionRoute& r, const MapOverlayInfo& info) { return buildHoverOverlay(r, info); };
  m.sessionInfoBuilder = [this](const SessionRoute& r, const MapOverlayInfo&) { return buildSessionOverlay(r); };
  m.onRouteContextMenu = [this](QWidget* context, const SessionRoute& r, const QPoint& global) {
    showContextMenu(context, r, global);
  };
  const bool finnish = isFinnish(this);
  m.startLabel = finnish ? QStringLiteral("Alku") : QStringLiteral("Start");
  m.endLabel = finnish ? QStringLiteral("Loppu") : QStringLiteral("End");
  map_->setInputs(std::move(m));
}

}  // namespace kestrun
