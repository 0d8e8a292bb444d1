#include "ui/shared/tag_input/tag_input_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

class SuggestionRow : public QWidget {
 public:
  SuggestionRow(const AbstractTagEntry& tag, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(8, 4, 8, 4);
    l->addWidget(new TagChipSquared(tag.displayName(), tag.color, 0.9));
    l->addStretch(1);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("tagSuggestion"));
    setProperty("displayName", tag.displayName());
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

TagInputField::TagInputField(std::function<void(const QString&)> onTagSubmitted, double expandedWidth,
                             std::shared_ptr<TagSuggestionSource> suggestions, std::optional<char32_t> icon,
                             Scheduler scheduler, QWidget* parent)
    : QWidget(parent),
      onSubmitted_(std::move(onTagSubmitted)),
      expandedWidth_(expandedWidth),
      source_(std::move(suggestions)),
      scheduler_(std::move(scheduler)),
      anim_(new QVariantAnimation(this)) {
  if (!scheduler_) scheduler_ = [this](int ms, std::function<void()> f) { QTimer::singleShot(ms, this, std::move(f)); };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Add tag");
  addButton_ = new KestrunIconButton(icon.value_or(glyph::plus), [this] { expand(); }, o);
  row->addWidget(addButton_);
  editor_ = new QWidget();
  auto* er = new QHBoxLayout(editor_);
  er->setContentsMargins(0, 0, 0, 0);
  er->setSpacing(0);
  field_ = new QLineEdit();
  field_->setObjectName(QStringLiteral("tagNameField"));
  field_->setPlaceholderText(QStringLiteral("Tag name"));
  field_->setFrame(false);
  field_->setTextMargins(8, 0, 8, 0);
  field_->setFont(appTheme().text.bodySmall.font());
  field_->installEventFilter(this);
  er->addWidget(field_);
  er->addSpacing(4);
  KestrunIconButton::Options so;
  so.tooltip = QStringLiteral("Save tag");
  er->addWidget(new KestrunIconButton(glyph::check, [this] { handleSubmit(); }, so));
  er->addSpacing(2);
  KestrunIconButton::Options co;
  co.tooltip = QStringLiteral("Cancel");
  er->addWidget(new KestrunIconButton(glyph::close, [this] { collapse(); }, co));
  editor_->hide();
  row->addWidget(editor_);
  anim_->setDuration(200);
  anim_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    animValue_ = v.toDouble();
    layoutField();
  });
  connect(field_, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { handleSubmit(); });
}

TagInputField::~TagInputField() {
  *alive_ = false;
  if (overlay_) delete overlay_;
}

int TagInputField::fieldWidth() const {
  const double b = isMobileSize(this) ? 38 : 26;
  double room = std::numeric_limits<double>::infinity();
  if (parentWidget() && parentWidget()->layout()) room = parentWidget()->width() - (4 + b + 2 + b);
  if (room < 0) room = 0;
  return static_cast<int>(std::min(expandedWidth_ * animValue_, room));
}

void TagInputField::layoutField() {
  field_->setFixedWidth(fieldWidth());
  updateGeometry();
}

void TagInputField::resizeEvent(QResizeEvent*) {
  if (overlay_ && overlay_->isVisible()) overlay_->move(field_->mapTo(window(), QPoint(0, 35)));
}

void TagInputField::expand() {
  expanded_ = true;
  addButton_->hide();
  editor_->show();
  anim_->stop();
  anim_->setStartValue(animValue_);
  anim_->setEndValue(1.0);
  anim_->start();
  animValue_ = anim_->duration() == 0 ? 1.0 : animValue_;
  layoutField();
  auto alive = alive_;
  scheduler_(100, [this, alive] {
    if (*alive && expanded_) field_->setFocus();
  });
}

void TagInputField::collapse() {
  if (!expanded_) return;
  anim_->stop();
  animValue_ = 0;
  expanded_ = false;
  field_->clear();
  hideSuggestions();
  editor_->hide();
  addButton_->show();
  layoutField();
}

void TagInputField::onTextChanged() {
  if (!expanded_) return;
  const QString text = field_->text();
  suggestions_ = source_ ? source_->getAbstractTagSuggestions(text) : std::vector<AbstractTagEntry>{};
  if (!suggestions_.empty() && !text.isEmpty()) showSuggestionsOverlay();
  else hideSuggestions();
}

void TagInputField::showSuggestionsOverlay() {
  if (overlay_) delete overlay_;
  QWidget* host = window();
  auto* panel = new SurfaceFrame(host);
  panel->setObjectName(QStringLiteral("tagSuggestions"));
  panel->setStyleResolver([] {
    const ColorScheme& s = appTheme().scheme;
    return SurfaceStyle{argb(s.surface), withOpacity(argb(s.outline), 0.2), 1, 8, false, 4};
  });
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(8, 8, 8, 8);
  col->setSpacing(0);
  for (const AbstractTagEntry& tag : suggestions_) {
    const QString name = tag.displayName();
    col->addWidget(new SuggestionRow(tag, [this, name] { selectSuggestion(name); }));
  }
  panel->setFixedWidth(300);
  panel->setMaximumHeight(200);
  panel->adjustSize();
  panel->move(field_->mapTo(host, QPoint(0, 35)));
  panel->show();
  panel->raise();
  overlay_ = panel;
  suggestionsShown_ = true;
}

void TagInputField::hideSuggestions() {
  if (overlay_) {
    overlay_->hide();
    overlay_->deleteLater();
    overlay_ = nullptr;
  }
  suggestionsShown_ = false;
}

void TagInputField::handleSubmit() {
  const QString name = field_->text().trimmed();
  if (name.isEmpty()) return;
  if (onSubmitted_) onSubmitted_(name);
  field_->clear();
  collapse();
}

void TagInputField::selectSuggestion(const QString& displayName) {
  field_->setText(displayName);
  hideSuggestions();
  auto alive = alive_;
  scheduler_(50, [this, alive] {
    if (*alive) handleSubmit();
  });
}

bool TagInputField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::FocusOut && expanded_ && !suggestionsShown_) {
    auto alive = alive_;
    scheduler_(100, [this, alive] {
      if (*alive && expanded_ && !field_->hasFocus() && !suggestionsShown_) collapse();
    });
  }
  return false;
}

}  // namespace kestrun
