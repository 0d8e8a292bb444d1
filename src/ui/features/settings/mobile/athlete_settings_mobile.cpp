#include "ui/features/settings/mobile/athlete_settings_mobile.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "core/athlete/athlete_settings.h"
#include "core/common/text.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/athlete/athlete_settings_text.h"
#include "core/settings/athlete/zone_notifiers.h"
#include "ui/features/settings/mobile/zone_editors/zone_editors.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

struct SpeedUnitOption {
  SpeedUnit unit;
  QString label;
  bool operator==(const SpeedUnitOption& o) const { return unit == o.unit; }
};

// A single-line text alert ("Cancel" / "Save"); completes with the text when saved.
QFuture<std::optional<std::string>> askText(QWidget* context, const QString& title, const QString& placeholder,
                                            const QString& initial, const QString& cancel, const QString& save,
                                            const char* objectName) {
  auto* field = new QLineEdit(initial);
  field->setObjectName(QLatin1String(objectName));
  field->setPlaceholderText(placeholder);
  auto text = std::make_shared<std::string>(initial.toStdString());
  QObject::connect(field, &QLineEdit::textChanged, field, [text](const QString& t) { *text = t.toStdString(); });
  KestrunDialogOptions options;
  options.title = title;
  std::vector<KestrunDialogAction<bool>> actions{{cancel, false, KestrunDialogActionStyle::cancel},
                                                 {save, true, KestrunDialogActionStyle::primary}};
  auto future = KestrunDialog::show<bool>(context, field, actions, options);
  field->setFocus();
  return future.then([text](std::optional<bool> saved) -> std::optional<std::string> {
    if (saved.value_or(false)) return *text;
    return std::nullopt;
  });
}

}  // namespace

AthleteSettingsMobile::AthleteSettingsMobile(std::shared_ptr<AthleteSettingsNotifier> notifier, QWidget* parent)
    : QWidget(parent),
      notifier_(notifier ? std::move(notifier) : ServiceContainer::instance().find<AthleteSettingsNotifier>()) {
  setObjectName(QStringLiteral("athleteSettingsMobile"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  connect(notifier_.get(), &AthleteSettingsNotifier::changed, this,
          [this] { QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection); });
  rebuild();
}

QString AthleteSettingsMobile::t(const char* en, const char* fi) const {
  return QString::fromUtf8(isFinnish(this) ? fi : en);
}

void AthleteSettingsMobile::rebuild() {
  const AthleteSettings s = notifier_->settings();
  const QString notSet = t("Not set", "Ei asetettu");
  auto row = [](const QString& title, const QString& value, std::function<void()> onTap, const char* name,
                const QString& subtitle = {}) {
    IosSettingsListTileOptions o;
    o.title = title;
    o.subtitle = subtitle;
    o.valueText = value;
    o.onTap = std::move(onTap);
    auto* tile = new IosSettingsListTile(o);
    tile->setObjectName(QLatin1String(name));
    return tile;
  };
  IosSettingsListTileOptions reset;
  reset.title = t("Reset heart rate to default", "Palauta syke oletusarvoon");
  reset.type = IosSettingsListTileType::action;
  reset.onTap = [this] { showResetHeartRateDialog(); };
  auto* resetTile = new IosSettingsListTile(reset);
  resetTile->setObjectName(QStringLiteral("athleteRowReset"));

  auto section = [](const QString& header, QList<QWidget*> rows, const QString& footer = {}) {
    IosSettingsSectionOptions o;
    o.header = header;
    o.footer = footer;
    return new IosSettingsSection(std::move(rows), o);
  };
  QList<QWidget*> sections{
      section(t("Heart rate", "Syke"),
              {row(t("Max heart rate", "Maksimisyke"), QStringLiteral("%1 bpm").arg(s.maxHeartRate),
                   [this] { showMaxHeartRateDialog(); }, "athleteRowMaxHeartRate"),
               row(t("Year of birth", "Syntymävuosi"), s.birthYear ? QString::number(*s.birthYear) : notSet,
                   [this] { showBirthYearDialog(); }, "athleteRowBirthYear",
                   t("Used for age-graded performance", "Käytetään ikävakioidun suorituskyvyn laskentaan")),
               resetTile}),
      section(t("Power", "Teho"),
              {row(t("FTP (functional threshold power)", "FTP (toiminnallinen kynnysteho)"),
                   QStringLiteral("%1 W").arg(s.ftp), [this] { showFtpDialog(); }, "athleteRowFtp"),
               row(t("Weight", "Paino"), q(oneDecimal(s.weightKg)) + QStringLiteral(" kg"), [this] { showWeightDialog(); },
                   "athleteRowWeight")}),
      section(t("Units", "Yksiköt"),
              {row(t("Pace unit", "Vauhdin yksikkö"),
                   s.speedUnit == SpeedUnit::miles ? QStringLiteral("min/mi") : QStringLiteral("min/km"),
                   [this] { showSpeedUnitDialog(); }, "athleteRowPaceUnit")}),
      section(t("Training zones", "Harjoitusalueet"),
              {row(t("Heart rate zones", "Sykealueet"), {}, [this] { navigateToZoneSettings("heart_rate"); },
                   "athleteRowHeartRateZones", t("Customize your training zones", "Mukauta harjoitusalueita")),
               row(t("Power zones", "Tehoalueet"), {}, [this] { navigateToZoneSettings("power"); }, "athleteRowPowerZones",
                   t("Set FTP and power zones", "Aseta FTP ja tehoalueet")),
               row(t("Pace zones", "Vauhtialueet"), {}, [this] { navigateToZoneSettings("pace"); }, "athleteRowPaceZones",
                   t("Configure running pace zones", "Määritä juoksun vauhtialueet"))}),
      section(t("Performance thresholds", "Suorituskyvyn kynnykset"),
              {row(t("FTPa (threshold pace)", "FTPa (kynnysvauhti)"),
                   s.ftpa ? q(formatFtpa(*s.ftpa)) + QStringLiteral(" /km") : notSet, [this] { showFtpaDialog(); },
                   "athleteRowFtpa"),
               row(t("LTHR (lactate threshold HR)", "LTHR (laktaattikynnyksen syke)"),
                   s.lthr ? QStringLiteral("%1 bpm").arg(*s.lthr) : notSet, [this] { showLthrDialog(); }, "athleteRowLthr"),
               row(t("VO2 max", "VO2 Max"), s.vo2max ? q(oneDecimal(*s.vo2max)) : notSet, [this] { showVo2MaxDialog(); },
                   "athleteRowVo2max")},
              t("These values are used for training analysis. They can be set manually or are estimated automatically "
                "from your training data.",
                "Näitä arvoja käytetään harjoitusanalyysissä. Ne voidaan asettaa manuaalisesti tai arvioida "
                "automaattisesti harjoitustiedoistasi.")),
  };
  auto* end = new QWidget();
  end->setFixedHeight(32);
  sections.append(end);
  auto* scroll = new IosSettingsScrollView(sections);
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  body_ = kestrunTabletWidthConstraint(scroll, 500);
  layout()->addWidget(body_);
}

namespace {

// Runs `apply` on the notifier's settings of the moment when the page is still shown and a value came back.
template <class T, class Apply>
void writeBack(QPointer<AthleteSettingsMobile> page, std::shared_ptr<AthleteSettingsNotifier> notifier,
               QFuture<std::optional<T>> future, Apply apply) {
  future.then(page.data(), [page, notifier, apply](std::optional<T> value) {
    if (!page || !value) return;
    AthleteSettings::Changes changes;
    if (!apply(*value, changes)) return;
    notifier->updateSettings(notifier->settings().copyWith(changes));
  });
}

}  // namespace

void AthleteSettingsMobile::showMaxHeartRateDialog() {
  const AthleteSettings s = notifier_->settings();
  writeBack<int>(this, notifier_,
                 KestrunDialog::showNumberPicker(this, static_cast<int>(s.maxHeartRate), 1000, 1,
                                                 t("Max heart rate", "Maksimisyke"), QStringLiteral("bpm")),
                 [](int v, AthleteSettings::Changes& c) { c.maxHeartRate = v; return true; });
}

void AthleteSettingsMobile::showBirthYearDialog() {
  const AthleteSettings s = notifier_->settings();
  const int year = QDate::currentDate().year();
  writeBack<int>(this, notifier_,
                 KestrunDialog::showNumberPicker(this, s.birthYear ? static_cast<int>(*s.birthYear) : year - 30, year,
                                                 1920, t("Year of birth", "Syntymävuosi")),
                 [](int v, AthleteSettings::Changes& c) { c.birthYear = std::optional<int64_t>(v); return true; });
}

void AthleteSettingsMobile::showResetHeartRateDialog() {
  writeBack<bool>(this, notifier_,
                  KestrunDialog::confirm(this,
                                         t("This will reset your max heart rate to the age-based estimate used to assign "
                                           "ranges to your heart rate zones.",
                                           "Tämä palauttaa maksimisykkeesi ikään perustuvaan arvioon, jota käytetään "
                                           "sykealueiden määrittämiseen."),
                                         t("Reset", "Palauta"), t("Reset max heart rate", "Palauta maksimisyke"),
                                         t("Cancel", "Peruuta")),
                  [](bool confirmed, AthleteSettings::Changes& c) {
                    // Kept as the product defines it: 190 whatever the birth year; the zones stay.
                    if (confirmed) c.maxHeartRate = 190;
                    return confirmed;
                  });
}

void AthleteSettingsMobile::showFtpDialog() {
  const AthleteSettings s = notifier_->settings();
  writeBack<int>(this, notifier_,
                 KestrunDialog::showNumberPicker(this, static_cast<int>(s.ftp), 1000, 1,
                                                 t("FTP (functional threshold power)", "FTP (toiminnallinen kynnysteho)"),
                                                 QStringLiteral("W")),
                 [](int v, AthleteSettings::Changes& c) { c.ftp = v; return true; });
}

void AthleteSettingsMobile::showWeightDialog() {
  const AthleteSettings s = notifier_->settings();
  writeBack<int>(this, notifier_,
                 KestrunDialog::showNumberPicker(this, static_cast<int>(std::llround(s.weightKg)), 300, 20,
                                                 t("Weight (kg)", "Paino (kg)"), QStringLiteral("kg")),
                 [](int v, AthleteSettings::Changes& c) { c.weightKg = static_cast<double>(v); return true; });
}

void AthleteSettingsMobile::showLthrDialog() {
  const AthleteSettings s = notifier_->settings();
  writeBack<int>(this, notifier_,
                 KestrunDialog::showNumberPicker(this, s.lthr ? static_cast<int>(*s.lthr) : 165, 220, 100,
                                                 t("LTHR (lactate threshold HR)", "LTHR (laktaattikynnyksen syke)"),
                                                 QStringLiteral("bpm")),
                 [](int v, AthleteSettings::Changes& c) { c.lthr = std::optional<int64_t>(v); return true; });
}

void AthleteSettingsMobile::showSpeedUnitDialog() {
  const AthleteSettings s = notifier_->settings();
  const std::vector<SpeedUnitOption> options{{SpeedUnit::meters, t("Kilometers (/km)", "Kilometrit (/km)")},
                                             {SpeedUnit::miles, t("Miles (/mi)", "Mailit (/mi)")}};
  const SpeedUnitOption selected = s.speedUnit == SpeedUnit::miles ? options[1] : options[0];
  writeBack<SpeedUnitOption>(
      this, notifier_,
      KestrunDialog::showPicker<SpeedUnitOption>(
          this, [](const SpeedUnitOption& o) { return o.label; }, selected, options,
          t("Select pace unit", "Valitse nopeusyksikkö")),
      [notifier = notifier_](const SpeedUnitOption& o, AthleteSettings::Changes& c) {
        // Re-choosing the unit in force keeps the zones; the other unit brings its default zones.
        if (notifier->settings().speedUnit == o.unit) return false;
        c.speedUnit = o.unit;
        c.paceZones = AthleteSettings::getDefaultPaceZones(o.unit);
        return true;
      });
}

void AthleteSettingsMobile::showVo2MaxDialog() {
  const AthleteSettings s = notifier_->settings();
  writeBack<std::string>(this, notifier_,
                         askText(this, t("VO2 max", "VO2 Max"), QStringLiteral("e.g. 52.0"),
                                 s.vo2max ? q(oneDecimal(*s.vo2max)) : QString(), t("Cancel", "Peruuta"),
                                 t("Save", "Tallenna"), "vo2maxField"),
                         [](const std::string& text, AthleteSettings::Changes& c) {
                           const auto v = tryParseRealNumber(text);
                           if (!v) return false;
                           c.vo2max = std::optional<double>(*v);
                           return true;
                         });
}

void AthleteSettingsMobile::showFtpaDialog() {
  const AthleteSettings s = notifier_->settings();
  const std::string message = t("Use mm:ss format", "Käytä muotoa mm:ss").toStdString();
  writeBack<std::string>(this, notifier_,
                         askText(this, t("FTPa (threshold pace)", "FTPa (kynnysvauhti)"), QStringLiteral("e.g. 4:30"),
                                 s.ftpa ? q(formatFtpa(*s.ftpa)) : QStringLiteral("4:30"), t("Cancel", "Peruuta"),
                                 t("Save", "Tallenna"), "ftpaField"),
                         [message](const std::string& text, AthleteSettings::Changes& c) {
                           try {
                             c.ftpa = std::optional<int64_t>(parsePaceInput(text, message));
                             return true;
                           } catch (const std::exception&) {
                             return false;  // dropped without a message, as the dialog has closed
                           }
                         });
}

QFuture<void> AthleteSettingsMobile::navigateToZoneSettings(const std::string& kind) {
  const AthleteSettings settings = notifier_->settings();
  QPointer<AthleteSettingsMobile> page(this);
  auto notifier = notifier_;
  // The sheet's save: build (format errors stop it), store, then share the new settings and confirm.
  auto saver = [page, notifier](std::function<AthleteSettings()> build, QString savedText) {
    return [page, notifier, build, savedText] {
      const AthleteSettings next = build();
      ServiceContainer::instance().find<AbstractAthleteSettingsRepository>()->saveAthleteSettings(next);
      if (!page) return;
      notifier->updateSettings(next);
      showKestrunSuccessSnackbar(page, savedText);
    };
  };
  QFuture<std::optional<bool>> closed;
  // Each zone state lives as long as its editor and the sheet's save.
  auto keepWith = [](QWidget* editor, std::shared_ptr<QObject> state) {
    QObject::connect(editor, &QObject::destroyed, [state] {});
    return editor;
  };
  if (kind == "heart_rate") {
    auto n = std::make_shared<HeartRateZoneNotifier>();
    n->initialize(settings.maxHeartRate, settings.heartRateZones);
    closed = ZoneSelectionBottomSheet::show(
        this, keepWith(new HeartRateZonesMobileEditor(*n), n),
        saver([n, settings] { return withHeartRateSheet(settings, *n); }, t("Heart rate zones saved", "Sykealueet tallennettu")),
        t("Heart rate zones", "Sykealueet"));
  } else if (kind == "power") {
    auto n = std::make_shared<PowerZoneNotifier>();
    n->initialize(settings.ftp, settings.powerZones);
    closed = ZoneSelectionBottomSheet::show(
        this, keepWith(new PowerZonesMobileEditor(*n), n),
        saver([n, settings] { return withPowerSheet(settings, *n); }, t("Power zones saved", "Tehoalueet tallennettu")),
        t("Power zones", "Tehoalueet"));
  } else if (kind == "pace") {
    auto n = std::make_shared<PaceZoneNotifier>();
    n->initialize(settings.speedUnit, settings.paceZones);
    closed = ZoneSelectionBottomSheet::show(
        this, keepWith(new PaceZonesMobileEditor(*n), n),
        saver([n, settings] { return withPaceSheet(settings, *n); }, t("Pace zones saved", "Vauhtialueet tallennettu")),
        t("Pace zones", "Vauhtialueet"));
  } else {
    return QtFuture::makeReadyFuture();
  }
  return closed.then([](std::optional<bool>) {});
}

}  // namespace kestrun
