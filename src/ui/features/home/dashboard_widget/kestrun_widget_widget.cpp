#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/kernel/service_container.h"
#include "core/widget_spec/data_presentations.h"
#include "core/widget_spec/calendar_presentations.h"
#include "ui/common_components/graph/graph_with_data_query_controller.h"
#include "ui/features/home/dashboard_grid/kestrun_widget_widget_factory.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_content_v2.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"
#include "ui/features/home/dashboard_widget/scroll_handoff_to_primary.h"
#include "ui/features/home/home_page_controller.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/small_widgets/small_widgets.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

namespace {

template <class T, class Make>
std::shared_ptr<AbstractKestrunWidgetController> ensure(const std::string& tag, Make make) {
  return getOrCreateWidgetController<T>(tag, std::function<std::shared_ptr<T>()>(make));
}

bool isCircularProgressBar(const KestrunWidgetSpecV2& spec) {
  if (spec.view() != WidgetView::progressBar) return false;
  const auto* p = spec.presentationAs<ProgressBarPresentation>();
  return p && p->circular;
}

}  // namespace

std::shared_ptr<AbstractKestrunWidgetController> getTileController(const KestrunWidgetSpecV2& spec, const std::string& tag) {
  switch (spec.view()) {
    case WidgetView::chart:
      return ensure<GraphWithDataQueryController>(tag, [spec] { return std::make_shared<GraphWithDataQueryController>(spec); });
    case WidgetView::statCard:
      return ensure<TextQueryWidgetController>(tag, [spec] { return makeTextQueryWidgetController(spec); });
    case WidgetView::progressBar:
      return ensure<ProgressBarController>(tag, [spec] { return makeProgressBarController(spec); });
    case WidgetView::progressCalendar:
      return ensure<ProgressCalendarWithQueryController>(tag, [spec] { return makeProgressCalendarController(spec); });
    case WidgetView::table:
      return ensure<DataTableWithDataQueryController>(
          tag, [spec] { return makeDataTableController(listWidgetDomainTypeFromSpec(spec), spec); });
    case WidgetView::basicCalendar:
      return ensure<BasicCalendarQueryController>(tag, [spec] { return makeBasicCalendarController(spec); });
    case WidgetView::clockGraph:
      return ensure<ClockGraphWithQueryController>(tag, [spec] { return makeClockGraphController(spec); });
    case WidgetView::sessionMap:
      return ensure<MultiSessionMapWithQueryController>(
          tag, [spec] { return std::make_shared<MultiSessionMapWithQueryController>(spec); });
    case WidgetView::trainingSessionTemplate:
      return ensure<TrainingSessionTemplateWithQueryController>(tag, [spec] { return makeTemplateController(spec); });
    default:
      return nullptr;
  }
}

DashboardHost* findDashboardHost(const QWidget* context) {
  if (DashboardHost* host = HomeDashboardScope::hostOf(context)) return host;
  auto& container = ServiceContainer::instance();
  if (auto host = container.tryFind<DashboardHost>()) return host.get();
  if (container.isRegistered<HomePageController>()) return container.find<HomePageController>().get();
  return nullptr;
}

KestrunWidgetWidget::KestrunWidgetWidget(const KestrunWidgetSpecV2& spec, bool isFullScreen,
                                         std::optional<std::string> controllerTag, QWidget* parent)
    : QWidget(parent), notifier_(new WidgetTileNotifier(spec, this)), fullScreen_(isFullScreen), tag_(std::move(controllerTag)) {
  setObjectName(QStringLiteral("kestrunWidgetWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(notifier_, &WidgetTileNotifier::changed, this, [this] {
    if (built_) rebuild();
  });
}

KestrunWidgetWidget::~KestrunWidgetWidget() { disconnect(headerConnection_); }

std::string KestrunWidgetWidget::controllerTagOrId() const { return tag_.value_or(spec().id()); }

void KestrunWidgetWidget::setSpec(const KestrunWidgetSpecV2& spec) { notifier_->updateWidget(spec); }

bool KestrunWidgetWidget::event(QEvent* e) {
  if (e->type() == QEvent::Polish) ensureBuilt();
  return QWidget::event(e);
}

void KestrunWidgetWidget::ensureBuilt() {
  if (built_) return;
  built_ = true;
  rebuild();
}

ScrollController* KestrunWidgetWidget::parentScrollController() const {
  if (fullScreen_) return nullptr;
  DashboardHost* host = findDashboardHost(this);
  return host ? &host->gridScrollController() : nullptr;
}

bool KestrunWidgetWidget::isHeaderShown() const { return header_ && !header_->isHidden(); }

QString KestrunWidgetWidget::headerText() const { return header_ ? header_->text() : QString(); }

void KestrunWidgetWidget::refreshHeader() {
  if (!header_ || !controller_) return;
  const KestrunWidgetSpecV2& current = controller_->widgetSpec();
  const bool hidden = current.layout().hideHeader || isCircularProgressBar(spec());
  header_->setText(QString::fromStdString(current.title()));
  header_->setVisible(!hidden);
}

void KestrunWidgetWidget::rebuild() {
  disconnect(headerConnection_);
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  card_ = nullptr;
  header_ = nullptr;
  handoff_ = nullptr;
  const KestrunWidgetSpecV2 current = spec();
  const WidgetView view = current.view();
  const bool phone = isAppMobileSize(this);
  controller_ = getTileController(current, controllerTagOrId());

  auto makeCard = [&](QWidget* inner) {
    KestrunAdaptiveCard::Options o;
    o.padding = phone ? 12 : 8;
    o.margin = 4;
    o.dashboardStyleOnMobile = phone && !fullScreen_;
    auto* card = new KestrunAdaptiveCard(inner, o);
    card_ = card;
    return card;
  };

  QWidget* body = nullptr;
  if (!controller_) {
    // No controller: no tag is passed on.
    content_ = new KestrunWidgetContentV2(current, fullScreen_);
    if (view == WidgetView::performanceManagement || view == WidgetView::readiness) {
      handoff_ = new ScrollHandoffToPrimary(content_, parentScrollController(), false);
      body = makeCard(handoff_);
    } else {
      body = content_;
    }
  } else {
    content_ = new KestrunWidgetContentV2(current, fullScreen_, tag_);
    const bool wheel = view == WidgetView::chart || view == WidgetView::trainingSessionSamples || view == WidgetView::table;
    handoff_ = new ScrollHandoffToPrimary(content_, parentScrollController(), wheel);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (view != WidgetView::chart && view != WidgetView::recentTraining && view != WidgetView::recentSleep) {
      KestrunTextOptions o;
      o.alignment = Qt::AlignCenter;
      header_ = new KestrunText({}, [] {
        TextStyle s = appTheme().text.titleMedium.withSize(16);
        s.lineHeight = 1.2;
        return s;
      }, o);
      header_->setObjectName(QStringLiteral("widgetTileHeader"));
      auto* headerBox = new QWidget;
      auto* hl = new QVBoxLayout(headerBox);
      if (phone)
        hl->setContentsMargins(4, 4, 4, 0);
      else
        hl->setContentsMargins(8, 8, 8, 8);
      hl->addWidget(header_);
      col->addWidget(headerBox);
      col->addSpacing(phone ? 4 : 8);
      // The header follows the controller's copy: an edit pushed into it shows at once.
      headerConnection_ = connect(controller_.get(), &AbstractKestrunWidgetController::widgetSpecChanged, this,
                                  [this] { refreshHeader(); });
      refreshHeader();
      connect(header_, &QObject::destroyed, this, [this, h = header_] {
        if (header_ == h) header_ = nullptr;
      });
    }
    col->addWidget(handoff_, 1);
    body = makeCard(inner);
  }
  body_ = body;
  layout()->addWidget(body);
}

namespace {

class TileFactory final : public KestrunWidgetWidgetFactory {
 public:
  QWidget* build(const KestrunWidgetSpecV2& spec, bool isFullScreen, const std::optional<std::string>& tag) override {
    return new KestrunWidgetWidget(spec, isFullScreen, tag);
  }
};

}  // namespace

void registerDashboardWidgetTiles() {
  auto& container = ServiceContainer::instance();
  if (!container.isRegistered<KestrunWidgetWidgetFactory>())
    container.put<KestrunWidgetWidgetFactory>(std::make_shared<TileFactory>());
}

}  // namespace kestrun
