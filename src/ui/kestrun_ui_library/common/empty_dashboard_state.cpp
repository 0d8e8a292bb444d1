#include "ui/kestrun_ui_library/common/empty_dashboard_state.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

EmptyDashboardState::EmptyDashboardState(Options o, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("emptyDashboardState"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget;
  column->setMaximumWidth(600);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(column, 0, Qt::AlignCenter);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  if (o.contentBuilder) {
    if (QWidget* content = o.contentBuilder()) col->addWidget(content);
    return;
  }
  auto* message = new ThemedLabel(o.message, [] { return appTheme().text.bodyLarge; });
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  col->addWidget(message);
  col->addSpacing(16);
  if (o.onAddLane) {
    auto* lane = new KestrunOutlinedButton(o.addLaneLabel, o.onAddLane);
    button_ = lane;
    col->addWidget(lane, 0, Qt::AlignHCenter);
  } else {
    auto* add = new KestrunButton(o.addWidgetLabel, o.onAddWidget);
    add->setMaximumWidth(300);
    button_ = add;
    col->addWidget(add, 0, Qt::AlignHCenter);
  }
}

}  // namespace kestrun
