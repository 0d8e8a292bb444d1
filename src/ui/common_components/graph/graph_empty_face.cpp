#include "ui/common_components/graph/graph_empty_face.h"

#include <QAbstractButton>
#include <algorithm>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

GraphEmptyFace::GraphEmptyFace(const QString& text, const QString& buttonLabel, std::function<void()> onButton,
                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("graph-empty-face"));
  icon_ = new KestrunIconSvg(KestrunSvgVariant::bike, this);
  KestrunTextOptions o;
  o.maxLines = 3;
  o.alignment = Qt::AlignHCenter | Qt::AlignTop;
  text_ = new KestrunText(text, [] { return appTheme().text.titleSmall.withColor(appTheme().scheme.onSurface); }, o, this);
  if (onButton) button_ = new KestrunOutlinedButton(buttonLabel, std::move(onButton), this);
}

QString GraphEmptyFace::text() const { return text_->text(); }

double GraphEmptyFace::iconSide() const { return std::clamp(0.4 * height(), 40.0, 80.0); }

void GraphEmptyFace::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const double side = iconSide();
  const QRect inner = rect().adjusted(8, 4, -8, -4);
  const int textHeight = std::max(1, text_->heightForWidth(inner.width()));
  const QSize buttonSize = button_ ? button_->sizeHint() : QSize();
  const double total = side + 8 + textHeight + (button_ ? 8 + buttonSize.height() : 0);
  const double top = inner.top() + std::max(0.0, (inner.height() - total) / 2);
  icon_->setFixedSize(static_cast<int>(side), static_cast<int>(side));
  icon_->move(static_cast<int>(inner.center().x() - side / 2), static_cast<int>(top));
  const int textTop = static_cast<int>(top + side + 8);
  text_->setGeometry(inner.left(), textTop, inner.width(), textHeight);
  if (button_)
    button_->setGeometry(inner.center().x() - buttonSize.width() / 2, textTop + textHeight + 8, buttonSize.width(),
                         buttonSize.height());
}

}  // namespace kestrun
