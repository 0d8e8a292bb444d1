#include "ui/navigation/kestrun_page_with_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

constexpr int kAppBarHeight = 56;

}  // namespace

KestrunPageWithActions::KestrunPageWithActions(const QString& title, QWidget* body, KestrunPageActions actions,
                                               Options options, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)), body_(body), actionsRow_(new QHBoxLayout), options_(options) {
  setObjectName(QStringLiteral("pageWithActions"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("pageAppBar"));
  bar->setFixedHeight(kAppBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(8);
  QPointer<KestrunPageWithActions> self(this);
  KestrunIconButton::Options backOptions;
  backOptions.size = options_.backIconSize;
  backOptions.tooltip = tr("Back");
  back_ = new KestrunIconButton(
      glyph::arrowLeft,
      [self] {
        if (!self) return;
        if (auto* navigator = KestrunAppNavigator::of(self); navigator && navigator->topPage() == self) navigator->pop();
      },
      backOptions, bar);
  row->addWidget(back_);
  title_->setTextFormat(Qt::PlainText);
  title_->setObjectName(QStringLiteral("pageTitle"));
  row->addWidget(title_, 1);
  row->addLayout(actionsRow_);
  column->addWidget(bar);
  column->addWidget(body_, 1);

  // The widget builder wins, then a builder that answers a list, then the plain list.
  if (actions.actionsWidgetBuilder) {
    qDeleteAll(actions.actions);
    actionsRow_->addWidget(new DeferredActionsBuilder(std::move(actions.actionsWidgetBuilder), bar));
  } else {
    std::optional<QList<QWidget*>> built;
    if (actions.actionsBuilder) built = actions.actionsBuilder(this);
    if (built) qDeleteAll(actions.actions);
    for (QWidget* w : built ? *built : actions.actions) actionsRow_->addWidget(w);
  }
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    applyTitleStyle();
    update();
  });
  applyTitleStyle();
}

QString KestrunPageWithActions::title() const { return title_->text(); }

QList<QWidget*> KestrunPageWithActions::actionWidgets() const {
  QList<QWidget*> out;
  for (int i = 0; i < actionsRow_->count(); ++i)
    if (QWidget* w = actionsRow_->itemAt(i)->widget()) out.push_back(w);
  return out;
}

void KestrunPageWithActions::applyTitleStyle() {
  const AppTheme& theme = appTheme();
  TextStyle style = theme.text.titleLarge;
  switch (options_.titleStyle) {
    case TitleStyle::adaptive:
      if (!isAppMobileSize(this)) style = style.withWeight(600);
      break;
    case TitleStyle::plain: break;
    case TitleStyle::kestrunAi:
      style = style.withWeight(600).withColor(aiAccentColor(theme.brightness));
      break;
  }
  title_->setFont(style.font());
  QPalette p = title_->palette();
  p.setColor(QPalette::WindowText, argb(style.color));
  title_->setPalette(p);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void KestrunPageWithActions::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyTitleStyle();  // the phone-size test may have changed
}

void KestrunPageWithActions::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), argb(appTheme().scaffoldBackground));
}

DeferredActionsBuilder::DeferredActionsBuilder(std::function<QWidget*(QWidget*)> builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  build();
}

void DeferredActionsBuilder::build() {
  delete built_;
  built_ = builder_ ? builder_(this) : nullptr;
  ++builds_;
  if (built_) layout()->addWidget(built_);
}

void DeferredActionsBuilder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (rebuildScheduled_) return;
  rebuildScheduled_ = true;
  // Runs after the first frame, and never for a builder already gone.
  QTimer::singleShot(0, this, &DeferredActionsBuilder::build);
}

}  // namespace kestrun
