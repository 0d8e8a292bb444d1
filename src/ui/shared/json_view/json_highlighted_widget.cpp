#include "ui/shared/json_view/json_highlighted_widget.h"

#include <nlohmann/json.hpp>

#include <QPainter>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/ui_rules/json_highlighting.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QString colorOf(JsonTokenKind kind) {
  switch (kind) {
    case JsonTokenKind::key: return QStringLiteral("#1976d2");
    case JsonTokenKind::string: return QStringLiteral("#388e3c");
    case JsonTokenKind::number: return QStringLiteral("#f57c00");
    case JsonTokenKind::boolean: return QStringLiteral("#d32f2f");
    case JsonTokenKind::null: return QStringLiteral("#757575");
    case JsonTokenKind::plain: break;
  }
  return argb(appTheme().scheme.onSurface).name();
}

}  // namespace

JsonHighlightedWidget::JsonHighlightedWidget(const QString& text, std::optional<QSize> maxSize, QWidget* parent)
    : QWidget(parent), view_(new QTextBrowser()) {
  build(prettyJsonText(text.toStdString()), maxSize);
}

JsonHighlightedWidget::JsonHighlightedWidget(const Json& value, std::optional<QSize> maxSize, QWidget* parent)
    : QWidget(parent), view_(new QTextBrowser()) {
  build(prettyJsonValue(value), maxSize);
}

void JsonHighlightedWidget::build(const std::string& text, std::optional<QSize> maxSize) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(12, 12, 12, 12);
  view_->setObjectName(QStringLiteral("jsonText"));
  view_->setFrameShape(QFrame::NoFrame);
  view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  QString html = QStringLiteral("<pre style=\"font-family: 'JetBrains Mono', monospace; font-size: 12px; line-height: 140%; margin: 0;\">");
  for (const JsonSpan& span : tokenizeJson(text))
    html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                .arg(colorOf(span.kind), QString::fromStdString(span.text).toHtmlEscaped());
  html += QStringLiteral("</pre>");
  view_->setHtml(html);
  l->addWidget(view_);
  const QSize max = maxSize.value_or(QSize(QWIDGETSIZE_MAX, 200));
  setMaximumSize(max);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString JsonHighlightedWidget::shownText() const { return view_->toPlainText(); }
QString JsonHighlightedWidget::html() const { return view_->toHtml(); }

void JsonHighlightedWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(argb(appTheme().scheme.outline), 0.2), 1));
  p.setBrush(argb(appTheme().scheme.surface));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace kestrun
