#include "app/shell/sub_window_content.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/date_time.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/kestrun_page_with_actions.h"
#include "ui/navigation/navigation_registry.h"

namespace kestrun {
namespace {

QWidget* centredText(const QString& text) {
  auto* label = new ThemedLabel(text, [] { return appTheme().text.bodyLarge; });
  label->setObjectName(QStringLiteral("subWindowText"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QWidget* textPage(const QString& text) {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addWidget(centredText(text));
  return page;
}

// A title bar over a body; the back button closes the current route.
QWidget* titledPage(const QString& title, QWidget* body, bool withBack) {
  auto* page = new KestrunPageWithActions(title, body, {}, {KestrunPageWithActions::TitleStyle::plain, 20});
  page->setObjectName(QStringLiteral("subWindowPage"));
  if (!withBack) page->backButton()->hide();
  return page;
}

constexpr const char* kDefaultTitle = "Kestrun Window";

}  // namespace

QWidget* buildSubWindow(const std::optional<Json>& windowArguments, const std::optional<std::string>& windowId) {
  if (!windowArguments) return textPage(QStringLiteral("Window arguments not found"));
  const Json& args = *windowArguments;
  if (args.is_object() && args.contains("domainType") && args.contains("id")) {
    // Wrong value types fail here, as the record window's reading does.
    const std::string domainText = args.at("domainType").get<std::string>();
    std::optional<Json> data;
    if (const auto it = args.find("data"); it != args.end() && !it->is_null()) {
      if (!it->is_object()) throw FormatError("Secondary window: `data` is not an object");
      data = *it;
    }
    std::optional<std::string> header;
    if (const auto it = args.find("header"); it != args.end() && !it->is_null()) header = it->get<std::string>();
    return new SubWindowContent(domainTypeFromTextForm(domainText), std::move(data), std::move(header));
  }
  try {
    const auto views = ServiceContainer::instance().find<WindowWidgets>("window_widgets");
    const auto it = windowId ? views->find(*windowId) : views->end();
    if (it == views->end() || !it->second) return textPage(QStringLiteral("Window content not found"));
    QString title = QString::fromLatin1(kDefaultTitle);
    if (const auto h = args.find("header"); args.is_object() && h != args.end() && h->is_string())
      title = QString::fromStdString(h->get<std::string>());
    return titledPage(title, it->second(), true);
  } catch (const std::exception&) {
    return textPage(QStringLiteral("Error loading window content"));
  }
}

SubWindowContent::SubWindowContent(DomainType domainType, std::optional<Json> data, std::optional<std::string> header,
                                   QWidget* parent)
    : QWidget(parent), domainType_(domainType), data_(std::move(data)), header_(std::move(header)), retry_(new QTimer(this)) {
  setObjectName(QStringLiteral("subWindowContent"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  retry_->setSingleShot(true);
  retry_->setInterval(100);
  connect(retry_, &QTimer::timeout, this, &SubWindowContent::check);
  check();
}

QString SubWindowContent::title() const {
  return QString::fromStdString(header_.value_or(kDefaultTitle));
}

void SubWindowContent::check() {
  try {
    if (!ServiceContainer::instance().isRegistered<KestrunDatabase>()) {
      retry_->start();  // again in 100 ms, for as long as the page lives
      if (!page_) rebuild();
      return;
    }
    initialized_ = true;
  } catch (const std::exception& e) {
    error_ = e.what();
  }
  rebuild();
}

QWidget* SubWindowContent::buildContent() {
  const ViewOpeners& openers = navigationRegistry().openers;
  switch (domainType_) {
    case DomainType::training: {
      if (!data_) return centredText(QStringLiteral("Training session data is required"));
      if (openers.trainingSessionDetails) return openers.trainingSessionDetails(*data_);
      (void)TrainingSession::fromMap(*data_);  // a map the session cannot be read from is shown as an error
      return new QWidget;
    }
    case DomainType::activity: {
      if (!data_) return centredText(QStringLiteral("Activity data is required"));
      const DateTime date = DateTime::parse(data_->value("date", std::string()));
      return openers.activityDetailsView ? openers.activityDetailsView(date, {}) : new QWidget;
    }
    case DomainType::sleep: return centredText(QStringLiteral("Sleep details not implemented"));
    case DomainType::sensing: return centredText(QStringLiteral("Sensing details not implemented"));
    case DomainType::stress: return centredText(QStringLiteral("Stress details not implemented"));
    case DomainType::body: return centredText(QStringLiteral("Body details not implemented"));
  }
  return new QWidget;
}

void SubWindowContent::rebuild() {
  QWidget* next = nullptr;
  if (!error_ && initialized_) {
    try {
      next = titledPage(title(), buildContent(), true);
    } catch (const std::exception& e) {
      // A record the window cannot read shows why instead of an empty window.
      error_ = e.what();
    }
  }
  if (!next && error_) {
    next = titledPage(title(), centredText(QStringLiteral("Error: ") + QString::fromStdString(*error_)), true);
  } else if (!next) {
    auto* loading = new QWidget;
    auto* column = new QVBoxLayout(loading);
    column->addStretch(1);
    column->addWidget(new KestrunBikeMotion(120, loading), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(centredText(QStringLiteral("Loading...")));
    column->addStretch(1);
    next = titledPage(title(), loading, false);
  }
  if (page_) page_->deleteLater();
  page_ = next;
  layout()->addWidget(page_);
}

}  // namespace kestrun
