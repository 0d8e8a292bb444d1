#include "ui/common_components/graph/limits/graph_limit_editor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common/uuid.h"
#include "core/common_components/graph/limits/graph_limit_rules.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/color_picker/kestrun_color_picker.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {


const std::vector<LimitType> kLimitTypes{LimitType::moreThan, LimitType::lessThan};

QString limitTypeName(LimitType t) { return QString::fromStdString(std::string(toName(t))); }

KestrunDropdownButton* makeTypeDropdown(std::optional<LimitType> value, const QString& hint, double width,
                                        std::function<void(LimitType)> onChanged) {
  KestrunDropdownButton::Options o;
  o.hint = hint;
  o.width = width;
  return makeKestrunDropdown<LimitType>(kLimitTypes, value, limitTypeName, std::move(onChanged), o);
}

QColor readableOn(ArgbColor color) {
  const QColor c = QColor::fromRgba(color);
  return (0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()) > 160 ? QColor(Qt::black) : QColor(Qt::white);
}

// Runs `f` guarded: a failure inside an event handler is logged, never thrown back into Qt.
template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    getLogger().error(std::string("Limit editor: ") + what + " failed", e.what());
  }
}

}  // namespace

GraphLimitEditState::GraphLimitEditState(std::vector<GraphLimit> limits, GraphLimitsChanged onChanged,
                                         const GraphLimitEditorEnvironment& environment)
    : limits_(std::move(limits)),
      onChanged_(std::move(onChanged)),
      environment_(environment),
      edits_(kLimitValueEditDelay, environment.makeTimer) {}

void GraphLimitEditState::report(std::vector<GraphLimit> next) {
  limits_ = next;
  if (onChanged_) onChanged_(next);
}

void GraphLimitEditState::scheduleValueEdit(const std::string& id, const std::string& text) {
  std::weak_ptr<GraphLimitEditState> weak = weak_from_this();
  edits_.run(id, [weak, id, text] {
    auto self = weak.lock();
    if (!self) return;
    if (const auto value = parseLimitValue(text))
      if (auto next = withLimitValue(self->limits_, id, *value)) self->report(std::move(*next));
    if (self->keepAlive_ && !self->hasPendingEdits())
      // Released once this call has unwound: the timer that runs it belongs to this state.
      QTimer::singleShot(0, [keep = std::move(self->keepAlive_)] {});
  });
}

void GraphLimitEditState::detach() {
  if (hasPendingEdits()) keepAlive_ = shared_from_this();
}

std::string GraphLimitEditState::newLimitId() const {
  return environment_.newLimitId ? environment_.newLimitId() : generateRandomUuid();
}

QFuture<std::optional<int>> showGraphLimitAdaptiveDialog(std::function<QWidget*(KestrunDialog::Closer)> builder,
                                                         QWidget* context) {
  return KestrunDialog::showBuilderIndexed(context, std::move(builder), {}, false);
}

QWidget* buildGraphLimitDialogShell(const QList<QWidget*>& actions, QWidget* content, QWidget* host, const QString& title) {
  if (KestrunDialog::useNativePresentation(host)) {
    auto* column = new QWidget();
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* heading = new ThemedLabel(title, [] { return appTheme().text.titleLarge; });
    heading->setObjectName(QStringLiteral("limitDialogTitle"));
    l->addWidget(heading);
    l->addSpacing(12);
    l->addWidget(content);
    l->addSpacing(16);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    for (QWidget* a : actions) row->addWidget(a);
    l->addLayout(row);
    return column;
  }
  auto* panel = new KestrunDialogChrome(true, content, title, {}, actions, 800);
  panel->setMinimumWidth(400);
  return panel;
}

QWidget* buildGraphLimitColorPickerDialog(KestrunDialog::Closer close, std::function<void(ArgbColor)> onColorChanged,
                                          ArgbColor initialColor, QWidget* host, std::function<void()> onSave) {
  KestrunColorPicker::Options o;
  o.showAlpha = false;
  o.width = 300;
  o.roundedArea = false;
  auto* picker = new KestrunColorPicker(initialColor, o);
  picker->setObjectName(QStringLiteral("limitColorPicker"));
  QObject::connect(picker, &KestrunColorPicker::colorChanged, picker, [onColorChanged](uint32_t c) {
    guarded("colour change", [&] {
      if (onColorChanged) onColorChanged(c);
    });
  });
  auto* cancel = new KestrunTextButton(QStringLiteral("Cancel"), [close] { close(std::nullopt); });
  auto* save = new KestrunButton(QStringLiteral("Save"), [close, onSave] {
    guarded("colour save", [&] {
      if (onSave) onSave();
    });
    close(1);
  });
  save->setLeadingGlyph(glyph::check);
  return buildGraphLimitDialogShell({cancel, save}, picker, host, QStringLiteral("Select a color"));
}

KestrunLabelButton* makeLimitColorButton(ArgbColor color, std::function<void()> onPressed, bool fullWidth) {
  auto* b = new KestrunLabelButton(KestrunLabelButton::Kind::primary, QStringLiteral("Color"), std::move(onPressed));
  b->setObjectName(QStringLiteral("limitColorButton"));
  b->setLeadingGlyph(glyph::palette);
  b->setShrinkWrap(!fullWidth);
  if (fullWidth) b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setLimitColorButtonColor(b, color);
  return b;
}

void setLimitColorButtonColor(KestrunLabelButton* button, ArgbColor color) {
  button->setBackgroundColor(QColor::fromRgba(color));
  button->setForegroundColor(readableOn(color));
  button->setProperty("limitColor", QVariant::fromValue<uint>(color));
}

GraphLimitEditor::GraphLimitEditor(std::vector<GraphLimit> limits, GraphLimitsChanged onChanged,
                                   GraphLimitEditorEnvironment environment, QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<GraphLimitEditState>(std::move(limits), std::move(onChanged), environment)),
      selectedType_(kNewLimitDefaultType),
      selectedColor_(kLimitBlueAccent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  mobile_ = isMobileSize(parent ? parent : this);
  rebuild();
}

GraphLimitEditor::~GraphLimitEditor() { state_->detach(); }

void GraphLimitEditor::setLimits(const std::vector<GraphLimit>& limits) {
  const std::vector<GraphLimit> old = state_->limits();
  state_->setLimits(limits);
  bool sameIds = old.size() == limits.size() && rows_.size() == limits.size();
  for (size_t i = 0; sameIds && i < limits.size(); ++i) sameIds = rows_[i].id == limits[i].id;
  if (!sameIds || mobile_) {
    rebuild();
    return;
  }
  for (size_t i = 0; i < limits.size(); ++i) {
    Row& row = rows_[i];
    const GraphLimit& l = limits[i];
    // A field being typed in keeps its text; its edit is on its way.
    if (!row.value->editor()->hasFocus()) {
      const auto shown = parseLimitValue(row.value->text().toStdString());
      if (!shown || *shown != l.value) row.value->setText(QString::fromStdString(formatLimitValue(l.value)));
    }
    row.type->setValue(l.type == LimitType::moreThan ? 0 : 1, limitTypeName(l.type));
    setLimitColorButtonColor(row.color, l.color);
  }
}

void GraphLimitEditor::rebuild() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  rows_.clear();
  newValue_ = nullptr;
  newType_ = nullptr;
  newColor_ = nullptr;
  content_ = new QWidget(this);
  column_->addWidget(content_);
  if (mobile_)
    buildMobile();
  else
    buildDesktop();
}

GraphLimitEditor::Row GraphLimitEditor::makeRow(size_t index, const GraphLimit& limit) {
  QPointer<GraphLimitEditor> self(this);
  auto* widget = new QWidget();
  widget->setObjectName(QStringLiteral("limitRow"));
  auto* flow = new FlowLayout(widget, 0, 8, 8);
  OutlinedFieldBase::Config c;
  c.label = QStringLiteral("Value");
  c.dense = true;
  auto* value = new KestrunDenseTextField(c, 100.0);
  value->setMaximumWidth(100);
  value->setText(QString::fromStdString(formatLimitValue(limit.value)));
  const std::string id = limit.id;
  connect(value, &OutlinedFieldBase::textChanged, this, [self, id](const QString& text) {
    if (self) self->state_->scheduleValueEdit(id, text.toStdString());
  });
  auto* type = makeTypeDropdown(limit.type, QStringLiteral("type"), 120, [self, index](LimitType t) {
    if (self) self->updateLimitType(index, t);
  });
  auto* color = makeLimitColorButton(limit.color, [self, index] {
    if (self) self->openColorDialog(index);
  });
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Remove visualization");
  o.destructive = true;
  auto* remove = new KestrunIconButton(glyph::trash, [self, index] {
    if (self) self->removeLimit(index);
  }, o);
  flow->addWidget(value);
  flow->addWidget(type);
  flow->addWidget(color);
  flow->addWidget(remove);
  return Row{id, widget, value, type, color, remove};
}

QWidget* GraphLimitEditor::buildNewLimitForm() {
  QPointer<GraphLimitEditor> self(this);
  auto* form = new QWidget();
  form->setObjectName(QStringLiteral("newLimitForm"));
  auto* flow = new FlowLayout(form, 0, 16, 16);
  newValue_ = new QLineEdit();
  newValue_->setObjectName(QStringLiteral("newLimitValue"));
  newValue_->setPlaceholderText(QStringLiteral("Value"));
  newValue_->setFixedSize(80, 32);
  QFont f = newValue_->font();
  f.setPixelSize(14);
  newValue_->setFont(f);
  connect(newValue_, &QLineEdit::textChanged, this, [self] {
    if (!self) return;
    self->errorText_.reset();
    self->refreshNewValueBorder();
  });
  refreshNewValueBorder();
  newType_ = makeTypeDropdown(selectedType_, QStringLiteral("Type"), 120, [self](LimitType t) {
    if (self) self->setSelectedType(t);
  });
  newColor_ = makeLimitColorButton(selectedColor_, [self] {
    if (self) self->openNewColorDialog();
  });
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Add Visualization");
  auto* add = new KestrunIconButton(glyph::plus, [self] {
    if (self) self->addLimit();
  }, o);
  add->setObjectName(QStringLiteral("addLimitButton"));
  flow->addWidget(newValue_);
  flow->addWidget(newType_);
  flow->addWidget(newColor_);
  flow->addWidget(add);
  return form;
}

void GraphLimitEditor::buildDesktop() {
  auto* l = new QVBoxLayout(content_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  const auto& limits = state_->limits();
  for (size_t i = 0; i < limits.size(); ++i) {
    rows_.push_back(makeRow(i, limits[i]));
    l->addWidget(rows_.back().widget);
  }
  l->addWidget(buildNewLimitForm());
}

void GraphLimitEditor::refreshNewValueBorder() {
  if (!newValue_) return;
  const QString normal = errorText_ ? QStringLiteral("#F44336") : QStringLiteral("#BDBDBD");
  const QString focused = errorText_ ? QStringLiteral("#F44336") : QStringLiteral("#2196F3");
  newValue_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 0 6px; }"
                                          "QLineEdit:focus { border: 2px solid %2; }")
                               .arg(normal, focused));
  newValue_->setProperty("hasError", errorText_.has_value());
}

void GraphLimitEditor::setSelectedType(LimitType type) {
  selectedType_ = type;
  if (newType_) newType_->setValue(type == LimitType::moreThan ? 0 : 1, limitTypeName(type));
}

void GraphLimitEditor::setSelectedColor(ArgbColor color) {
  selectedColor_ = color;
  if (newColor_) setLimitColorButtonColor(newColor_, color);
}

void GraphLimitEditor::addLimit() {
  const QString text = newValue_ ? newValue_->text() : QString();
  if (text.isEmpty()) {
    errorText_ = QStringLiteral("Required");
    refreshNewValueBorder();
    if (auto* dense = findChild<OutlinedFieldBase*>(QStringLiteral("sheetNewLimitValue"))) dense->setErrorText(*errorText_);
    return;
  }
  const auto value = parseLimitValue(text.toStdString());
  if (!value) return;  // the form keeps what was typed
  auto next = appendLimit(state_->limits(), state_->newLimitId(), *value, selectedColor_, selectedType_);
  newValue_->clear();
  errorText_.reset();
  setSelectedType(kNewLimitDefaultType);
  setSelectedColor(kLimitBlueAccent);
  refreshNewValueBorder();
  state_->report(std::move(next));
  if (mobile_) rebuild();
}

OutlinedFieldBase* GraphLimitEditor::valueFieldAt(size_t index) const {
  return index < rows_.size() ? rows_[index].value : nullptr;
}
KestrunDropdownButton* GraphLimitEditor::typeDropdownAt(size_t index) const {
  return index < rows_.size() ? rows_[index].type : nullptr;
}
QWidget* GraphLimitEditor::colorButtonAt(size_t index) const { return index < rows_.size() ? rows_[index].color : nullptr; }
QWidget* GraphLimitEditor::removeButtonAt(size_t index) const { return index < rows_.size() ? rows_[index].remove : nullptr; }

void GraphLimitEditor::updateLimitType(size_t index, LimitType type) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  if (auto next = withLimitType(limits, limits[index].id, type)) state_->report(std::move(*next));
}

void GraphLimitEditor::updateLimitValue(size_t index, const QString& text) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  state_->scheduleValueEdit(limits[index].id, text.toStdString());
}

void GraphLimitEditor::removeLimit(size_t index) {
  if (index >= state_->limits().size()) return;
  state_->report(removeLimitAt(state_->limits(), index));
}

void GraphLimitEditor::beginColorEdit(size_t index, ArgbColor color) {
  const auto& limits = state_->limits();
  if (index >= limits.size()) return;
  limitBeingEdited_ = limits[index];
  limitBeingEdited_->color = color;
}

void GraphLimitEditor::saveLimitBeingEdited() {
  if (!limitBeingEdited_) return;
  // The limit as it is now (a value or type edited meanwhile stays), with the chosen colour, moved last.
  const GraphLimit edited = *limitBeingEdited_;
  limitBeingEdited_.reset();
  if (auto next = withLimitColorSaved(state_->limits(), edited.id, edited.color)) state_->report(std::move(*next));
}

void GraphLimitEditor::openColorDialog(size_t index) {
  if (index >= state_->limits().size()) return;
  QPointer<GraphLimitEditor> self(this);
  const ArgbColor start = state_->limits()[index].color;
  showGraphLimitAdaptiveDialog(
      [self, index, start](KestrunDialog::Closer close) {
        return buildGraphLimitColorPickerDialog(
            close, [self, index](ArgbColor c) { if (self) self->beginColorEdit(index, c); }, start, self,
            [self] { if (self) self->saveLimitBeingEdited(); });
      },
      this)
      .then(this, [self](std::optional<int> r) {
        if (self && !r) self->discardLimitBeingEdited();
      });
}

void GraphLimitEditor::openNewColorDialog() {
  QPointer<GraphLimitEditor> self(this);
  const ArgbColor start = selectedColor_;
  showGraphLimitAdaptiveDialog(
      [self, start](KestrunDialog::Closer close) {
        return buildGraphLimitColorPickerDialog(
            close, [self](ArgbColor c) { if (self) self->setSelectedColor(c); }, start, self,
            [self] { if (self) self->saveLimitBeingEdited(); });
      },
      this);
}

void GraphLimitEditor::buildMobile() {
  auto* l = new QVBoxLayout(content_);
  l->setContentsMargins(0, 0, 0, 0);
  QPointer<GraphLimitEditor> self(this);
  auto* open = new KestrunOutlinedIconButton(
      glyph::plus, QStringLiteral("Extra visualizations (%1)").arg(state_->limits().size()), [self] {
        if (self) self->showMobileSheet();
      });
  open->setObjectName(QStringLiteral("extraVisualizationsButton"));
  l->addWidget(open);
  if (sheetBody_) {
    // The open sheet shows the new list.
    auto* old = sheetBody_->layout()->takeAt(0);
    if (old && old->widget()) {
      old->widget()->hide();
      old->widget()->deleteLater();
    }
    delete old;
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(12);
    auto* heading = new ThemedLabel(QStringLiteral("Add New Visualization"),
                                    [] { return appTheme().text.titleSmall.withWeight(600); });
    col->addWidget(heading);
    auto* row = new QHBoxLayout();
    OutlinedFieldBase::Config c;
    c.label = QStringLiteral("Value");
    c.dense = true;
    if (errorText_) c.errorText = *errorText_;
    auto* value = new KestrunDenseTextField(c);
    value->setObjectName(QStringLiteral("sheetNewLimitValue"));
    // The sheet's field types into the same new-value text as the desktop form.
    newValue_ = value->lineEdit();
    connect(value, &OutlinedFieldBase::textChanged, this, [self, value] {
      if (!self || !self->errorText_) return;
      self->errorText_.reset();
      value->setErrorText({});
    });
    newType_ = makeTypeDropdown(selectedType_, QStringLiteral("Type"), -1, [self](LimitType t) {
      if (self) self->setSelectedType(t);
    });
    row->addWidget(value, 1);
    row->addWidget(newType_, 1);
    col->addLayout(row);
    newColor_ = makeLimitColorButton(selectedColor_, [self] {
      if (self) self->openNewColorDialog();
    }, true);
    col->addWidget(newColor_);
    auto* add = new KestrunOutlinedIconButton(glyph::plus, QStringLiteral("Add Visualization"), [self] {
      if (self) self->addLimit();
    });
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(add);
    col->addWidget(kestrunDivider());
    const auto& limits = state_->limits();
    for (size_t i = 0; i < limits.size(); ++i) {
      const GraphLimit limit = limits[i];
      auto* tile = new QWidget();
      tile->setObjectName(QStringLiteral("limitTile"));
      tile->setMinimumHeight(64);
      auto* tl = new QHBoxLayout(tile);
      auto* swatch = new SurfaceFrame();
      swatch->setFixedSize(24, 24);
      swatch->setStyleResolver([color = limit.color] {
        return SurfaceStyle{QColor::fromRgba(color), withOpacity(argb(appTheme().scheme.onSurface), 0.3), 1, 4};
      });
      tl->addWidget(swatch);
      auto* texts = new QVBoxLayout();
      texts->addWidget(new ThemedLabel(QStringLiteral("Value: ") + QString::fromStdString(formatLimitValue(limit.value)),
                                       [] { return appTheme().text.bodyLarge; }));
      texts->addWidget(new ThemedLabel(QStringLiteral("Type: ") + limitTypeName(limit.type),
                                       [] { return appTheme().text.bodySmall; }));
      tl->addLayout(texts, 1);
      KestrunIconButton::Options eo;
      eo.tooltip = QStringLiteral("Edit");
      const std::string id = limit.id;
      tl->addWidget(new KestrunIconButton(glyph::pencil, [self, id] {
        if (!self) return;
        const auto& now = self->state_->limits();
        for (size_t k = 0; k < now.size(); ++k)
          if (now[k].id == id) {
            const GraphLimit current = now[k];
            showGraphLimitAdaptiveDialog(
                [self, k, current](KestrunDialog::Closer close) -> QWidget* {
                  auto* content = new QWidget();
                  auto* cl = new QVBoxLayout(content);
                  OutlinedFieldBase::Config vc;
                  vc.label = QStringLiteral("Value");
                  vc.dense = true;
                  auto* field = new KestrunDenseTextField(vc);
                  field->setText(QString::fromStdString(formatLimitValue(current.value)));
                  QObject::connect(field, &OutlinedFieldBase::textChanged, field, [self, k](const QString& t) {
                    if (self) self->updateLimitValue(k, t);
                  });
                  cl->addWidget(field);
                  cl->addWidget(makeTypeDropdown(current.type, QStringLiteral("Type"), -1, [self, k](LimitType t) {
                    if (self) self->updateLimitType(k, t);
                  }));
                  KestrunColorPicker::Options po;
                  po.width = 300;
                  po.roundedArea = false;
                  auto* picker = new KestrunColorPicker(current.color, po);
                  QObject::connect(picker, &KestrunColorPicker::colorChanged, picker, [self, k](uint32_t c) {
                    if (self) self->beginColorEdit(k, c);
                  });
                  cl->addWidget(picker);
                  auto* cancel = new KestrunTextButton(QStringLiteral("Cancel"), [close] { close(std::nullopt); });
                  auto* save = new KestrunButton(QStringLiteral("Save"), [self, close] {
                    if (self) self->saveLimitBeingEdited();
                    close(1);
                  });
                  save->setLeadingGlyph(glyph::check);
                  return buildGraphLimitDialogShell({cancel, save}, content, self, QStringLiteral("Edit Visualization"));
                },
                self)
                .then(self, [self](std::optional<int> r) {
                  if (self && !r) self->discardLimitBeingEdited();
                });
            return;
          }
      }, eo));
      KestrunIconButton::Options ro;
      ro.tooltip = QStringLiteral("Remove");
      ro.destructive = true;
      tl->addWidget(new KestrunIconButton(glyph::trash, [self, i] {
        if (self) self->removeLimit(i);
      }, ro));
      col->addWidget(tile);
    }
    col->addStretch(1);
    sheetBody_->layout()->addWidget(body);
  }
}

void GraphLimitEditor::showMobileSheet() {
  QPointer<GraphLimitEditor> self(this);
  KestrunPageSheetOptions o;
  o.title = QStringLiteral("Extra Visualizations");
  o.initialHeightRatio = 0.7;
  o.maxHeightRatio = 0.9;
  KestrunDialog::showPageSheetIndexed(
      this,
      [self](KestrunDialog::Closer) -> QWidget* {
        auto* scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* holder = new QWidget();
        new QVBoxLayout(holder);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        scroll->setWidget(holder);
        if (self) {
          self->sheetBody_ = holder;
          self->rebuild();
        }
        return scroll;
      },
      o);
}

}  // namespace kestrun
