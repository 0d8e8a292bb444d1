#include "ui/features/agent/widgets/input/agent_attachment_chip.h"

#include <QPainter>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

constexpr int kIconGap = 6;
constexpr int kMaxLabelWidth = 220;

}  // namespace

AgentAttachmentChip::AgentAttachmentChip(AgentAttachmentPtr attachment, std::function<void()> onRemove,
                                         bool showTooltip, std::optional<QString> label, QWidget* parent)
    : QWidget(parent), attachment_(std::move(attachment)) {
  setObjectName(QStringLiteral("agentAttachmentChip"));
  setAttribute(Qt::WA_TranslucentBackground);
  label_ = label ? *label : QString::fromStdString(attachment_ ? attachment_->getPreviewText({}) : std::string());
  if (showTooltip && attachment_) setToolTip(QString::fromStdString(attachment_->getDisplayName()));
  if (onRemove) {
    KestrunIconButton::Options o;
    o.size = isAppMobileSize(parent) ? 12 : 10;
    o.tooltip = QStringLiteral("Remove attachment");
    remove_ = new KestrunIconButton(glyph::close, std::move(onRemove), o, this);
    remove_->setObjectName(QStringLiteral("removeAttachment"));
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

AgentAttachmentChip::Metrics AgentAttachmentChip::metrics() const {
  const bool mobileApp = isAppMobileSize(this);
  QFont f = appTheme().text.labelSmall.font();
  f.setPixelSize(mobileApp ? 12 : 11);
  f.setWeight(QFont::Medium);
  return {mobileApp ? 14 : 12, isMobileSize(this) ? 8 : 6, f};
}

QSize AgentAttachmentChip::sizeHint() const {
  const Metrics m = metrics();
  const QFontMetrics fm(m.font);
  int width = m.horizontalPadding + m.iconSize + kIconGap + qMin(fm.horizontalAdvance(label_), kMaxLabelWidth) +
              m.horizontalPadding;
  int height = qMax(m.iconSize, fm.height()) + 4;
  if (remove_) {
    width += 4 + remove_->sizeHint().width();
    height = qMax(height, remove_->sizeHint().height() + 4);
  }
  return {width, height};
}

void AgentAttachmentChip::resizeEvent(QResizeEvent*) {
  if (!remove_) return;
  const QSize s = remove_->sizeHint();
  remove_->setGeometry(width() - metrics().horizontalPadding - s.width(), (height() - s.height()) / 2, s.width(),
                       s.height());
}

void AgentAttachmentChip::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  const Metrics m = metrics();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(argb(t.scheme.outlineVariant), 1));
  p.setBrush(argb(t.scheme.primaryContainer));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  const QColor fg = argb(t.scheme.onPrimaryContainer);
  p.drawPixmap(QPointF(m.horizontalPadding, (height() - m.iconSize) / 2.0),
               glyphPixmap(glyph::paperclip, m.iconSize, fg, devicePixelRatioF()));
  p.setFont(m.font);
  p.setPen(fg);
  const int textLeft = m.horizontalPadding + m.iconSize + kIconGap;
  const int textRight = remove_ ? remove_->geometry().left() - 4 : width() - m.horizontalPadding;
  const QRect textRect(textLeft, 0, qMax(0, textRight - textLeft), height());
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(label_, Qt::ElideRight, textRect.width()));
}

}  // namespace kestrun
