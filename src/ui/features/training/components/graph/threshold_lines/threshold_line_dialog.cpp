#include "ui/features/training/components/graph/threshold_lines/threshold_line_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/features/training/components/graph/utils/graph_utils.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/kernel/clock.h"
#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr char32_t kTrashGlyph = 0xE18D;

QString q(const std::string& s) { return QString::fromStdString(s); }

QLabel* caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// A round colour choice; the chosen one carries a white ring and a check mark.
class ColorSwatch : public QAbstractButton {
 public:
  ColorSwatch(Argb color, bool selected, QWidget* parent) : QAbstractButton(parent), color_(color), selected_(selected) {
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')));
  }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(color_));
    p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    if (!selected_) return;
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    p.drawPolyline(QPolygonF({QPointF(10, 16.5), QPointF(14.5, 21), QPointF(22, 12)}));
  }

 private:
  Argb color_;
  bool selected_;
};

const char* styleName(LineStyle s) {
  switch (s) {
    case LineStyle::solid: return "Solid";
    case LineStyle::dashed: return "Dashed";
    case LineStyle::dotted: return "Dotted";
  }
  return "Solid";
}

}  // namespace

ThresholdLineDialog::ThresholdLineDialog(const std::optional<ThresholdLine>& editing,
                                         const std::vector<std::string>& availableVariables, Done done, QWidget* parent)
    : QWidget(parent), form_(editing, availableVariables), variables_(availableVariables), done_(std::move(done)) {
  setObjectName(QStringLiteral("thresholdLineDialog"));
  setMinimumWidth(420);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  column->addWidget(caption(QStringLiteral("Variable"), this));
  QStringList labels;
  int index = -1;
  for (size_t i = 0; i < variables_.size(); ++i) {
    labels << q(GraphUtils::formatVariableName(variables_[i]));
    if (variables_[i] == form_.variable() && index < 0) index = static_cast<int>(i);
  }
  KestrunDropdownButton::Options selectOptions;
  selectOptions.hint = QStringLiteral("Select variable");
  variable_ = new KestrunDropdownButton(
      labels, index, q(GraphUtils::formatVariableName(form_.variable())),
      [this](int i) {
        if (i >= 0 && static_cast<size_t>(i) < variables_.size()) chooseVariable(variables_[static_cast<size_t>(i)]);
      },
      selectOptions, this);
  variable_->setObjectName(QStringLiteral("thresholdVariable"));
  column->addWidget(variable_);

  column->addWidget(caption(QStringLiteral("Label"), this));
  label_ = new KestrunDenseTextField(QString(), QStringLiteral("e.g., FTP, LT HR, Goal Pace"), this);
  label_->setObjectName(QStringLiteral("thresholdLabel"));
  label_->setText(q(form_.label()));
  column->addWidget(label_);

  column->addWidget(caption(QStringLiteral("Value"), this));
  value_ = new KestrunDenseTextField(QString(), QStringLiteral("Enter value"), this);
  value_->setObjectName(QStringLiteral("thresholdValue"));
  value_->setText(q(form_.value()));
  value_->setInputFilter([](const QString& t) { return q(ThresholdLineForm::filterValueText(t.toStdString())); });
  if (auto* edit = value_->lineEdit()) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(value_);

  connect(label_, &OutlinedFieldBase::textChanged, this, [this](const QString& t) {
    form_.setLabel(t.toStdString());
    showErrors();
  });
  connect(value_, &OutlinedFieldBase::textChanged, this, [this](const QString& t) {
    form_.setValueText(t.toStdString());
    if (q(form_.value()) != t) value_->setText(q(form_.value()));
    showErrors();
  });

  choices_ = new QWidget(this);
  column->addWidget(choices_);

  actions_ = new QWidget(this);
  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(0, 8, 0, 0);
  row->addStretch(1);
  auto* cancelButton = new KestrunOutlinedButton(QStringLiteral("Cancel"), [this] { cancel(); }, actions_);
  auto* submitButton =
      new KestrunButton(form_.isEditing() ? QStringLiteral("Save") : QStringLiteral("Add"), [this] { submit(); }, actions_);
  submitButton->setObjectName(QStringLiteral("thresholdSubmit"));
  row->addWidget(cancelButton);
  row->addWidget(submitButton);
  column->addWidget(actions_);
  rebuildChoices();
}

void ThresholdLineDialog::rebuildChoices() {
  delete choices_->layout();
  for (auto* child : choices_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
  auto* column = new QVBoxLayout(choices_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  column->addWidget(caption(QStringLiteral("Color"), choices_));
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(6);
  for (Argb c : kThresholdLinePalette) {
    auto* swatch = new ColorSwatch(c, c == form_.color(), choices_);
    connect(swatch, &QAbstractButton::clicked, this, [this, c] { chooseColor(c); });
    swatches->addWidget(swatch);
  }
  swatches->addStretch(1);
  column->addLayout(swatches);

  column->addWidget(caption(QStringLiteral("Line Style"), choices_));
  auto* styles = new QHBoxLayout;
  for (LineStyle s : {LineStyle::solid, LineStyle::dashed, LineStyle::dotted}) {
    const auto kind = s == form_.lineStyle() ? KestrunLabelButton::Kind::primary : KestrunLabelButton::Kind::outlined;
    auto* b = new KestrunLabelButton(kind, QString::fromLatin1(styleName(s)), [this, s] { chooseLineStyle(s); }, choices_);
    styles->addWidget(b);
  }
  styles->addStretch(1);
  column->addLayout(styles);

  const auto& presets = ThresholdLineForm::presetsFor(form_.variable());
  if (!presets.empty()) {
    column->addWidget(caption(QStringLiteral("Quick Presets"), choices_));
    auto* row = new QHBoxLayout;
    for (const auto& p : presets) {
      auto* b = new KestrunOutlinedButton(QString::fromUtf8(p.name.data(), static_cast<int>(p.name.size())),
                                          [this, p] {
                                            form_.applyPreset(p);
                                            label_->setText(q(form_.label()));
                                            showErrors();
                                          },
                                          choices_);
      row->addWidget(b);
    }
    row->addStretch(1);
    column->addLayout(row);
  }
}

void ThresholdLineDialog::showErrors() {
  label_->setErrorText(form_.labelError() ? q(*form_.labelError()) : QString());
  value_->setErrorText(form_.valueError() ? q(*form_.valueError()) : QString());
}

void ThresholdLineDialog::chooseVariable(const std::string& key) {
  form_.setVariable(key);
  for (size_t i = 0; i < variables_.size(); ++i)
    if (variables_[i] == key) variable_->setValue(static_cast<int>(i), q(GraphUtils::formatVariableName(key)));
  rebuildChoices();
}

void ThresholdLineDialog::chooseColor(Argb color) {
  form_.setColor(color);
  rebuildChoices();
}

void ThresholdLineDialog::chooseLineStyle(LineStyle style) {
  form_.setLineStyle(style);
  rebuildChoices();
}

void ThresholdLineDialog::submit() {
  auto line = form_.submit(clock().nowUtc().millisecondsSinceEpoch());
  showErrors();
  if (line && done_) done_(std::move(line));
}

void ThresholdLineDialog::cancel() {
  if (done_) done_(std::nullopt);
}

namespace {

QFuture<std::optional<ThresholdLine>> showLineDialog(const std::vector<std::string>& variables, QWidget* context,
                                                     const std::optional<ThresholdLine>& line) {
  const QString title = line ? QStringLiteral("Edit Threshold Line") : QStringLiteral("Add Threshold Line");
  return KestrunDialog::showBuilder<ThresholdLine>(
      context,
      [variables, line, title](std::function<void(std::optional<ThresholdLine>)> close) -> QWidget* {
        auto* dialog = new ThresholdLineDialog(line, variables, [close](std::optional<ThresholdLine> l) { close(std::move(l)); });
        return new KestrunDialogChrome(true, dialog, title, {}, {}, 520);
      },
      title);
}

}  // namespace

QFuture<std::optional<ThresholdLine>> showAddThresholdLineDialog(const std::vector<std::string>& availableVariables,
                                                                 QWidget* context) {
  return showLineDialog(availableVariables, context, std::nullopt);
}

QFuture<std::optional<ThresholdLine>> showEditThresholdLineDialog(const std::vector<std::string>& availableVariables,
                                                                  QWidget* context, const ThresholdLine& line) {
  return showLineDialog(availableVariables, context, line);
}

// ---- The panel ----

ThresholdLinesPanel::ThresholdLinesPanel(std::vector<std::string> availableVariables, GraphSettingsNotifier& settings,
                                         std::function<void()> close, QWidget* parent)
    : QWidget(parent), variables_(std::move(availableVariables)), settings_(&settings), close_(std::move(close)) {
  setObjectName(QStringLiteral("thresholdLinesPanel"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 8, 16, 16);
  connect(&settings, &GraphSettingsNotifier::changed, this, &ThresholdLinesPanel::rebuild);
  rebuild();
}

void ThresholdLinesPanel::rebuild() {
  while (auto* item = column_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (!settings_) return;
  const bool fi = isFinnish(this);
  const auto tr = [fi](const char* en, const char* fiText) { return QString::fromUtf8(fi ? fiText : en); };

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* title = caption(tr("Threshold lines", "Kynnysarvoviivat"), header);
  headerRow->addWidget(title, 1);
  auto* toggle = new KestrunCheckbox(settings_->showThresholdLines(), [this](bool on) {
    if (settings_) settings_->toggleThresholdLines(on);
  }, {}, header);
  toggle->setObjectName(QStringLiteral("thresholdLinesSwitch"));
  headerRow->addWidget(toggle);
  auto* add = new KestrunButton(tr("Add", "Lisää"), [this] { runAdd(); }, header);
  headerRow->addWidget(add);
  KestrunIconButton::Options closeOptions;
  headerRow->addWidget(new KestrunIconButton(glyph::close, [this] { if (close_) close_(); }, closeOptions, header));
  column_->addWidget(header);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column_->addWidget(divider);

  const auto& lines = settings_->thresholdLines();
  if (lines.empty()) {
    auto* empty = new QLabel(tr("No threshold lines added", "Ei kynnysviivoja"), this);
    QPalette pal = empty->palette();
    pal.setColor(QPalette::WindowText, argb(appTheme().dividerColor));
    empty->setPalette(pal);
    empty->setAlignment(Qt::AlignCenter);
    column_->addWidget(empty);
    column_->addWidget(new KestrunOutlinedButton(tr("Add threshold line", "Lisää kynnysviiva"), [this] { runAdd(); }, this),
                       0, Qt::AlignHCenter);
    column_->addStretch(1);
    return;
  }
  auto* list = new QWidget(this);
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  for (const auto& line : lines) {
    auto* tile = new QWidget(list);
    tile->setObjectName(QStringLiteral("thresholdTile_") + q(line.id));
    auto* row = new QHBoxLayout(tile);
    auto* bar = new QFrame(tile);
    bar->setFixedSize(4, 32);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(argb(line.color).name()));
    row->addWidget(bar);
    auto* texts = new QVBoxLayout;
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(caption(q(line.label), tile));
    auto* chip = new QLabel(q(GraphUtils::formatVariableName(line.variable)), tile);
    chip->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:8px;padding:0 6px;font-size:11px;")
                            .arg(argb(appTheme().dividerColor).name()));
    titleLine->addWidget(chip);
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    texts->addWidget(new QLabel(tr("Value: ", "Arvo: ") + q(ThresholdLineForm::valueText(line.value)), tile));
    row->addLayout(texts, 1);
    auto* swatch = new QFrame(tile);
    const bool broken = line.lineStyle != LineStyle::solid;
    swatch->setFixedSize(24, broken ? 4 : 3);
    swatch->setStyleSheet(QStringLiteral("background:%1;border:%2px solid %1;").arg(argb(line.color).name()).arg(broken ? 1 : 0));
    row->addWidget(swatch);
    KestrunIconButton::Options editOptions;
    editOptions.tooltip = QStringLiteral("Edit");
    row->addWidget(new KestrunIconButton(glyph::pencil, [this, line] { runEdit(line); }, editOptions, tile));
    KestrunIconButton::Options deleteOptions;
    deleteOptions.tooltip = QStringLiteral("Delete");
    deleteOptions.destructive = true;
    row->addWidget(new KestrunIconButton(kTrashGlyph, [this, line] { runDelete(line); }, deleteOptions, tile));
    listColumn->addWidget(tile);
  }
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list);
  column_->addWidget(scroll, 1);
  column_->addWidget(new KestrunOutlinedButton(tr("Clear all", "Tyhjennä kaikki"), [this] { runClearAll(); }, this), 0,
                     Qt::AlignHCenter);
}

void ThresholdLinesPanel::runAdd() {
  QPointer<ThresholdLinesPanel> self(this);
  showAddThresholdLineDialog(variables_, this).then(this, [self](std::optional<ThresholdLine> line) {
    if (self && line && self->settings_) runGuarded([&] { self->settings_->addThresholdLine(*line); });
  });
}

void ThresholdLinesPanel::runEdit(const ThresholdLine& line) {
  QPointer<ThresholdLinesPanel> self(this);
  showEditThresholdLineDialog(variables_, this, line).then(this, [self](std::optional<ThresholdLine> edited) {
    if (self && edited && self->settings_) runGuarded([&] { self->settings_->updateThresholdLine(*edited); });
  });
}

void ThresholdLinesPanel::runDelete(const ThresholdLine& line) {
  const bool fi = isFinnish(this);
  const QString message = (fi ? QStringLiteral("Poistetaanko") : QStringLiteral("Delete")) + " \"" + q(line.label) + "\"?";
  std::vector<KestrunDialogAction<bool>> actions{
      {fi ? QStringLiteral("Peruuta") : QStringLiteral("Cancel"), false, KestrunDialogActionStyle::cancel},
      {fi ? QStringLiteral("Poista") : QStringLiteral("Delete"), true, KestrunDialogActionStyle::destructive}};
  QPointer<ThresholdLinesPanel> self(this);
  const std::string id = line.id;
  KestrunDialog::alert<bool>(this, std::move(actions), message,
                             fi ? QStringLiteral("Poista kynnysviiva") : QStringLiteral("Delete threshold line"))
      .then(this, [self, id](std::optional<bool> ok) {
        if (self && ok.value_or(false) && self->settings_) runGuarded([&] { self->settings_->removeThresholdLine(id); });
      });
}

void ThresholdLinesPanel::runClearAll() {
  const bool fi = isFinnish(this);
  std::vector<KestrunDialogAction<bool>> actions{
      {fi ? QStringLiteral("Peruuta") : QStringLiteral("Cancel"), false, KestrunDialogActionStyle::cancel},
      {fi ? QStringLiteral("Tyhjennä kaikki") : QStringLiteral("Clear all"), true, KestrunDialogActionStyle::destructive}};
  QPointer<ThresholdLinesPanel> self(this);
  KestrunDialog::alert<bool>(this, std::move(actions),
                             fi ? QStringLiteral("Poista kaikki kynnysviivat?") : QStringLiteral("Delete all threshold lines?"),
                             fi ? QStringLiteral("Tyhjennä kaikki kynnysviivat") : QStringLiteral("Clear all threshold lines"))
      .then(this, [self](std::optional<bool> ok) {
        if (self && ok.value_or(false) && self->settings_) runGuarded([&] { self->settings_->clearThresholdLines(); });
      });
}

QFuture<void> showThresholdLinesPanel(const std::vector<std::string>& availableVariables, QWidget* context,
                                      GraphSettingsNotifier& settings) {
  QPointer<GraphSettingsNotifier> guard(&settings);
  // A modal bottom sheet in every window size; the panel brings its own header.
  return showKestrunModalBottomSheet(context, QString(),
                                     [availableVariables, guard](KestrunDialog::Closer close) -> QWidget* {
                                       if (!guard) return new QWidget;
                                       return new ThresholdLinesPanel(availableVariables, *guard,
                                                                      [close] { close(std::nullopt); });
                                     })
      .then([](std::optional<int>) {});
}

}  // namespace kestrun
