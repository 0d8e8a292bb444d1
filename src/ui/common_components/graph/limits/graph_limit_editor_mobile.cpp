#include "ui/common_components/graph/limits/graph_limit_editor_mobile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/common_components/graph/limits/graph_limit_rules.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QString typeName(LimitType t) { return QString::fromStdString(std::string(toName(t))); }

class Dot : public QWidget {
 public:
  explicit Dot(ArgbColor color) : color_(color) { setFixedSize(12, 12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(color_));
    p.drawEllipse(rect());
  }

 private:
  ArgbColor color_;
};

KestrunDropdownButton* typeDropdown(std::optional<LimitType> value, std::function<void(LimitType)> onChanged) {
  KestrunDropdownButton::Options o;
  o.hint = QStringLiteral("Type");
  return makeKestrunDropdown<LimitType>(std::vector<LimitType>{LimitType::moreThan, LimitType::lessThan}, value, typeName, std::move(onChanged), o);
}

}  // namespace

GraphLimitEditorMobile::GraphLimitEditorMobile(std::vector<GraphLimit> limits, GraphLimitsChanged onChanged,
                                               GraphLimitEditorEnvironment environment, QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<GraphLimitEditState>(std::move(limits), std::move(onChanged), environment)),
      selectedType_(kNewLimitDefaultType),
      selectedColor_(kLimitBlueAccent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

GraphLimitEditorMobile::~GraphLimitEditorMobile() { state_->detach(); }

std::optional<size_t> GraphLimitEditorMobile::editingIndex() const {
  if (!editingId_) return std::nullopt;
  const auto& limits = state_->limits();
  for (size_t i = 0; i < limits.size(); ++i)
    if (limits[i].id == *editingId_) return i;
  return std::nullopt;
}

void GraphLimitEditorMobile::setLimits(const std::vector<GraphLimit>& limits) {
  const auto old = state_->limits();
  state_->setLimits(limits);
  // Only values changed (an edit that waited has landed): keep the open form and what is typed in it.
  bool onlyValues = old.size() == limits.size() && entries_.size() == limits.size();
  for (size_t i = 0; onlyValues && i < limits.size(); ++i)
    onlyValues = old[i].id == limits[i].id && old[i].type == limits[i].type && old[i].color == limits[i].color;
  if (!onlyValues) {
    rebuild();
    return;
  }
  for (size_t i = 0; i < limits.size(); ++i)
    if (auto* label = entries_[i]->findChild<ThemedLabel*>(QStringLiteral("limitEntryValue")))
      label->setText(QString::fromStdString(formatLimitValue(limits[i].value)));
}

void GraphLimitEditorMobile::rebuild() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  entries_.clear();
  editValue_ = nullptr;
  editType_ = nullptr;
  content_ = new QWidget(this);
  auto* l = new QVBoxLayout(content_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  column_->addWidget(content_);
  QPointer<GraphLimitEditorMobile> self(this);
  const auto& limits = state_->limits();
  const auto editing = editingIndex();
  for (size_t i = 0; i < limits.size(); ++i) {
    const GraphLimit& limit = limits[i];
    auto* trailing = new QWidget();
    auto* tl = new QHBoxLayout(trailing);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(8);
    tl->addWidget(new Dot(limit.color));
    tl->addWidget(new ThemedLabel(typeName(limit.type), [] { return appTheme().text.bodySmall; }));
    KestrunIconButton::Options o;
    o.size = 18;
    auto* toggle = new KestrunIconButton(editing == i ? glyph::chevronUp : glyph::pencil, [self, i] {
      if (self) self->toggleEditing(i);
    }, o);
    toggle->setObjectName(QStringLiteral("limitEditToggle"));
    tl->addWidget(toggle);
    o.destructive = true;
    auto* remove = new KestrunIconButton(glyph::trash, [self, i] {
      if (self) self->removeLimit(i);
    }, o);
    remove->setObjectName(QStringLiteral("limitRemove"));
    tl->addWidget(remove);
    auto* value = new ThemedLabel(QString::fromStdString(formatLimitValue(limit.value)),
                                  [] { return appTheme().text.bodyLarge; });
    value->setObjectName(QStringLiteral("limitEntryValue"));
    auto* entry = new FormRow(value, trailing);
    entry->setObjectName(QStringLiteral("limitEntry"));
    entries_.push_back(entry);
    l->addWidget(entry);
    if (editing == i) l->addWidget(buildEditForm(i, limit));
  }
  l->addWidget(buildNewLimitSection());
}

QWidget* GraphLimitEditorMobile::buildEditForm(size_t index, const GraphLimit& limit) {
  QPointer<GraphLimitEditorMobile> self(this);
  OutlinedFieldBase::Config c;
  c.label = QStringLiteral("Value");
  c.dense = true;
  editValue_ = new KestrunDenseTextField(c);
  editValue_->setObjectName(QStringLiteral("limitEditValue"));
  auto stored = valueTexts_.find(limit.id);
  if (stored == valueTexts_.end())
    stored = valueTexts_.emplace(limit.id, QString::fromStdString(formatLimitValue(limit.value))).first;
  editValue_->setText(stored->second);
  const std::string id = limit.id;
  connect(editValue_, &OutlinedFieldBase::textChanged, this, [self, id](const QString& text) {
    if (!self) return;
    self->valueTexts_[id] = text;
    if (!text.isEmpty()) self->state_->scheduleValueEdit(id, text.toStdString());
  });
  editType_ = typeDropdown(limit.type, [self, index](LimitType t) {
    if (self) self->updateLimitType(index, t);
  });
  auto* color = makeLimitColorButton(limit.color, [self, id] {
    if (!self) return;
    for (const auto& l : self->state_->limits())
      if (l.id == id) {
        self->showColorPickerDialog(l.color, [self, id](ArgbColor c) {
          if (!self) return;
          if (auto next = withLimitColor(self->state_->limits(), id, c)) self->state_->report(std::move(*next));
        });
        return;
      }
  }, true);
  IosSettingsSectionOptions o;
  o.margin = QMargins(16, 4, 16, 4);
  auto* section = new IosSettingsSection({editValue_, editType_, color}, o);
  section->setObjectName(QStringLiteral("limitEditForm"));
  return section;
}

QWidget* GraphLimitEditorMobile::buildNewLimitSection() {
  QPointer<GraphLimitEditorMobile> self(this);
  OutlinedFieldBase::Config c;
  c.label = QStringLiteral("Value");
  c.dense = true;
  if (errorText_) c.errorText = *errorText_;
  newValue_ = new KestrunDenseTextField(c);
  newValue_->setObjectName(QStringLiteral("newLimitValue"));
  connect(newValue_, &OutlinedFieldBase::textChanged, this, [self] {
    if (!self || !self->errorText_) return;
    self->errorText_.reset();
    self->newValue_->setErrorText({});
  });
  auto* type = typeDropdown(selectedType_, [self](LimitType t) {
    if (self) self->setSelectedType(t);
  });
  type->setObjectName(QStringLiteral("newLimitType"));
  auto* color = makeLimitColorButton(selectedColor_, [self] {
    if (!self) return;
    self->showColorPickerDialog(self->selectedColor_, [self](ArgbColor c) {
      if (self) self->setSelectedColor(c);
    });
  }, true);
  color->setObjectName(QStringLiteral("newLimitColor"));
  auto* add = new KestrunButton(QStringLiteral("Add Visualization"), [self] {
    if (self) self->addLimit();
  });
  add->setShrinkWrap(false);
  add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  IosSettingsSectionOptions o;
  o.header = QStringLiteral("Add New Visualization");
  return new IosSettingsSection({newValue_, type, color, add}, o);
}

void GraphLimitEditorMobile::setSelectedType(LimitType type) {
  selectedType_ = type;
  if (auto* d = findChild<KestrunDropdownButton*>(QStringLiteral("newLimitType")))
    d->setValue(type == LimitType::moreThan ? 0 : 1, typeName(type));
}

void GraphLimitEditorMobile::setSelectedColor(ArgbColor color) {
  selectedColor_ = color;
  if (auto* b = findChild<KestrunLabelButton*>(QStringLiteral("newLimitColor"))) setLimitColorButtonColor(b, color);
}

void GraphLimitEditorMobile::addLimit() {
  const QString text = newValue_->text();
  if (text.isEmpty()) {
    errorText_ = QStringLiteral("Required");
    newValue_->setErrorText(*errorText_);
    return;
  }
  const auto value = parseLimitValue(text.toStdString());
  if (!value) return;
  auto next = appendLimit(state_->limits(), state_->newLimitId(), *value, selectedColor_, selectedType_);
  selectedType_ = kNewLimitDefaultType;
  selectedColor_ = kLimitBlueAccent;
  errorText_.reset();
  state_->report(std::move(next));
  rebuild();
}

void GraphLimitEditorMobile::toggleEditing(size_t index) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  const std::string& id = limits[index].id;
  if (editingId_ == id) {
    valueTexts_.erase(id);
    editingId_.reset();
  } else {
    editingId_ = id;
  }
  rebuild();
}

void GraphLimitEditorMobile::updateLimitValue(size_t index, const QString& text) {
  const auto& limits = state_->limits();
  if (index < limits.size() && !text.isEmpty()) state_->scheduleValueEdit(limits[index].id, text.toStdString());
}

void GraphLimitEditorMobile::updateLimitType(size_t index, LimitType type) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  if (auto next = withLimitType(limits, limits[index].id, type)) {
    state_->report(std::move(*next));
    rebuild();
  }
}

void GraphLimitEditorMobile::updateLimitColor(size_t index, ArgbColor color) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  if (auto next = withLimitColor(limits, limits[index].id, color)) {
    state_->report(std::move(*next));
    rebuild();
  }
}

void GraphLimitEditorMobile::removeLimit(size_t index) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  const std::string id = limits[index].id;
  state_->report(removeLimitAt(limits, index));
  valueTexts_.erase(id);
  if (editingId_ == id) editingId_.reset();
  rebuild();
}

void GraphLimitEditorMobile::showColorPickerDialog(ArgbColor color, std::function<void(ArgbColor)> onColor) {
  QPointer<GraphLimitEditorMobile> self(this);
  showGraphLimitAdaptiveDialog(
      [self, color, onColor](KestrunDialog::Closer close) {
        return buildGraphLimitColorPickerDialog(close, onColor, color, self);
      },
      this);
}

}  // namespace kestrun
