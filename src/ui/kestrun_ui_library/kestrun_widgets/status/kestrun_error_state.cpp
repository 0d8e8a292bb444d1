#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"

#include <QVBoxLayout>

#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

QColor kestrunNoticeColor(KestrunNoticeSeverity severity) {
  const bool dark = appTheme().isDark();
  switch (severity) {
    case KestrunNoticeSeverity::error: return argb(appTheme().scheme.error);
    case KestrunNoticeSeverity::warning: return argb(dark ? 0xFFFB923C : 0xFFC2410C);
    case KestrunNoticeSeverity::info: return argb(appTheme().scheme.primary);
    case KestrunNoticeSeverity::success: return argb(dark ? 0xFF4ADE80 : 0xFF15803D);
  }
  return argb(appTheme().scheme.error);
}

char32_t kestrunNoticeIcon(KestrunNoticeSeverity severity) {
  switch (severity) {
    case KestrunNoticeSeverity::error:
    case KestrunNoticeSeverity::warning: return glyph::circleAlert;
    case KestrunNoticeSeverity::info: return glyph::info;
    case KestrunNoticeSeverity::success: return glyph::circleCheck;
  }
  return glyph::circleAlert;
}

KestrunErrorState::KestrunErrorState(const QString& message, KestrunErrorStateLayout, KestrunNoticeSeverity severity,
                                     QWidget* parent)
    : QWidget(parent), severity_(severity) {
  setObjectName(QStringLiteral("kestrunErrorState"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 16, 16, 16);
  auto* column = new QWidget();
  column->setMaximumWidth(360);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  icon_ = new GlyphLabel(kestrunNoticeIcon(severity), 48);
  col->addWidget(icon_, 0, Qt::AlignHCenter);
  KestrunTextOptions o;
  o.maxLines = 0;
  o.alignment = Qt::AlignHCenter | Qt::AlignTop;
  message_ = new KestrunText(message, [] { return appTheme().text.bodyMedium; }, o);
  col->addWidget(message_);
  outer->addStretch(1);
  outer->addWidget(column, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &KestrunErrorState::refresh);
  refresh();
}

QString KestrunErrorState::message() const { return message_->text(); }

double KestrunErrorState::iconSize() const { return isMobileSize(this) ? 32 : 48; }

void KestrunErrorState::refresh() {
  icon_->setGlyphSize(iconSize());
  icon_->setColor(kestrunNoticeColor(severity_));
}

void KestrunErrorState::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  refresh();
}

void KestrunErrorState::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  refresh();
}

KestrunErrorText::KestrunErrorText(const QString& message, QWidget* parent)
    : KestrunErrorState(message, KestrunErrorStateLayout::section, KestrunNoticeSeverity::error, parent) {}

NoteWidget::NoteWidget(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("noteWidget"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(16, 16, 16, 16);
  KestrunTextOptions o;
  o.maxLines = 0;
  o.alignment = Qt::AlignLeft | Qt::AlignTop;
  text_ = new KestrunText(text, [] { return appTheme().text.bodyLarge; }, o);
  l->addWidget(text_);
  l->addStretch(1);
}

QString NoteWidget::text() const { return text_->text(); }

}  // namespace kestrun
