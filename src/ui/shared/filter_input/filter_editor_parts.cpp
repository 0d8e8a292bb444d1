#include "ui/shared/filter_input/filter_editor_parts.h"

#include <QEasingCurve>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

KestrunIconButton::Options filterIconButtonOptions(const QString& tooltip) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = 16;
  return o;
}

void runGuarded(const char* what, const std::function<void()>& action) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    LogManager::logger().error(std::string("Filter editor: ") + what + " failed", std::string(e.what()));
  } catch (...) {
    LogManager::logger().error(std::string("Filter editor: ") + what + " failed");
  }
}

AnimatedReveal::AnimatedReveal(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), size_(new QVariantAnimation(this)) {
  size_->setObjectName("revealSize");
  size_->setStartValue(0.0);
  size_->setEndValue(1.0);
  size_->setDuration(200);
  size_->setEasingCurve(QEasingCurve::InOutCubic);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content, 0, Qt::AlignCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(size_, &QVariantAnimation::valueChanged, this, [this] {
    updateGeometry();
    setVisible(progress() > 0.001);
  });
  setVisible(false);
}

double AnimatedReveal::progress() const {
  const QVariant v = size_->currentValue();
  return v.isValid() ? v.toDouble() : 0.0;
}

QSize AnimatedReveal::sizeHint() const {
  const QSize full = content_->sizeHint();
  const double p = progress();
  return QSize(static_cast<int>(full.width() * p), static_cast<int>(full.height() * p));
}

void AnimatedReveal::setShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  size_->stop();
  if (shouldReduceMotion(this)) {
    size_->setDirection(QAbstractAnimation::Forward);
    size_->setCurrentTime(shown ? size_->duration() : 0);
    updateGeometry();
    setVisible(shown);
    return;
  }
  if (shown) setVisible(true);
  size_->setDirection(shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  size_->start();
}

FilterOptionsPanel::FilterOptionsPanel(double maxWidth, double maxHeight, QWidget* parent)
    : QWidget(parent), list_(new QListWidget(this)), maxHeight_(maxHeight) {
  setObjectName("filterOptionsPanel");
  if (maxWidth > 0) setMaximumWidth(static_cast<int>(maxWidth));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 5, 8, 8);
  layout->setSpacing(0);
  // The field keeps the focus while the user picks a row.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet("QListWidget { background: transparent; }");
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    if (onChosen) runGuarded("choosing an option", [this, row] { onChosen(row); });
  });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { refresh(); });
}

void FilterOptionsPanel::setRows(std::vector<FilterOptionRow> rows) {
  rows_ = std::move(rows);
  highlighted_ = -1;
  refresh();
}

void FilterOptionsPanel::setHighlighted(int index) {
  highlighted_ = index;
  refresh();
  if (index >= 0 && index < list_->count()) list_->scrollToItem(list_->item(index));
}

QString FilterOptionsPanel::rowText(int index) const {
  return index >= 0 && index < rowCount() ? rows_[static_cast<size_t>(index)].text : QString();
}

void FilterOptionsPanel::setFooter(QWidget* footer) {
  if (footer_) footer_->deleteLater();
  footer_ = footer;
  if (footer) static_cast<QVBoxLayout*>(layout())->addWidget(footer, 0, Qt::AlignHCenter);
}

void FilterOptionsPanel::setListVisible(bool visible) { list_->setVisible(visible); }

void FilterOptionsPanel::refresh() {
  const QColor text = argb(appTheme().text.bodyMedium.color);
  QFont font = appTheme().text.bodyMedium.font();
  font.setPixelSize(12);
  list_->setFont(font);
  if (list_->count() != rowCount()) {
    list_->clear();
    for (const auto& row : rows_) list_->addItem(row.text);
  }
  int rowsHeight = 0;
  for (int i = 0; i < rowCount(); ++i) {
    auto* item = list_->item(i);
    const auto& row = rows_[static_cast<size_t>(i)];
    item->setText(row.text);
    item->setFont(font);
    item->setSizeHint(QSize(1, 24));
    item->setForeground(row.color.isValid() ? row.color : text);
    item->setBackground(i == highlighted_ ? withOpacity(QColor(Qt::blue), 0.2) : QColor(Qt::transparent));
    rowsHeight += list_->sizeHintForRow(i);
  }
  // The list takes only the height it needs, up to the panel's limit.
  const int footerHeight = footer_ && footer_->isVisible() ? footer_->sizeHint().height() : 0;
  list_->setFixedHeight(std::max(0, std::min(rowsHeight + 2, static_cast<int>(maxHeight_) - 8 - footerHeight)));
  update();
}

void FilterOptionsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& scheme = appTheme().scheme;
  const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -4);
  // Elevation 4: a few soft layers under the box.
  p.setPen(Qt::NoPen);
  for (int i = 3; i >= 1; --i) {
    p.setBrush(withOpacity(argb(scheme.shadow), 0.05));
    p.drawRoundedRect(box.translated(0, 1).adjusted(-i / 2.0, 0, i / 2.0, i), 8 + i, 8 + i);
  }
  p.setBrush(argb(scheme.surface));
  p.setPen(QPen(argb(scheme.outlineVariant), 1));
  p.drawRoundedRect(box, 8, 8);
}

}  // namespace kestrun
