#include "ui/kestrun_ui_library/kestrun_widgets/template_card/training_session_template_widget.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <limits>

#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/template_card/workout_structure_strip.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

QString qstr(const std::string& s) { return QString::fromStdString(s); }

QColor classColor(const std::string& intensityClass) {
  return argb(intensityClassColor(intensityClass, ThemeManager::instance().brightness()));
}

TextStyle monoStyle(double size, int weight, QColor color) {
  TextStyle s{size, weight, 0, 0, color.rgba()};
  s.family = QStringLiteral("JetBrainsMono");
  return s;
}

char32_t chipGlyph(TemplateMetricChip kind) {
  switch (kind) {
    case TemplateMetricChip::plannedTime: return 0xE087;  // clock
    case TemplateMetricChip::load: return 0xE0D2;         // flame
    case TemplateMetricChip::distance: return 0xE14B;     // ruler
    case TemplateMetricChip::intensity: return 0xE1BF;    // gauge
    case TemplateMetricChip::energy: return 0xE1B4;       // zap
    case TemplateMetricChip::climbing: return 0xE231;     // mountain
  }
  return glyph::activity;
}

// A small rounded box with an icon and a text, both in the muted colour.
class TemplateMetricChipView : public QWidget {
 public:
  TemplateMetricChipView(char32_t icon, const QString& text) : icon_(icon), text_(text) {
    setObjectName(QStringLiteral("templateMetricChip"));
    setAccessibleName(text);
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(textStyle().font());
    return {static_cast<int>(std::ceil(6 + 12 + 4 + fm.horizontalAdvance(text_) + 6)), 20};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(appTheme().scheme.surfaceContainerHighest));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    const QColor muted = argb(appTheme().scheme.onSurfaceVariant);
    p.drawPixmap(QPointF(6, (height() - 12) / 2.0), glyphPixmap(icon_, 12, muted, devicePixelRatioF()));
    p.setPen(muted);
    p.setFont(textStyle().font());
    p.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  static TextStyle textStyle() { return appTheme().text.bodySmall.withSize(11).withColor(appTheme().scheme.onSurfaceVariant); }
  char32_t icon_;
  QString text_;
};

QWidget* flowOf(const std::vector<QWidget*>& items, int hSpacing, int vSpacing) {
  auto* box = new QWidget();
  auto* flow = new FlowLayout(box, 0, hSpacing, vSpacing);
  for (auto* w : items) flow->addWidget(w);
  return box;
}

QWidget* metricChipsRow(const TrainingSessionTemplateData& data) {
  std::vector<QWidget*> chips;
  for (const auto& chip : templateMetricChips(data)) chips.push_back(new TemplateMetricChipView(chipGlyph(chip.kind), qstr(chip.text)));
  auto* row = flowOf(chips, 8, 4);
  row->setObjectName(QStringLiteral("templateMetricChips"));
  return row;
}

QWidget* tagsRow(const TrainingSessionTemplateData& data) {
  std::vector<QWidget*> tags;
  for (const auto& tag : data.tags) tags.push_back(new TagChipSquared(qstr(tag.name), qstr(tag.colorHex), 0.8));
  auto* row = flowOf(tags, 6, 4);
  row->setObjectName(QStringLiteral("templateTags"));
  return row;
}

// A fixed-height window on a wrapping row: what does not fit the first line is cut off.
QWidget* oneLine(QWidget* row, int height) {
  auto* clip = new QWidget();
  clip->setFixedHeight(height);
  auto* l = new QVBoxLayout(clip);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(row, 0, Qt::AlignTop);
  l->addStretch(1);
  return clip;
}

QWidget* gap(int height) {
  auto* g = new QWidget();
  g->setFixedHeight(height);
  return g;
}

// Monospace text on a rounded fill: the step badge and the intensity-target pill.
class PhaseTextBox : public QWidget {
 public:
  PhaseTextBox(const QString& text, QColor color, QColor fill, int weight, double radius)
      : text_(text), color_(color), fill_(fill), weight_(weight), radius_(radius) {
    setMinimumHeight(20);
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(font());
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(text_) + 12)), 20};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    p.setPen(color_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QFont font() const { return monoStyle(10.5, weight_, color_).font(); }
  QString text_;
  QColor color_, fill_;
  int weight_;
  double radius_;
};

QWidget* phaseRow(const WorkoutStepData& step, size_t index) {
  const QColor c = classColor(step.intensityClass);
  auto* row = new QWidget();
  row->setObjectName(QStringLiteral("templatePhaseRow"));
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(10, 8, 10, 8);
  l->setSpacing(0);
  auto* badge = new PhaseTextBox(qstr(templateStepBadge(step, index)), c, withOpacity(c, 0.14), 700, 5);
  badge->setFixedWidth(30);
  l->addWidget(badge);
  l->addSpacing(10);
  auto* name = new KestrunText(qstr(step.name), [] {
    return appTheme().text.bodyMedium.withSize(12.5).withWeight(600).withColor(appTheme().scheme.onSurface);
  });
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(name, 1);
  l->addSpacing(8);
  // The monospace face keeps the figures of the lengths aligned.
  KestrunTextOptions tabular;
  tabular.alignment = Qt::AlignRight | Qt::AlignVCenter;
  l->addWidget(new KestrunText(qstr(formatStepLength(step.lengthUnit, step.lengthValue)),
                               [] { return monoStyle(11.5, 400, argb(appTheme().scheme.onSurfaceVariant)); }, tabular));
  if (step.intensityTarget) {
    l->addSpacing(6);
    auto* pill = new PhaseTextBox(qstr(*step.intensityTarget), c, argb(appTheme().scheme.surfaceContainerHigh), 600, 4);
    pill->setObjectName(QStringLiteral("templateTargetPill"));
    l->addWidget(pill);
  }
  return row;
}

// Rows of the top-level steps in a rounded outline, divided by hairlines.
QWidget* structureListOf(const std::vector<WorkoutStepData>& structure) {
  auto* box = new SurfaceFrame();
  box->setObjectName(QStringLiteral("templateStructureList"));
  box->setStyleResolver([] {
    SurfaceStyle s;
    s.border = withOpacity(argb(appTheme().scheme.outlineVariant), 0.55);
    s.borderWidth = 1;
    s.radius = 8;
    return s;
  });
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(1, 1, 1, 1);
  col->setSpacing(0);
  for (size_t i = 0; i < structure.size(); ++i) {
    if (i > 0) col->addWidget(kestrunDivider([] { return withOpacity(argb(appTheme().scheme.outlineVariant), 0.45); }));
    col->addWidget(phaseRow(structure[i], i));
  }
  return box;
}

KestrunText* titleText(const std::string& title) {
  KestrunTextOptions o;
  o.maxLines = 2;
  o.alignment = Qt::AlignLeft | Qt::AlignTop;
  auto* t = new KestrunText(qstr(title), [] { return appTheme().text.titleSmall.withWeight(700); }, o);
  t->setObjectName(QStringLiteral("templateTitle"));
  return t;
}

KestrunText* descriptionText(const std::string& description, int maxLines) {
  KestrunTextOptions o;
  o.maxLines = maxLines;
  o.alignment = Qt::AlignLeft | Qt::AlignTop;
  auto* t = new KestrunText(qstr(description),
                            [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); }, o);
  t->setObjectName(QStringLiteral("templateDescription"));
  return t;
}

}  // namespace

TrainingSessionTemplateWidget::TrainingSessionTemplateWidget(TrainingSessionTemplateData data,
                                                             TrainingSessionTemplateConfiguration configuration, bool tile,
                                                             QWidget* parent)
    : QWidget(parent), data_(std::move(data)), configuration_(std::move(configuration)), tile_(tile) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (tile_) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  rebuild();
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &TrainingSessionTemplateWidget::rebuild);
}

void TrainingSessionTemplateWidget::rebuild() {
  if (body_) body_->deleteLater();
  strip_ = nullptr;
  structureList_ = nullptr;
  if (tile_)
    buildTile();
  else
    buildFull();
  layout()->addWidget(body_);
}

void TrainingSessionTemplateWidget::buildTile() {
  body_ = new QWidget();
  auto* col = new QVBoxLayout(body_);
  col->setContentsMargins(4, 0, 4, 0);
  col->setSpacing(0);
  col->addWidget(titleText(data_.title));
  stripGap_ = gap(10);
  strip_ = new WorkoutStructureStrip(data_.structure, classColor("active"));
  chipsGap_ = gap(8);
  chips_ = oneLine(metricChipsRow(data_), 22);
  descriptionGap_ = gap(6);
  description_ = descriptionText(data_.description.value_or(""), 2);
  tagsGap_ = gap(6);
  tags_ = oneLine(tagsRow(data_), 22);
  for (QWidget* w : {stripGap_, static_cast<QWidget*>(strip_), chipsGap_, chips_, descriptionGap_, description_, tagsGap_, tags_})
    col->addWidget(w);
  col->addStretch(1);
  applyTileLayout();
}

void TrainingSessionTemplateWidget::applyTileLayout() {
  if (!tile_ || !strip_) return;
  const double h = unbounded_ ? std::numeric_limits<double>::infinity() : height();
  tileLayout_ = templateTileLayout(data_, h);
  const auto show = [](QWidget* gapWidget, QWidget* part, bool visible) {
    gapWidget->setVisible(visible);
    part->setVisible(visible);
  };
  show(stripGap_, strip_, tileLayout_.showStrip);
  if (tileLayout_.showStrip) strip_->setFixedHeight(static_cast<int>(std::round(tileLayout_.stripHeight)));
  show(chipsGap_, chips_, tileLayout_.showChips);
  show(descriptionGap_, description_, tileLayout_.showDescription);
  show(tagsGap_, tags_, tileLayout_.showTags);
}

void TrainingSessionTemplateWidget::setUnboundedHeight(bool unbounded) {
  unbounded_ = unbounded;
  setSizePolicy(QSizePolicy::Preferred, unbounded ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  applyTileLayout();
  updateGeometry();
}

void TrainingSessionTemplateWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (tile_ && !unbounded_) applyTileLayout();
}

QSize TrainingSessionTemplateWidget::sizeHint() const { return body_ ? body_->sizeHint() : QSize(280, 120); }

void TrainingSessionTemplateWidget::buildFull() {
  const bool embedded = configuration_.embeddedInCard;
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // Taps anywhere on the header toggle the card.
  header_ = new TapTarget([this] { toggleExpanded(); });
  header_->setObjectName(QStringLiteral("templateHeader"));
  auto* hl = new QVBoxLayout(header_);
  hl->setContentsMargins(0, 0, 0, 12);
  hl->setSpacing(0);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  titleRow->addWidget(titleText(data_.title), 1);
  chevron_ = new GlyphLabel(expanded_ ? glyph::chevronUp : glyph::chevronDown, 18);
  titleRow->addWidget(chevron_, 0, Qt::AlignTop);
  hl->addLayout(titleRow);
  if (data_.description) hl->addWidget(descriptionText(*data_.description, 0));
  hl->addSpacing(8);
  hl->addWidget(metricChipsRow(data_));
  if (!data_.tags.empty()) {
    hl->addSpacing(8);
    hl->addWidget(tagsRow(data_));
  }
  col->addWidget(header_);

  expandable_ = new QWidget();
  expandable_->setObjectName(QStringLiteral("templateExpandable"));
  auto* el = new QVBoxLayout(expandable_);
  el->setContentsMargins(0, 0, 0, 0);
  el->setSpacing(0);
  el->addWidget(kestrunDivider());
  auto* expanded = new SurfaceFrame();
  if (embedded)
    expanded->setStyleResolver([] { return SurfaceStyle{withOpacity(argb(appTheme().scheme.surfaceContainerHighest), 0.45)}; });
  auto* xl = new QVBoxLayout(expanded);
  xl->setContentsMargins(embedded ? 12 : 0, 12, embedded ? 12 : 0, embedded ? 12 : 0);
  xl->setSpacing(0);
  if (!data_.structure.empty()) {
    xl->addWidget(new KestrunText(QStringLiteral("Structure"), [] { return appTheme().text.labelLarge.withWeight(600); }));
    xl->addSpacing(8);
    structureList_ = structureListOf(data_.structure);
    xl->addWidget(structureList_);
  }
  el->addWidget(expanded);
  col->addWidget(expandable_);
  expandable_->setMaximumHeight(expanded_ ? QWIDGETSIZE_MAX : 0);
  expandable_->setVisible(expanded_);

  if (embedded) {
    body_ = content;
  } else {
    KestrunCardOptions frame;
    frame.padding = 16;
    body_ = new KestrunCard(content, frame);
  }
}

void TrainingSessionTemplateWidget::toggleExpanded() {
  if (tile_ || !expandable_) return;
  expanded_ = !expanded_;
  chevron_->setGlyph(expanded_ ? glyph::chevronUp : glyph::chevronDown);
  if (!reveal_) {
    reveal_ = new QVariantAnimation(this);
    reveal_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(reveal_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      if (expandable_) expandable_->setMaximumHeight(v.toInt());
    });
    connect(reveal_, &QVariantAnimation::finished, this, [this] {
      if (!expandable_) return;
      expandable_->setVisible(expanded_);
      expandable_->setMaximumHeight(expanded_ ? QWIDGETSIZE_MAX : 0);
    });
  }
  const int full = expandable_->sizeHint().height();
  reveal_->stop();
  reveal_->setDuration(shouldReduceMotion(this) ? 0 : 300);
  reveal_->setStartValue(expanded_ ? 0 : expandable_->height());
  reveal_->setEndValue(expanded_ ? full : 0);
  expandable_->setVisible(true);
  reveal_->start();
}

}  // namespace kestrun
