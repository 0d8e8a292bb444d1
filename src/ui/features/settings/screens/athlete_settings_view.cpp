#include "ui/features/settings/screens/athlete_settings_view.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_controller.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/small_widgets/small_widgets.h"

namespace kestrun {
namespace {

constexpr char32_t kDeleteGlyph = 0xE18D;

QString q(const std::string& s) { return QString::fromStdString(s); }

ThemedLabel* heading(const QString& text) {
  return new ThemedLabel(text, [] { return appTheme().text.titleMedium.withWeight(600); });
}

ThemedLabel* note(const QString& text) {
  auto* l = new ThemedLabel(text, [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); });
  l->setWordWrap(true);
  return l;
}

QWidget* hbox(QList<QWidget*> items, int spacing = 8, bool apart = false) {
  auto* w = new QWidget();
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (int i = 0; i < items.size(); ++i) {
    if (apart && i == items.size() - 1) l->addStretch(1);
    l->addWidget(items[i]);
  }
  if (!apart) l->addStretch(1);
  return w;
}

// Digits only (the number keyboard), digits with one decimal point (the decimal keyboard), or anything.
enum class Keyboard { number, decimal, text };

KestrunDenseTextField* denseField(const QString& label, const QString& hint, Keyboard keyboard) {
  auto* f = new KestrunDenseTextField(label, hint);
  f->setToolTip(label);  // a dense field shows its label only while empty
  if (keyboard == Keyboard::number) {
    f->setInputFilter([](const QString& t) {
      QString out;
      for (const QChar c : t)
        if (c.isDigit()) out += c;
      return out;
    });
  } else if (keyboard == Keyboard::decimal) {
    f->setInputFilter([](const QString& t) {
      QString out;
      for (const QChar c : t)
        if (c.isDigit() || c == '.' || c == ',') out += c;
      return out;
    });
  }
  return f;
}

std::vector<ZoneRowText>& rowsOf(AthleteSettingsController& c, int table) {
  return table == 0 ? c.heartRateRows : table == 1 ? c.powerRows : c.paceRows;
}

}  // namespace

AthleteSettingsView::AthleteSettingsView(std::shared_ptr<AthleteSettingsController> controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller ? std::move(controller) : ServiceContainer::instance().find<AthleteSettingsController>()) {
  setObjectName(QStringLiteral("athleteSettingsView"));
  auto messages = [this](const UserMessage& m) { showKestrunSnackbar(this, q(m.text), m.type); };
  AthleteSettingsController& c = *controller_;

  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto gap = [col](int px) { col->addSpacing(px); };

  // A field bound to one of the controller's texts; `signal` re-evaluates what listens to the controller.
  auto bind = [this, &c](KestrunDenseTextField* f, std::string& text, bool signal, const char* name) {
    f->setObjectName(QLatin1String(name));
    f->setText(q(text));
    connect(f, &OutlinedFieldBase::textChanged, this, [this, &text, signal](const QString& t) {
      if (text == t.toStdString()) return;
      text = t.toStdString();
      if (signal) emit controller_->changed();
    });
    fields_.push_back({f, &text});
    (void)c;
    return f;
  };
  auto alone = [](KestrunDenseTextField* f) {
    f->setFixedWidth(200);
    return hbox({f}, 0);
  };

  // Heart rate.
  col->addWidget(heading(QStringLiteral("Heart Rate Settings")));
  gap(16);
  {
    auto* maxHr = bind(denseField(QStringLiteral("Max Heart Rate"), {}, Keyboard::number), c.maxHeartRateText, true,
                       "maxHeartRateField");
    auto* row = new QWidget();
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    maxHr->setFixedWidth(200);
    l->addWidget(maxHr);
    calculateSlots_[0] = new QHBoxLayout();
    l->addLayout(calculateSlots_[0]);
    l->addStretch(1);
    col->addWidget(row);
  }
  gap(16);
  col->addWidget(alone(bind(denseField(QStringLiteral("Year of birth"), QStringLiteral("1990"), Keyboard::number),
                            c.birthYearText, true, "birthYearField")));
  gap(24);
  auto table = [this, col](int index) {
    auto* holder = new QWidget();
    tableLayouts_[index] = new QVBoxLayout(holder);
    tableLayouts_[index]->setContentsMargins(0, 0, 0, 0);
    tableLayouts_[index]->setSpacing(0);
    tables_[index] = holder;
    col->addWidget(holder);
  };
  auto saveRow = [this, col, messages](QWidget* add) {
    auto* save = new KestrunButton(QStringLiteral("Save"), [this, messages] { controller_->saveSettings(messages); });
    save->setObjectName(QStringLiteral("saveButton"));
    col->addWidget(hbox({add, save}, 8, true));
  };
  col->addWidget(heading(QStringLiteral("Heart Rate Zones")));
  gap(16);
  table(0);
  gap(16);
  saveRow(new KestrunOutlinedIconButton(glyph::plus, QStringLiteral("Add Zone"), [this] { controller_->addNewZone(); }));
  gap(32);

  // Power.
  col->addWidget(heading(QStringLiteral("Power Settings")));
  gap(16);
  {
    auto* ftp = bind(denseField(QStringLiteral("FTP (Functional Threshold Power)"), {}, Keyboard::number), c.ftpText, true,
                     "ftpField");
    auto* weight = bind(denseField(QStringLiteral("Weight (kg)"), {}, Keyboard::decimal), c.weightText, true, "weightField");
    auto* row = new QWidget();
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(ftp, 1);
    l->addWidget(weight, 1);
    calculateSlots_[1] = new QHBoxLayout();
    l->addLayout(calculateSlots_[1]);
    col->addWidget(row);
  }
  gap(24);
  col->addWidget(heading(QStringLiteral("Power Zones")));
  gap(8);
  col->addWidget(note(QStringLiteral(
      "Power zones are defined as percentages of your FTP. For example, Zone 2 is typically 56-75% of FTP.")));
  gap(16);
  table(1);
  gap(16);
  saveRow(new KestrunOutlinedIconButton(glyph::plus, QStringLiteral("Add Power Zone"),
                                        [this] { controller_->addNewPowerZone(); }));
  gap(32);

  // Pace.
  col->addWidget(heading(QStringLiteral("Speed Unit")));
  gap(8);
  speedUnit_ = new KestrunSegmentedControl({QStringLiteral("/km"), QStringLiteral("/mi")},
                                           c.speedUnit() == SpeedUnit::miles ? 1 : 0, [this, messages](int index) {
                                             controller_->setSpeedUnit(index == 1 ? SpeedUnit::miles : SpeedUnit::meters,
                                                                       messages);
                                           });
  speedUnit_->setObjectName(QStringLiteral("speedUnitSelector"));
  speedUnit_->setFixedWidth(200);
  col->addWidget(hbox({speedUnit_}, 0));
  gap(32);
  col->addWidget(heading(QStringLiteral("Pace Zones")));
  gap(8);
  table(2);
  gap(16);
  saveRow(new KestrunOutlinedIconButton(glyph::plus, QStringLiteral("Add Pace Zone"),
                                        [this] { controller_->addNewPaceZone(); }));
  gap(32);

  // Thresholds (these fields send no update signal).
  col->addWidget(heading(QStringLiteral("Performance Thresholds")));
  gap(8);
  col->addWidget(note(QStringLiteral("FTPa, LTHR, and VO2 Max used for running and multi-sport analysis. Estimated "
                                     "automatically from training data; override manually here.")));
  gap(16);
  {
    auto* ftpa = bind(denseField(QStringLiteral("FTPa (mm:ss /km)"), QStringLiteral("4:30"), Keyboard::text), c.ftpaText,
                      false, "ftpaField");
    auto* lthr = bind(denseField(QStringLiteral("LTHR (bpm)"), QStringLiteral("165"), Keyboard::number), c.lthrText, false,
                      "lthrField");
    auto* vo2 = bind(denseField(QStringLiteral("VO2 Max (mL/kg/min)"), QStringLiteral("52.0"), Keyboard::decimal),
                     c.vo2maxText, false, "vo2maxField");
    auto* row = new QWidget();
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (auto* f : {ftpa, lthr, vo2}) l->addWidget(f, 1);
    col->addWidget(row);
  }
  gap(16);
  {
    auto* save = new KestrunButton(QStringLiteral("Save"), [this, messages] { controller_->saveSettings(messages); });
    save->setObjectName(QStringLiteral("saveButton"));
    col->addWidget(hbox({save}, 0));
  }
  // Divider, 48 px high.
  gap(24);
  col->addWidget(kestrunDivider());
  gap(24);
  {
    // "Manage" opens the zone revision manager once that page registers; until then the row only explains.
    auto* icon = new GlyphLabel(glyph::activity, 18);
    auto* texts = new QWidget();
    auto* tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    tl->addWidget(new ThemedLabel(QStringLiteral("Zone Revisions"), [] { return appTheme().text.titleSmall; }));
    tl->addWidget(note(QStringLiteral("Track how your zones change over time. Historical analysis uses the zones active "
                                      "at each activity's date.")));
    auto* row = new QWidget();
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(icon, 0, Qt::AlignTop);
    l->addWidget(texts, 1);
    col->addWidget(row);
  }

  KestrunAdaptiveCard::Options card;
  card.margin = 16;
  card.padding = 16;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KestrunAdaptiveCard(content, card));

  connect(controller_.get(), &AthleteSettingsController::changed, this, [this] {
    // Queued, once per turn: the press that changed the rows may come from a row this replaces.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
  });
  controller_->loadSettings(messages);
  refresh();
}

QWidget* AthleteSettingsView::calculateButton(bool heartRate) {
  auto messages = [this](const UserMessage& m) { showKestrunSnackbar(this, q(m.text), m.type); };
  AthleteSettingsController& c = *controller_;
  const bool can = heartRate ? c.canCalculateZones() : c.canCalculatePowerZones();
  KestrunButtonBase::Callback action;
  if (can)
    action = heartRate ? KestrunButtonBase::Callback([this, messages] { controller_->calculateAutomaticZones(messages); })
                       : KestrunButtonBase::Callback([this, messages] { controller_->calculateAutomaticPowerZones(messages); });
  auto* b = new KestrunButton(QStringLiteral("Calculate Zones"), action);
  b->setObjectName(heartRate ? QStringLiteral("calculateHeartRateZones") : QStringLiteral("calculatePowerZones"));
  return b;
}

void AthleteSettingsView::refresh() {
  refreshQueued_ = false;
  for (const auto& f : fields_)
    if (f.widget->text().toStdString() != *f.text) f.widget->setText(q(*f.text));
  for (int i = 0; i < 2; ++i) {
    if (calculateButtons_[i]) {
      calculateButtons_[i]->hide();
      calculateButtons_[i]->deleteLater();
    }
    calculateButtons_[i] = calculateButton(i == 0);
    calculateSlots_[i]->addWidget(calculateButtons_[i]);
  }
  const int unit = controller_->speedUnit() == SpeedUnit::miles ? 1 : 0;
  if (speedUnit_->selectedIndex() != unit) speedUnit_->setSelectedIndex(unit);
  for (Table t : {Table::heartRate, Table::power, Table::pace}) rebuildTable(t);
}

void AthleteSettingsView::rebuildTable(Table which) {
  const int index = static_cast<int>(which);
  QVBoxLayout* layout = tableLayouts_[index];
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const auto& rows = rowsOf(*controller_, index);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Keyboard keyboard = which == Table::pace ? Keyboard::text : Keyboard::number;
    QString nameLabel = QStringLiteral("Zone Name"), lowerLabel, upperLabel, lowerHint, upperHint;
    switch (which) {
      case Table::heartRate:
        nameLabel = QStringLiteral("Zone %1 Name").arg(i + 1);
        lowerLabel = lowerHint = QStringLiteral("Lower");
        upperLabel = upperHint = QStringLiteral("Upper");
        break;
      case Table::power:
        lowerLabel = QStringLiteral("Lower (%)");
        upperLabel = QStringLiteral("Upper (%)");
        lowerHint = QStringLiteral("0");
        upperHint = QStringLiteral("100");
        break;
      case Table::pace:
        lowerLabel = QStringLiteral("Lower (min:sec)");
        upperLabel = QStringLiteral("Upper (min:sec)");
        lowerHint = QStringLiteral("5:00");
        upperHint = QStringLiteral("6:00");
        break;
    }
    auto* name = denseField(nameLabel, {}, Keyboard::text);
    // Power bounds are decimal texts ("55.0"), so they keep their point.
    auto* lower = denseField(lowerLabel, lowerHint, which == Table::power ? Keyboard::decimal : keyboard);
    auto* upper = denseField(upperLabel, upperHint, which == Table::power ? Keyboard::decimal : keyboard);
    name->setText(q(rows[i].name));
    lower->setText(q(rows[i].lower));
    upper->setText(q(rows[i].upper));
    auto write = [this, index, i](std::string ZoneRowText::*member) {
      return [this, index, i, member](const QString& t) {
        auto& r = rowsOf(*controller_, index);
        if (i < r.size()) r[i].*member = t.toStdString();
      };
    };
    connect(name, &OutlinedFieldBase::textChanged, this, write(&ZoneRowText::name));
    connect(lower, &OutlinedFieldBase::textChanged, this, write(&ZoneRowText::lower));
    connect(upper, &OutlinedFieldBase::textChanged, this, write(&ZoneRowText::upper));
    KestrunIconButton::Options o;
    o.tooltip = QStringLiteral("Delete");
    auto* remove = new KestrunIconButton(
        kDeleteGlyph,
        [this, which, i] {
          if (which == Table::heartRate) controller_->removeZone(i);
          else if (which == Table::power) controller_->removePowerZone(i);
          else controller_->removePaceZone(i);
        },
        o);
    remove->setObjectName(QStringLiteral("removeZone"));
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("zoneRow"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 16);
    l->setSpacing(0);
    l->addWidget(name, 2);
    l->addSpacing(8);
    l->addWidget(lower, 1);
    l->addSpacing(8);
    l->addWidget(upper, 1);
    l->addSpacing(4);
    l->addWidget(remove);
    layout->addWidget(row);
  }
}

}  // namespace kestrun
