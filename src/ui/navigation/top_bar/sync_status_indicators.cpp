#include "ui/navigation/top_bar/sync_status_indicators.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/integrations/sync_progress_source.h"
#include "core/settings/kestrun_cloud_sync_coordinator.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr double kCardWidth = 400;

// A small filled circle.
class Dot : public QWidget {
 public:
  Dot(QColor color, int size) : color_(std::move(color)), size_(size) { setFixedSize(size, size); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(0, 0, size_, size_));
  }

 private:
  QColor color_;
  int size_;
};

ThemedLabel* text(const QString& value, std::function<TextStyle()> style) {
  auto* label = new ThemedLabel(value, std::move(style));
  label->setWordWrap(true);
  return label;
}

// The card: a spinner and a bold heading over the body.
QWidget* detailsCard(const QString& heading, QWidget* body) {
  auto* card = new SurfaceFrame;
  card->setObjectName(QStringLiteral("syncDetailsCard"));
  card->setStyleResolver([] {
    const AppTheme& t = appTheme();
    return SurfaceStyle{argb(t.scheme.surface), withOpacity(argb(t.scheme.outline), 0.2), 1, 10, false, 8};
  });
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  auto* spinner = new KestrunSpinner(KestrunSpinnerSize::small, 2.0, argb(appTheme().scheme.primary));
  spinner->setFixedSize(16, 16);
  header->addWidget(spinner);
  header->addWidget(text(heading, [] { return appTheme().text.titleSmall.withWeight(700); }), 1);
  column->addLayout(header);
  column->addWidget(body);
  card->setMinimumWidth(250);
  card->setMaximumWidth(static_cast<int>(kCardWidth));
  return card;
}

QWidget* shadedBlock(QWidget* content) {
  auto* block = new SurfaceFrame;
  block->setStyleResolver([] {
    return SurfaceStyle{withOpacity(argb(appTheme().scheme.onSurface), 0.05), Qt::transparent, 0, 8};
  });
  auto* l = new QVBoxLayout(block);
  l->setContentsMargins(10, 8, 10, 8);
  l->addWidget(content);
  return block;
}

}  // namespace

double syncCardLeft(double chipX, double chipWidth, double windowWidth) {
  if (windowWidth < kCardWidth + 16) return 8;
  double left = chipX;
  if (chipX + kCardWidth > windowWidth) left = chipX + chipWidth - kCardWidth;
  return std::clamp(left, 8.0, windowWidth - kCardWidth - 8);
}

// ---------------------------------------------------------------------------------------------------------

SyncDetailsOverlay::SyncDetailsOverlay(QWidget* chip, std::function<QWidget*()> content)
    : QWidget(chip->window()), chip_(chip), build_(std::move(content)) {
  setObjectName(QStringLiteral("syncDetailsOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  rebuild();
  raise();
  show();
}

void SyncDetailsOverlay::rebuild() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = build_ ? build_() : nullptr;
  if (content_) layout()->addWidget(content_);
  place();
}

void SyncDetailsOverlay::place() {
  QWidget* window = parentWidget();
  if (!chip_ || !window) return;
  const QPoint chipPos = chip_->mapTo(window, QPoint(0, 0));
  const QSize size = sizeHint().isValid() ? sizeHint() : QSize(static_cast<int>(kCardWidth), 120);
  const int width = std::min(static_cast<int>(kCardWidth), std::max(size.width(), 250));
  const double left = syncCardLeft(chipPos.x(), chip_->width(), window->width());
  setGeometry(static_cast<int>(left), chipPos.y() + chip_->height() + 4, width,
              layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : size.height());
}

// ---------------------------------------------------------------------------------------------------------

SyncChip::SyncChip(std::function<QWidget*()> details, QWidget* parent) : QWidget(parent), details_(std::move(details)) {
  setObjectName(QStringLiteral("syncChip"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(30, 22);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(9, 5, 9, 5);
  auto* spinner = new KestrunSpinner(KestrunSpinnerSize::small, 2.0, argb(appTheme().scheme.primary));
  spinner->setFixedSize(12, 12);
  l->addWidget(spinner);
}

SyncChip::~SyncChip() { closeOverlay(); }

void SyncChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = argb(appTheme().scheme.primary);
  p.setBrush(withOpacity(primary, 0.12));
  p.setPen(hovered_ ? QPen(primary, 1) : Qt::NoPen);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
}

void SyncChip::enterEvent(QEnterEvent* e) {
  hovered_ = true;
  update();
  openOverlay();
  QWidget::enterEvent(e);
}

void SyncChip::leaveEvent(QEvent* e) {
  hovered_ = false;
  update();
  closeOverlay();
  QWidget::leaveEvent(e);
}

void SyncChip::openOverlay() {
  closeOverlay();
  if (window()) overlay_ = new SyncDetailsOverlay(this, details_);
}

void SyncChip::closeOverlay() {
  if (!overlay_) return;
  overlay_->hide();
  overlay_->deleteLater();
  overlay_ = nullptr;
}

void SyncChip::refreshOverlay() {
  if (overlay_) overlay_->rebuild();
}

// ---------------------------------------------------------------------------------------------------------

DesktopWindowTopBarSyncStatus::DesktopWindowTopBarSyncStatus(std::shared_ptr<SyncProgressSource> source, QWidget* parent)
    : QWidget(parent),
      source_(source ? std::move(source) : navigationRegistry().integrations.syncProgress),
      chip_(new SyncChip([this] { return buildDetails(); }, this)) {
  setObjectName(QStringLiteral("integrationSyncStatus"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(chip_);
  if (source_) connect(source_.get(), &SyncProgressSource::changed, this, &DesktopWindowTopBarSyncStatus::refresh);
  refresh();
}

void DesktopWindowTopBarSyncStatus::refresh() {
  const bool syncing = source_ && source_->isSyncing();
  setVisible(syncing);
  if (!syncing) chip_->closeOverlay();
  else chip_->refreshOverlay();
}

QWidget* DesktopWindowTopBarSyncStatus::buildDetails() const {
  const auto syncing = source_ ? source_->syncingIntegrations() : std::vector<SyncingIntegration>{};
  if (syncing.empty()) {
    auto* box = new SurfaceFrame;
    box->setStyleResolver([] { return SurfaceStyle{argb(appTheme().scheme.surface), Qt::transparent, 0, 8}; });
    auto* l = new QVBoxLayout(box);
    l->addWidget(text(QStringLiteral("No active syncs"), [] { return appTheme().text.bodySmall; }));
    return box;
  }
  const auto progress = source_->getAllSyncProgress();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const QColor primary = argb(appTheme().scheme.primary);
  const QColor onSurface = argb(appTheme().scheme.onSurface);
  const QColor error = argb(appTheme().scheme.error);
  for (const SyncingIntegration& integration : syncing) {
    auto* block = new QWidget;
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(new Dot(primary, 8));
    nameRow->addWidget(text(QString::fromStdString(integration.displayName),
                            [] { return appTheme().text.bodyMedium.withWeight(600); }), 1);
    lines->addLayout(nameRow);
    auto* status = text(QString::fromStdString(source_->syncStatus(integration.name).value_or("")), [] {
      TextStyle s = appTheme().text.bodySmall;
      s.color = withOpacity(argb(appTheme().scheme.onSurface), 0.7).rgba();
      return s;
    });
    QFont italic = status->label()->font();
    italic.setItalic(true);
    status->label()->setFont(italic);
    status->setContentsMargins(16, 0, 0, 0);
    lines->addWidget(status);
    if (const auto it = progress.find(integration.name); it != progress.end()) {
      for (const SyncDataTypeProgress& entry : it->second) {
        if (entry.status == SyncDataTypeStatus::failed && entry.count <= 0) continue;
        QColor dot = withOpacity(onSurface, 0.6), color = withOpacity(onSurface, 0.7);
        if (entry.status == SyncDataTypeStatus::failed) dot = color = error;
        if (entry.status == SyncDataTypeStatus::completed) {
          dot = primary;
          color = withOpacity(onSurface, 0.9);
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new Dot(dot, 5), 0, Qt::AlignVCenter);
        row->addWidget(text(QString::fromStdString(entry.getDisplayText()),
                            [color] { return appTheme().text.bodySmall.withColor(color.rgba()); }), 1);
        lines->addLayout(row);
      }
    }
    column->addWidget(shadedBlock(block));
  }
  return detailsCard(QStringLiteral("Sync in Progress"), body);
}

// ---------------------------------------------------------------------------------------------------------

KestrunCloudSyncStatusIndicator::KestrunCloudSyncStatusIndicator(std::shared_ptr<KestrunCloudSyncCoordinator> coordinator,
                                                                 QWidget* parent)
    : QWidget(parent),
      coordinator_(coordinator ? std::move(coordinator) : navigationRegistry().integrations.cloudSync),
      chip_(nullptr) {
  setObjectName(QStringLiteral("cloudSyncStatus"));
  chip_ = new SyncChip(
      [this]() -> QWidget* {
        if (!isActive()) return nullptr;
        auto* status = text(isFinnish(this) ? QStringLiteral("Synkronoidaan") : QStringLiteral("Syncing"),
                            [] { return appTheme().text.bodySmall; });
        QFont italic = status->label()->font();
        italic.setItalic(true);
        status->label()->setFont(italic);
        return detailsCard(isFinnish(this) ? QStringLiteral("Kestrun Cloud Sync") : QStringLiteral("Kestrun Cloud sync"),
                           shadedBlock(status));
      },
      this);
  const bool finnishLabel = !appLanguageOf(this) || isFinnish(this);
  chip_->setAccessibleName(finnishLabel ? QStringLiteral("Kestrun Cloud Sync") : QStringLiteral("Kestrun Cloud sync"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(chip_);
  if (coordinator_)
    connect(coordinator_.get(), &KestrunCloudSyncCoordinator::statusChanged, this,
            &KestrunCloudSyncStatusIndicator::refresh);
  refresh();
}

bool KestrunCloudSyncStatusIndicator::isActive() const {
  return coordinator_ && coordinator_->status() == KestrunCloudSyncStatus::syncing;
}

void KestrunCloudSyncStatusIndicator::refresh() {
  const bool active = isActive();
  setVisible(active);
  if (!active) chip_->closeOverlay();
  else chip_->refreshOverlay();
}

// ---------------------------------------------------------------------------------------------------------

ManualSyncRotatingIcon::ManualSyncRotatingIcon(char32_t icon, double size, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size), spin_(new QVariantAnimation(this)) {
  spin_->setStartValue(0.0);
  spin_->setEndValue(1.0);
  spin_->setDuration(1000);
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    turns_ = v.toDouble();
    update();
  });
  spin_->start();
}

QSize ManualSyncRotatingIcon::sizeHint() const {
  const int s = static_cast<int>(std::ceil(size_));
  return {s, s};
}

void ManualSyncRotatingIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(360.0 * turns_);
  const QPixmap glyph = glyphPixmap(icon_, size_, argb(appTheme().iconColor), devicePixelRatioF());
  p.drawPixmap(QPointF(-size_ / 2, -size_ / 2), glyph);
}

}  // namespace kestrun
