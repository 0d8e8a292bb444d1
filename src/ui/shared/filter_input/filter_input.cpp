#include "ui/shared/filter_input/filter_input.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/data/filter/filter_form.h"
#include "core/data/filter/filter_text.h"
#include "core/kernel/future_callbacks.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/filter_input/filter_editor_parts.h"
#include "ui/shared/filter_input/filter_editor_visual.h"
#include "ui/shared/filter_input/kestrun_filter_chip.h"
#include "ui/shared/small_widgets/small_widgets.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/widget_editor/filter_input_factory.h"
#include "ui/shared/widgets/kestrun_tag_chip_style.h"

namespace kestrun {
namespace {

// The phone toolbar's link to the other mode: a small semi-bold label in the primary colour.
class ModeLink : public QLabel {
 public:
  ModeLink(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr)
      : QLabel(text, parent), onTap_(std::move(onTap)) {
    setObjectName("filterModeLink");
    setCursor(Qt::PointingHandCursor);
    const TextStyle style = appTheme().text.labelSmall.withWeight(600).withColor(appTheme().scheme.primary);
    setFont(style.font());
    setStyleSheet(QString("color: %1;").arg(argb(style.color).name(QColor::HexArgb)));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) runGuarded("switching the mode", onTap_);
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

QString filterSyntaxHelpText() {
  return QStringList{"Filter syntax:",
                     "- For single values: field > value",
                     "- For multiple values: field = value1,value2,value3",
                     "- Comparison operators: =, !=, <, >",
                     "- Multiple values only work with = and != operators",
                     "- When adding multiple values the filter is applied as an OR between the values",
                     "- You can add multiple filters to create AND statements"}
      .join('\n');
}

FilterInput::FilterInput(std::vector<KestrunFilter> filters, FiltersChanged onFiltersChanged, QWidget* parent,
                         FilterEditorServices services)
    : QWidget(parent),
      filters_(std::move(filters)),
      onFiltersChanged_(std::move(onFiltersChanged)),
      services_(services.resolved()),
      phone_(isAppMobileSize(parent ? parent : this)) {
  setObjectName("filterInput");
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

FilterInput::~FilterInput() { *alive_ = false; }

std::vector<KestrunFilterChip*> FilterInput::chips() const {
  std::vector<KestrunFilterChip*> out;
  if (!chipBox_) return out;
  for (int i = 0; i < chipBox_->layout()->count(); ++i)
    if (auto* chip = qobject_cast<KestrunFilterChip*>(chipBox_->layout()->itemAt(i)->widget())) out.push_back(chip);
  return out;
}

void FilterInput::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window() != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
  checkLayoutClass();
}

void FilterInput::checkLayoutClass() {
  const bool phone = isAppMobileSize(this);
  if (phone == phone_) return;
  phone_ = phone;
  rebuild();
}

QWidget* FilterInput::buildTextInput(bool phone) {
  OutlinedFieldBase::Config config;
  config.label = "Filter";
  config.hint = "Enter filter (e.g., status = pending)";
  config.dense = true;
  config.clearFocusOnOutsideTap = false;  // a tap on the options panel must reach its row
  field_ = new KestrunDenseTextField(config, std::nullopt, std::nullopt);
  field_->setObjectName("filterTextField");
  field_->setText(text_);
  field_->lineEdit()->installEventFilter(this);
  connect(field_, &OutlinedFieldBase::textChanged, this,
          [this](const QString& t) { runGuarded("reading the filter text", [&] { onTextChanged(t); }); });

  panel_ = new FilterOptionsPanel(phone ? 0 : 400, 240);
  panel_->onChosen = [this](int row) { chooseOption(row); };
  panel_->hide();

  auto* column = new QWidget();
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(field_);
  col->addWidget(panel_);

  saveIcon_ = new KestrunIconButton(glyph::save, [this] { runGuarded("saving the filter", [this] { selectText(); }); },
                                    filterIconButtonOptions(editing_ ? "Update filter" : "Save filter"));
  saveReveal_ = new AnimatedReveal(saveIcon_);
  return column;
}

void FilterInput::rebuild() {
  // Everything below is rebuilt from the state; the old widgets go once the current event is done.
  // The chip row outlives the rest, so chips keep their animations across mode switches.
  if (chipBox_ && chipBoxPhone_ == phone_) {
    chipBox_->setParent(this);
  } else if (chipBox_) {
    chipBox_->hide();
    chipBox_->deleteLater();
    chipBox_ = nullptr;
  }
  if (content_) {
    if (field_) field_->lineEdit()->removeEventFilter(this);
    content_->hide();
    content_->deleteLater();
  }
  field_ = nullptr;
  saveReveal_ = nullptr;
  saveIcon_ = nullptr;
  modeButton_ = nullptr;
  modeLink_ = nullptr;
  menuButton_ = nullptr;
  panel_ = nullptr;
  visual_ = nullptr;
  fieldFocused_ = false;

  content_ = new QWidget(this);
  layout()->addWidget(content_);
  auto* col = new QVBoxLayout(content_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  if (!chipBox_) {
    chipBox_ = new QWidget(this);
    chipBox_->setObjectName("filterChips");
    chipBoxPhone_ = phone_;
    addChip_ = nullptr;
    // A desktop chip keeps room around itself to swell under the pointer, so its row needs no further spacing.
    new FlowLayout(chipBox_, 0, phone_ ? 8 : 0, phone_ ? 8 : 2);
  }

  const double available = width() > 0 ? width() : 600;
  if (!phone_) {
    if (textMode_) {
      modeButton_ = new KestrunIconButton(glyph::layoutGrid, [this] { runGuarded("switching the mode", [this] { toggleFilterMode(); }); },
                                          filterIconButtonOptions("Switch to visual mode"));
      QWidget* input = buildTextInput(false);
      auto* row = new QWidget(content_);
      auto* l = new QHBoxLayout(row);
      l->setContentsMargins(0, 0, 0, 0);
      l->setSpacing(4);
      l->addWidget(modeButton_, 0, Qt::AlignTop);
      l->addWidget(input, 1, Qt::AlignTop);
      l->addWidget(saveReveal_, 0, Qt::AlignTop);
      if (services_.savedFilters) {
        menuButton_ = new KestrunIconButton(glyph::more, [this] { runGuarded("opening the filter menu", [this] { showFilterContextMenu(); }); },
                                            filterIconButtonOptions());
        l->addWidget(menuButton_, 0, Qt::AlignTop);
      }
      l->addWidget(new KestrunHelpIcon(filterSyntaxHelpText()), 0, Qt::AlignTop);
      col->addWidget(row);
    } else {
      modeButton_ = new KestrunIconButton(glyph::pencil, [this] { runGuarded("switching the mode", [this] { toggleFilterMode(); }); },
                                          filterIconButtonOptions("Switch to text mode"));
      auto* row = new QHBoxLayout();
      row->addStretch(1);
      row->addWidget(modeButton_);
      col->addLayout(row);
      col->addSpacing(8);
      visual_ = new FilterEditorVisual(editing_, [this](const KestrunFilter& f) { runGuarded("adding a filter", [&] { handleVisualFilterCreated(f); }); },
                                       available, services_, content_);
      col->addWidget(visual_);
    }
    col->addSpacing(16);
    col->addWidget(chipBox_);
  } else {
    col->addWidget(chipBox_);
    if (showMobileInput_) {
      col->addSpacing(8);
      modeLink_ = new ModeLink(textMode_ ? "Visual mode" : "Text mode", [this] { toggleFilterMode(); });
      auto* toolbar = new QHBoxLayout();
      toolbar->addWidget(modeLink_);
      toolbar->addStretch(1);
      toolbar->addWidget(new KestrunHelpIcon(filterSyntaxHelpText()));
      col->addLayout(toolbar);
      col->addSpacing(8);
      if (textMode_) {
        col->addWidget(buildTextInput(true));
        auto* saveRow = new QHBoxLayout();
        saveRow->addStretch(1);
        saveRow->addWidget(saveReveal_);
        col->addLayout(saveRow);
      } else {
        visual_ = new FilterEditorVisual(editing_, [this](const KestrunFilter& f) { runGuarded("adding a filter", [&] { handleVisualFilterCreated(f); }); },
                                         available, services_, content_);
        col->addWidget(visual_);
      }
    }
  }
  col->addStretch(1);
  rebuildChips();
  if (field_) {
    computeOptions(text_);
    refreshSaveButton();
  }
}

void FilterInput::rebuildChips() {
  // Chips are keyed by the filter (id and contents): an unchanged filter keeps its chip and its animations.
  std::vector<KestrunFilterChip*> old = chips();
  auto* flow = chipBox_->layout();
  while (flow->count() > 0) delete flow->takeAt(0);
  for (const auto& filter : filters_) {
    KestrunFilterChip* chip = nullptr;
    auto it = std::find_if(old.begin(), old.end(), [&](KestrunFilterChip* c) { return c && c->filter() == filter; });
    if (it != old.end()) {
      chip = *it;
      *it = nullptr;
    } else {
      const std::string id = filter.id();
      chip = new KestrunFilterChip(
          filter, [this, id] { runGuarded("removing a filter", [&] { removeFilter(id); }); },
          [this, filter] {
            runGuarded("editing a filter", [&] {
              if (phone_ && !showMobileInput_) {
                showMobileInput_ = true;
                editing_ = filter;
                if (textMode_) text_ = QString::fromStdString(filterToText(filter));
                rebuild();
              }
              editFilter(filter);
            });
          },
          chipBox_);
    }
    flow->addWidget(chip);
    chip->show();
  }
  for (auto* chip : old)
    if (chip) {
      chip->hide();
      chip->deleteLater();
    }
  if (phone_) {
    if (!addChip_) addChip_ = new FilterAddChip([this] { toggleMobileInput(); }, showMobileInput_, chipBox_);
    addChip_->setActive(showMobileInput_);
    flow->addWidget(addChip_);
    addChip_->show();
  }
  chipBox_->setVisible(flow->count() > 0);
  chipBox_->updateGeometry();
}

bool FilterInput::notifyAlive() {
  // The receiver may close the screen that holds this editor.
  auto alive = alive_;
  if (onFiltersChanged_) onFiltersChanged_(filters_);
  return *alive;
}

void FilterInput::setFieldText(const QString& text, bool focus) {
  text_ = text;
  if (!field_) return;
  if (field_->text() != text) field_->setText(text);
  field_->lineEdit()->setCursorPosition(static_cast<int>(text.size()));
  if (focus) field_->lineEdit()->setFocus();
}

void FilterInput::onTextChanged(const QString& text) {
  text_ = text;
  highlighted_ = -1;
  refreshSaveButton();
  computeOptions(text);
}

void FilterInput::refreshSaveButton() {
  if (!saveReveal_) return;
  saveIcon_->setToolTip(editing_ ? "Update filter" : "Save filter");
  saveReveal_->setShown(isValidFilter(text_.toStdString()));
}

void FilterInput::computeOptions(const QString& text) {
  const int generation = ++lookupGeneration_;
  const FilterOptionsPlan plan = planFilterOptions(text.toStdString(), *services_.metricKeys);
  keysShown_ = plan.keysShown;
  if (!plan.valuesFor) {
    suggestions_ = filterValueOptions(plan.options);
    highlighted_ = -1;
    refreshPanel();
    return;
  }
  // The values come later; until then the earlier options stay. An older lookup never replaces a newer one.
  QFuture<std::vector<std::string>> future;
  try {
    future = services_.values(*plan.valuesFor);
  } catch (...) {
    suggestions_.clear();
    highlighted_ = -1;
    refreshPanel();
    return;
  }
  auto alive = alive_;
  whenFinished(
      this, future,
      [this, alive, generation](std::vector<std::string> values) {
        if (!*alive || generation != lookupGeneration_) return;
        suggestions_ = filterValueOptions(values);
        highlighted_ = -1;
        refreshPanel();
      },
      [this, alive, generation](std::exception_ptr) {
        if (!*alive || generation != lookupGeneration_) return;
        suggestions_.clear();
        highlighted_ = -1;
        refreshPanel();
      });
}

void FilterInput::refreshPanel() {
  if (!panel_) return;
  std::vector<FilterOptionRow> rows;
  rows.reserve(suggestions_.size());
  for (const auto& option : suggestions_)
    rows.push_back({QString::fromStdString(option),
                    keysShown_ ? KestrunTagChipStyle::textColorForVariable(option) : QColor()});
  panel_->setRows(std::move(rows));
  panel_->setHighlighted(highlighted_);
  panel_->setVisible(fieldFocused_ && !suggestions_.empty());
}

void FilterInput::chooseOption(int index) {
  if (index < 0 || index >= static_cast<int>(suggestions_.size())) return;
  const std::string option = suggestions_[static_cast<size_t>(index)];
  setFieldText(QString::fromStdString(chooseFilterOption(text_.toStdString(), option)), true);
}

void FilterInput::handleEnter() {
  const bool highlighted = !suggestions_.empty() && highlighted_ >= 0 && highlighted_ < static_cast<int>(suggestions_.size());
  switch (decideFilterEnter(text_.toStdString(), highlighted)) {
    case FilterEnterOutcome::addFilter:
      addFilter(text_);
      break;
    case FilterEnterOutcome::applyHighlightedOption:
      chooseOption(highlighted_);
      break;
    case FilterEnterOutcome::nothing:
      break;
  }
}

void FilterInput::selectText() { addFilter(text_); }

void FilterInput::addFilter(const QString& text) {
  // Only the spaces around the operator and the comma items go: "Trail Running" stays one value.
  const auto parsed = parseFilterText(text.toStdString());
  if (!parsed) return;
  commitParsedFilter(filters_, editing_ ? std::optional<std::string>(editing_->id()) : std::nullopt, *parsed);
  editing_.reset();
  setFieldText({}, false);
  if (field_) field_->lineEdit()->clearFocus();
  if (!notifyAlive()) return;
  if (phone_ && showMobileInput_) {
    showMobileInput_ = false;
    rebuild();
    return;
  }
  refreshSaveButton();
  rebuildChips();
}

void FilterInput::editFilter(const KestrunFilter& filter) {
  editing_ = filter;
  if (textMode_) {
    setFieldText(QString::fromStdString(filterToText(filter)), true);
  } else if (visual_) {
    visual_->setFilter(filter);
  }
  refreshSaveButton();
}

void FilterInput::removeFilter(const std::string& id) {
  filters_.erase(std::remove_if(filters_.begin(), filters_.end(), [&](const KestrunFilter& f) { return f.id() == id; }),
                 filters_.end());
  if (editing_ && editing_->id() == id) {
    editing_.reset();
    setFieldText({}, false);
    if (visual_) visual_->setFilter(std::nullopt);
  }
  if (!notifyAlive()) return;
  refreshSaveButton();
  rebuildChips();
}

void FilterInput::handleVisualFilterCreated(const KestrunFilter& filter) {
  auto it = editing_ ? std::find_if(filters_.begin(), filters_.end(), [&](const KestrunFilter& f) { return f.id() == editing_->id(); })
                     : filters_.end();
  if (it != filters_.end()) *it = filter;
  else filters_.push_back(filter);  // a new filter, or a carried-over draft that is in no chip
  editing_.reset();
  if (visual_) visual_->setFilter(std::nullopt);
  if (!notifyAlive()) return;
  if (phone_ && showMobileInput_) {
    showMobileInput_ = false;
    rebuild();
    return;
  }
  rebuildChips();
}

void FilterInput::toggleFilterMode() {
  if (!textMode_) {
    std::optional<KestrunFilter> carried = visual_ ? visual_->buildDraftFilter() : std::nullopt;
    if (!carried) carried = editing_;
    if (carried) {
      editing_ = carried;
      text_ = QString::fromStdString(filterToText(*carried));
    } else {
      text_.clear();
    }
  }
  textMode_ = !textMode_;
  rebuild();
}

void FilterInput::toggleMobileInput() {
  showMobileInput_ = !showMobileInput_;
  editing_.reset();
  text_.clear();
  rebuild();
}

void FilterInput::showFilterContextMenu() {
  if (!services_.savedFilters || !menuButton_) return;
  std::vector<KestrunMenuItem> items;
  items.push_back({glyph::save, "Save as named filter", [this] {
                     runGuarded("saving a named filter", [this] { services_.savedFilters->showSaveDialog(this, filters_); });
                   }});
  items.push_back({glyph::folderOpen, "Show saved filters", [this] { runGuarded("showing saved filters", [this] { showSavedFilters(); }); }});
  showKestrunContextMenu(this, std::move(items), false, std::nullopt, leftAlignedKestrunMenuPosition(menuButton_));
}

void FilterInput::showSavedFilters() {
  auto alive = alive_;
  whenFinished(
      this, services_.savedFilters->showSavedFilterList(this),
      [this, alive](std::optional<std::vector<KestrunFilter>> chosen) {
        if (!*alive || !chosen) return;
        // No check for repeats: importing the same saved filter twice lists its filters twice.
        filters_.insert(filters_.end(), chosen->begin(), chosen->end());
        if (!notifyAlive()) return;
        rebuildChips();
      },
      [](std::exception_ptr) {});
}

bool FilterInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
    // Crossing the phone width rebuilds the layout; not from inside the resize itself.
    QMetaObject::invokeMethod(this, [this] { checkLayoutClass(); }, Qt::QueuedConnection);
    return false;
  }
  if (!field_ || watched != field_->lineEdit()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    fieldFocused_ = event->type() == QEvent::FocusIn;
    refreshPanel();
    return false;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int n = static_cast<int>(suggestions_.size());
  switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (event->type() == QEvent::KeyPress && n > 0) {
        highlighted_ = key->key() == Qt::Key_Down ? nextOptionIndex(highlighted_, n) : previousTextOptionIndex(highlighted_, n);
        if (panel_) panel_->setHighlighted(highlighted_);
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Once per press: neither the release nor a held key's repeats act again, so one Enter never both
      // applies an option and adds the filter.
      if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) runGuarded("Enter", [this] { handleEnter(); });
      return true;
    default:
      return false;
  }
}

void registerFilterEditor() {
  registerFilterInputFactory([](const std::vector<KestrunFilter>& filters, FilterListChanged onChanged) -> QWidget* {
    return new FilterInput(filters, std::move(onChanged));
  });
}

}  // namespace kestrun
