#include "ui/shared/metric_picker/integration_connection_status_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QColor statusColor(bool connected) { return connected ? getGreen() : argb(appTheme().scheme.onSurfaceVariant); }

// A 30 px circle in the status colour at 0.12 holding the status glyph.
class StatusBadge : public QWidget {
 public:
  explicit StatusBadge(bool connected) : connected_(connected) { setFixedSize(30, 30); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = statusColor(connected_);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, 0.12));
    p.drawEllipse(QRectF(rect()));
    p.drawPixmap(QPointF(6, 6), glyphPixmap(connected_ ? glyph::circleCheck : glyph::circle, 18, color,
                                            devicePixelRatioF()));
  }

 private:
  bool connected_;
};

}  // namespace

IntegrationConnectionStatusCard::IntegrationConnectionStatusCard(IntegrationConnectionStatusOptions options,
                                                                 QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("integrationStatusCard"));
  if (!options_.isCompact) setMaximumWidth(500);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  row->addWidget(new StatusBadge(options_.isConnected));
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  texts->addWidget(new ThemedLabel(titleText(), [] { return appTheme().text.titleSmall; }));
  auto* subtitle = new ThemedLabel(subtitleText(), [] {
    return appTheme().text.labelSmall.withColor(appTheme().scheme.onSurfaceVariant);
  });
  subtitle->setWordWrap(true);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  col->addLayout(row);
  QWidget* action = options_.isConnected ? options_.action : nullptr;
  if (action && !options_.isCompact) {
    row->addWidget(action, 0, Qt::AlignVCenter);
  } else if (action) {
    col->addSpacing(12);
    action->setSizePolicy(QSizePolicy::Expanding, action->sizePolicy().verticalPolicy());
    col->addWidget(action);
  } else if (options_.action) {
    delete options_.action;  // a card that is not connected shows no action
    options_.action = nullptr;
  }
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

QString IntegrationConnectionStatusCard::titleText() const {
  return options_.isConnected ? options_.connectedLabel : options_.disconnectedLabel;
}

QString IntegrationConnectionStatusCard::subtitleText() const {
  if (!options_.isConnected) return QStringLiteral("Connect to import data into Kestrun.");
  return options_.message.value_or(QStringLiteral("Ready to sync data."));
}

void IntegrationConnectionStatusCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& s = appTheme().scheme;
  p.setPen(QPen(argb(s.outlineVariant), 1));
  p.setBrush(withOpacity(argb(s.surfaceContainerHighest), 0.22));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

IntegrationEnabledListIndicator::IntegrationEnabledListIndicator(double size, QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new GlyphLabel(glyph::circleCheck, size, getGreen(this)));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace kestrun
