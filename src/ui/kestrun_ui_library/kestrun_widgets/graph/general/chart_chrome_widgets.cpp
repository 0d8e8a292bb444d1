#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_chrome_widgets.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/kernel/flag_notifier.h"
#include "ui/kestrun_ui_library/common/components/dashboard/base_dashboard_widget_wrapper.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

namespace {

QColor alpha(Argb argb, double a) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(a);
  return c;
}

QVariantAnimation* makeAnimation(QObject* owner, int ms, QEasingCurve::Type curve,
                                 std::function<void(double)> onValue) {
  auto* a = new QVariantAnimation(owner);
  a->setDuration(ms);
  a->setEasingCurve(curve);
  QObject::connect(a, &QVariantAnimation::valueChanged, owner,
                   [onValue = std::move(onValue)](const QVariant& v) { onValue(v.toDouble()); });
  return a;
}

void animateTo(QVariantAnimation* a, double from, double to) {
  a->stop();
  if (from == to) return;
  a->setStartValue(from);
  a->setEndValue(to);
  a->start();
}

constexpr double kRowHeight = 20;  // a 14 swatch padded 3 above and below

}  // namespace

// ---- CorrelationOverlay ----------------------------------------------------------------------------------

CorrelationOverlay::CorrelationOverlay(CorrelationDisplayData data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)) {
  setObjectName(QStringLiteral("correlation-overlay"));
  focus_ = defaultCorrelationFocus(data_);
  hoverAnimation_ = makeAnimation(this, 150, QEasingCurve::OutCubic, [this](double v) {
    hover_ = v;
    update();
  });
  slideAnimation_ = makeAnimation(this, 180, QEasingCurve::OutCubic, [this](double v) {
    right_ = v;
    place();
  });
  setMouseTracking(true);
  place();
}

void CorrelationOverlay::setData(CorrelationDisplayData data) {
  data_ = std::move(data);
  focus_ = correlationFocusAfterUpdate(focus_, data_);
  place();
  update();
}

void CorrelationOverlay::setFocusMetric(const std::string& name) {
  focus_ = name;
  place();
  update();
}

bool CorrelationOverlay::isCompact() const { return correlationCardIsCompact(window()->width()); }
double CorrelationOverlay::cardWidth() const { return correlationCardWidth(window()->width()); }

QSize CorrelationOverlay::cardSize() const {
  if (focus_.empty()) return {0, 0};
  const auto* row = data_.correlationMatrix.find(focus_);
  if (!row || row->empty()) return {0, 0};
  const double vertical = isCompact() ? 12 : 16;
  const double h = vertical + 14 + 4 + kRowHeight * static_cast<double>(row->size());
  return {static_cast<int>(cardWidth()), static_cast<int>(std::ceil(h))};
}

double CorrelationOverlay::targetRight() const { return CardHoverScope::of(this) ? 48 : 8; }

void CorrelationOverlay::place() {
  if (!parentWidget()) return;
  const QSize size = cardSize();
  // Room for the shadow around the card.
  const int margin = 12;
  setGeometry(static_cast<int>(parentWidget()->width() - right_ - size.width()) - margin, 8 - margin,
              size.width() + 2 * margin, size.height() + 2 * margin);
  setVisible(size.width() > 0);
}

void CorrelationOverlay::followCardHover() {
  auto* notifier = CardHoverScope::notifierOf(this);
  if (notifier == cardHover_) return;
  if (cardHover_) disconnect(cardHover_, nullptr, this, nullptr);
  cardHover_ = notifier;
  if (notifier)
    connect(notifier, &FlagNotifier::changed, this, [this] { animateTo(slideAnimation_, right_, targetRight()); });
  right_ = targetRight();
  place();
}

void CorrelationOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followCardHover();
}

void CorrelationOverlay::setHoveredNow(bool hovered) {
  hoverAnimation_->stop();
  hover_ = hovered ? 1 : 0;
  update();
}

void CorrelationOverlay::animateHover(bool hovered) { animateTo(hoverAnimation_, hover_, hovered ? 1 : 0); }
void CorrelationOverlay::enterEvent(QEnterEvent*) { animateHover(true); }
void CorrelationOverlay::leaveEvent(QEvent*) { animateHover(false); }

void CorrelationOverlay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const auto* row = data_.correlationMatrix.find(focus_);
  if (!row) return;
  const double top = 12 + (isCompact() ? 6 : 8) + 14 + 4;
  const double index = std::floor((event->position().y() - top) / kRowHeight);
  if (index < 0 || index >= static_cast<double>(row->size())) return;
  auto it = row->begin();
  std::advance(it, static_cast<ptrdiff_t>(index));
  setFocusMetric(it->first);
}

void CorrelationOverlay::paintEvent(QPaintEvent*) {
  const QSize size = cardSize();
  if (size.isEmpty()) return;
  const auto* row = data_.correlationMatrix.find(focus_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const auto& theme = appTheme();
  const bool dark = theme.isDark();
  p.setOpacity(0.42 + (0.95 - 0.42) * hover_);
  const QRectF card(12, 12, size.width(), size.height());
  // Shadow: black at 18 %, blurred about 10, 4 down.
  for (int i = 5; i >= 1; --i) {
    QColor s(0, 0, 0, static_cast<int>(255 * 0.18 / 5.0));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawRoundedRect(card.translated(0, 4).adjusted(-i, -i, i, i), 10 + i, 10 + i);
  }
  p.setBrush(dark ? QColor(0x1C, 0x1C, 0x20, 235) : QColor(255, 255, 255, 235));
  p.setPen(QPen(alpha(theme.dividerColor, dark ? 0.28 : 0.16), 1));
  p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

  const bool compact = isCompact();
  const double padL = 8, padT = compact ? 6 : 8, padR = compact ? 6 : 8;
  const double left = card.left() + padL, right = card.right() - padR;
  double y = card.top() + padT;
  const QColor text = QColor::fromRgba(theme.scheme.onSurface);
  QColor textFaded = text;
  textFaded.setAlphaF(hover_);
  // Title row: the focus colour square and "<focus> vs".
  const auto* focusColor = data_.variableColors.find(focus_);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(focusColor ? *focusColor : theme.scheme.primary));
  p.drawRoundedRect(QRectF(left, y + 2.5, 9, 9), 2, 2);
  QFont titleFont = theme.text.labelSmall.withWeight(700).font();
  p.setFont(titleFont);
  p.setPen(textFaded);
  const QRectF titleBox(left + 15, y, right - left - 15, 14);
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(titleFont).elidedText(QString::fromStdString(focus_) + QStringLiteral(" vs"),
                                                 Qt::ElideRight, titleBox.width()));
  y += 14 + 4;
  const QFont nameFont = theme.text.labelSmall.font();
  const QFont valueFont = theme.text.labelSmall.withWeight(600).font();
  for (const auto& [name, r] : *row) {
    const QRectF swatch(left + 2, y + 3, 14, 14);
    p.setBrush(QColor::fromRgba(correlationColor(dark, r)));
    p.setPen(QPen(alpha(theme.dividerColor, 0.25), 0.5));
    p.drawRoundedRect(swatch, 3, 3);
    const QString value = QString::fromStdString(correlationCoefficientText(r));
    const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value);
    p.setPen(textFaded);
    p.setFont(valueFont);
    p.drawText(QRectF(right - 2 - valueWidth, y, valueWidth + 1, kRowHeight), Qt::AlignRight | Qt::AlignVCenter, value);
    p.setFont(nameFont);
    const QRectF nameBox(swatch.right() + 7, y, std::max(0.0, right - 2 - valueWidth - 4 - swatch.right() - 7), kRowHeight);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(QString::fromStdString(name), Qt::ElideRight, nameBox.width()));
    y += kRowHeight;
  }
}

CorrelationOverlay* wrapWithCorrelationOverlay(QWidget* chart, CorrelationMode mode,
                                               const std::optional<CorrelationDisplayData>& data,
                                               bool showCorrelations) {
  if (!showCorrelations || mode == CorrelationMode::none || !data || !data->hasValidData() || !chart->parentWidget())
    return nullptr;
  auto* overlay = new CorrelationOverlay(*data, chart->parentWidget());
  overlay->raise();
  return overlay;
}

// ---- ChartInspectGestureLayer ----------------------------------------------------------------------------

ChartInspectGestureLayer::ChartInspectGestureLayer(ChartInspectController& controller, ChartHoverController& hover,
                                                   std::function<void(double)> onInspectX,
                                                   std::function<void(QPointF)> onContextMenu, QWidget* parent)
    : QWidget(parent),
      gestures_(std::make_unique<ChartInspectGestures>(controller, hover, ChartInspectGeometry{}, std::move(onInspectX),
                                                       std::move(onContextMenu))),
      longPress_(new QTimer(this)) {
  setObjectName(QStringLiteral("chart-inspect-gestures"));
  longPress_->setSingleShot(true);
  longPress_->setInterval(kLongPressMs);
  connect(longPress_, &QTimer::timeout, this, [this] {
    if (!pressed_ || moved_) return;
    longPressed_ = true;
    gestures_->longPress(pressLocal_, pressGlobal_);  // haptics: none on the desktop
  });
}

ChartInspectGestureLayer::~ChartInspectGestureLayer() = default;

void ChartInspectGestureLayer::setGeometryInputs(const ChartInspectGeometry& geometry) { gestures_->setGeometry(geometry); }

void ChartInspectGestureLayer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  moved_ = false;
  longPressed_ = false;
  pressLocal_ = event->position();
  pressGlobal_ = event->globalPosition();
  gestures_->tapDown(pressLocal_, pressGlobal_);
  longPress_->start();
  event->accept();
}

void ChartInspectGestureLayer::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseMoveEvent(event);
  if ((event->position() - pressLocal_).manhattanLength() > 6) {
    moved_ = true;
    longPress_->stop();
  }
  if (moved_) gestures_->drag(event->position());
  event->accept();
}

void ChartInspectGestureLayer::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  longPress_->stop();
  if (!moved_ && !longPressed_) gestures_->tap();
  event->accept();
}

// ---- ChartInspectActiveIndicator -------------------------------------------------------------------------

ChartInspectActiveIndicator::ChartInspectActiveIndicator(ChartInspectController& controller,
                                                         ChartHoverController& hover, QString label, QWidget* parent)
    : QWidget(parent), controller_(controller), hover_(hover), label_(std::move(label)) {
  setObjectName(QStringLiteral("chart-inspect-pill"));
  setCursor(Qt::PointingHandCursor);
  connect(&controller_, &ChartInspectController::changed, this, &ChartInspectActiveIndicator::sync);
  sync();
}

void ChartInspectActiveIndicator::setRightInset(double inset) {
  rightInset_ = inset;
  sync();
}

QSize ChartInspectActiveIndicator::sizeHint() const {
  const QFont f = appTheme().text.labelMedium.withWeight(600).font();
  const double text = QFontMetricsF(f).horizontalAdvance(label_);
  return {static_cast<int>(std::ceil(8 + text + 4 + 14 + 8)),
          static_cast<int>(std::ceil(std::max(QFontMetricsF(f).height(), 14.0) + 8))};
}

void ChartInspectActiveIndicator::sync() {
  const bool active = controller_.isActive();
  if (active && parentWidget()) {
    const QSize s = sizeHint();
    setGeometry(static_cast<int>(parentWidget()->width() - rightInset_ - 6 - s.width()), 6, s.width(), s.height());
    raise();
  }
  setVisible(active);
}

void ChartInspectActiveIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const Argb primary = appTheme().scheme.primary;
  p.setBrush(alpha(primary, 0.12));
  p.setPen(QPen(alpha(primary, 0.4), 1));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  const QFont f = appTheme().text.labelMedium.withWeight(600).font();
  p.setFont(f);
  p.setPen(QColor::fromRgba(primary));
  const double text = QFontMetricsF(f).horizontalAdvance(label_);
  p.drawText(QRectF(8, 0, text + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
  QFont icon(iconFontFamily());
  icon.setPixelSize(14);
  p.setFont(icon);
  p.drawText(QRectF(8 + text + 4, 0, 14, height()), Qt::AlignCenter, QString(QChar(0xE1B2)));
}

void ChartInspectActiveIndicator::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  controller_.deactivate();
  hover_.hide();
}

// ---- GraphFloatingTitle ----------------------------------------------------------------------------------

GraphFloatingTitle::GraphFloatingTitle(QString title, QWidget* trailing, ChartHoverController& hover, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), trailing_(trailing), hover_(hover) {
  setObjectName(QStringLiteral("graph-floating-title"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (trailing_) {
    trailing_->setParent(this);
    trailing_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  effect_ = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(effect_);
  effect_->setOpacity(targetOpacity());
  fade_ = makeAnimation(this, 150, QEasingCurve::Linear, [this](double v) { effect_->setOpacity(v); });
  connect(&hover_, &ChartHoverController::changed, this, &GraphFloatingTitle::retarget);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    effect_->setOpacity(targetOpacity());
    update();
  });
}

double GraphFloatingTitle::targetOpacity() const {
  return floatingTitleOpacity(hover_.highlightX().has_value(), CardHoverScope::of(this), appTheme().isDark());
}

double GraphFloatingTitle::currentOpacity() const { return effect_->opacity(); }

void GraphFloatingTitle::retarget() { animateTo(fade_, effect_->opacity(), targetOpacity()); }

void GraphFloatingTitle::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  auto* notifier = CardHoverScope::notifierOf(this);
  if (notifier != cardHover_) {
    if (cardHover_) disconnect(cardHover_, nullptr, this, nullptr);
    cardHover_ = notifier;
    if (notifier) connect(notifier, &FlagNotifier::changed, this, &GraphFloatingTitle::retarget);
  }
  fade_->stop();
  effect_->setOpacity(targetOpacity());
}

void GraphFloatingTitle::setInsets(double left, double right) {
  left_ = left;
  right_ = right;
  place();
}

void GraphFloatingTitle::place() {
  if (!parentWidget()) return;
  const QFont f = appTheme().text.titleMedium.withSize(16).withWeight(600).font();
  const int h = static_cast<int>(std::ceil(16 * 1.2)) + 16;
  setGeometry(static_cast<int>(left_), 0, std::max(0, static_cast<int>(parentWidget()->width() - left_ - right_)), h);
  (void)f;
}

QRectF GraphFloatingTitle::titleRect() const {
  const QRectF inner = QRectF(rect()).adjusted(8, 8, -8, -8);
  if (!trailing_) return inner;
  const double titleWidth = (inner.width() - 12) * 3 / 5;
  return QRectF(inner.left(), inner.top(), std::max(0.0, titleWidth), inner.height());
}

void GraphFloatingTitle::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!trailing_) return;
  const QRectF inner = QRectF(rect()).adjusted(8, 8, -8, -8);
  const QFont f = appTheme().text.titleMedium.withSize(16).withWeight(600).font();
  // Loose flex 3 : 2: the title takes what it needs up to its share, the legend the rest.
  const double titleShare = (inner.width() - 12) * 3 / 5;
  const double titleWidth = std::min(titleShare, QFontMetricsF(f).horizontalAdvance(title_) + 1);
  const double legendWidth = std::min<double>(inner.width() - 12 - titleWidth, trailing_->sizeHint().width());
  trailing_->setGeometry(static_cast<int>(inner.left() + titleWidth + 12), static_cast<int>(inner.top()),
                         std::max(0, static_cast<int>(legendWidth)), static_cast<int>(inner.height()));
}

void GraphFloatingTitle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const auto& theme = appTheme();
  const QFont f = theme.text.titleMedium.withSize(16).withWeight(600).font();
  p.setFont(f);
  p.setPen(theme.isDark() ? QColor(Qt::white) : QColor::fromRgba(theme.scheme.onSurface));
  const QRectF box = titleRect();
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(f).elidedText(title_, Qt::ElideRight, box.width()));
}

}  // namespace kestrun
