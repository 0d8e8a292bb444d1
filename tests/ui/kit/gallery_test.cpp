// Renders every control of the kit and the shared components in the light and the dark theme at a
// desktop and a phone width, and saves the screenshots as PNG files under <build>/gallery/ for a person
// to look at. The checks here are the sizes the screenshots must show.
#include <gtest/gtest.h>

#include "core/account/simple_account_state.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "support/gallery_shots.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/account_header/ios_user_account_header.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"
#include "ui/shared/clickable_path/kestrun_clickable_path.h"
#include "ui/shared/json_view/json_highlighted_widget.h"
#include "ui/shared/notifications/floating_notifications.h"
#include "ui/shared/small_widgets/small_widgets.h"
#include "ui/shared/tag_input/tag_input_field.h"
#include "ui/shared/welcome_dialog/welcome_dialog.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

QWidget* section(const QString& title, QList<QWidget*> widgets, bool row = false) {
  auto* box = new QWidget();
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 8, 0, 8);
  col->addWidget(new ThemedLabel(title, [] { return appTheme().text.titleMedium.withWeight(600); }));
  if (row) {
    auto* line = new QWidget();
    auto* l = new QHBoxLayout(line);
    l->setContentsMargins(0, 0, 0, 0);
    for (auto* w : widgets) l->addWidget(w);
    l->addStretch(1);
    col->addWidget(line);
  } else {
    for (auto* w : widgets) col->addWidget(w);
  }
  return box;
}

struct Page {
  std::unique_ptr<QWidget> window;
  QWidget* content;
};

class EmptyTags : public TagSuggestionSource {
 public:
  std::vector<AbstractTagEntry> getAbstractTagSuggestions(const QString&) override { return {}; }
};

// The whole catalogue of controls in one scrolling column.
Page buildPage(int width, bool dark) {
  Page page{makeWindow(width, 900, dark), nullptr};
  QWidget* window = page.window.get();
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("galleryContent"));
  content->setAutoFillBackground(true);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(16, 16, 16, 16);
  auto* disabled = new KestrunButton("Disabled", [] {});
  disabled->setEnabledFlag(false);
  auto* wide = new KestrunButton("Stretched primary", [] {});
  wide->setShrinkWrap(false);
  KestrunIconButton::Options framed;
  framed.borderless = false;
  framed.tooltip = "Framed";
  KestrunIconButton::Options destructive;
  destructive.destructive = true;
  col->addWidget(section("Buttons", {new KestrunButton("Primary", [] {}), disabled, new KestrunOutlinedButton("Outlined", [] {}),
                                     new KestrunOutlinedIconButton(glyph::plus, "Add", [] {}),
                                     new KestrunTextButton("Text", [] {}),
                                     new KestrunTextIconButton(glyph::copy, "Copy", [] {})},
                         true));
  col->addWidget(section("More buttons", {new KestrunIconButton(glyph::settings, [] {}),
                                          new KestrunIconButton(glyph::pencil, [] {}, framed),
                                          new KestrunIconButton(glyph::close, [] {}, destructive),
                                          new KestrunAdaptiveIconButton(glyph::user, [] {}, "Account")},
                         true));
  col->addWidget(section("Wide buttons", {wide, new KestrunButtonDestructive("Delete", [] {})}));
  OutlinedFieldBase::Config err;
  err.label = "Dense with error";
  err.errorText = "Required";
  auto* filled = new KestrunTextField("Name", "Your name");
  filled->setText("Ada");
  col->addWidget(section("Text fields", {filled, new KestrunDenseTextField("Dense", "Hint"), new KestrunDenseTextField(err),
                                         new KestrunDateTextField(),
                                         new KestrunSaveableTextField("Tempo run", [](const QString&) {}, "Title", "Untitled"),
                                         new KestrunTextFieldWithSave("42", [](const QString&) {}, "Limit", {},
                                                                      KestrunTextFieldType::number, 1, true)}));
  KestrunDropdownButton::Options dd;
  dd.label = "Units";
  dd.hint = "Choose";
  col->addWidget(section("Selection", {makeKestrunDropdown<QString>({"Metric", "Imperial"}, QString("Metric"),
                                                                    [](const QString& s) { return s; }, [](QString) {}, dd),
                                       new KestrunSegmentedControl({"Left", "Right", "Both"}, 1, [](int) {}),
                                       new KestrunCheckbox(true, [](bool) {}, "Show average"),
                                       new KestrunChipWithDropdown("training.hr_average", true, [](bool) {},
                                                                   YAxisSideChoice::left, [](YAxisSideChoice) {},
                                                                   [](YAxisSideChoice s) {
                                                                     return s == YAxisSideChoice::left ? QString("Left") : QString("Right");
                                                                   })}));
  IosSettingsListTileOptions nav;
  nav.title = "Units";
  nav.valueText = "Metric";
  IosSettingsListTileOptions tog;
  tog.title = "Sync";
  tog.type = IosSettingsListTileType::toggle;
  tog.value = true;
  IosSettingsSectionOptions so;
  so.header = "General";
  so.footer = "Changes apply at once.";
  col->addWidget(section("Settings", {new IosSettingsSection({new IosSettingsListTile(nav), new IosSettingsListTile(tog)}, so),
                                      FormRow::checkbox("Show grid", [](bool) {}, true)}));
  KestrunCardOptions card;
  card.padding = 12;
  col->addWidget(section("Cards and chips", {new KestrunCard(new QLabel("Card"), card),
                                             new TagChipSquared("Race", "#EF4444", 1, [] {}),
                                             new TagChipSquared("Long run", "#10B981", 0.5)},
                         true));
  KestrunEmptyStateOptions es;
  es.icon = glyph::tag;
  es.title = "No tags yet";
  es.message = "Tags you add to sessions show up here.";
  es.action = new KestrunButton("Add tag", [] {});
  col->addWidget(section("Info and empty state", {new KestrunTextInfoBox("Data comes from the vendor and is read-only.", "Read only"),
                                                  new KestrunEmptyState(es)}));
  FakeClock* clock = new FakeClock(DateTime::local(2025, 6, 18, 12, 0));
  col->addWidget(section("Time range picker",
                         {new KestrunTimeRangePicker({DateTime::local(2025, 6, 1), DateTime::local(2025, 6, 18), KestrunTimeRangeQuickSelection::custom},
                                                     [](const KestrunTimeRange&) {}, [] { return QStringLiteral("yyyy-MM-dd"); }, clock)}));
  auto* ecg = new ECGPulseIndicator(ECGPulseIndicator::Options{});
  ecg->setProgress(0.6);
  col->addWidget(section("Loading", {ecg, new KestrunSpinner(KestrunSpinnerSize::small), new KestrunProgressIndicator("Importing", 0.4),
                                     new KestrunIconSvg(KestrunSvgVariant::aiAssistant), new KestrunIconSvgAnimated(KestrunSvgVariant::bike)},
                         true));
  RecentSummaryCardData summary;
  summary.icon = 0xE3B9;
  summary.title = "Running";
  summary.subtitle = "2025-06-18";
  summary.value = "1:02:05";
  summary.valueLabel = "Duration";
  summary.trailing = "Garmin";
  summary.stats = {{"HR", "142", "138"}, {"Distance", "12.3 km", ""}, {"Pace", "5:02", ""}};
  auto* summaryCard = new RecentSummaryCard(summary);
  summaryCard->setFixedHeight(190);
  auto* crumb = new CrumbTrailMap({{60.17, 24.94}, {60.18, 24.95}, {60.175, 24.97}, {60.16, 24.96}}, argb(appTheme().scheme.primary));
  crumb->setFixedSize(100, 50);
  col->addWidget(section("Summary and trail", {summaryCard, crumb}));
  auto* sweep = new AiSweepBorderBurst(new KestrunDenseTextField("Ask AI", "Describe a widget"), 12, 0, true);
  col->addWidget(section("Shared", {new JsonHighlightedWidget(QStringLiteral(R"({"title":"Weekly load","limit":42.5,"visible":true,"note":null})")),
                                    sweep,
                                    new KestrunClickablePath("FIT Export Path", "/home/athlete/Kestrun/fit_exports", PathStyle::card),
                                    new IosUserAccountHeader(KestrunUserInfo{"u1", "mika@example.com", "Mika Runner"}),
                                    new TagInputField([](const QString&) {}, 120, std::make_shared<EmptyTags>())}));
  col->addWidget(section("Small", {new SportTypeIcon(WorkoutType::run, 24), new SportTypeIcon(WorkoutType::bike, 24),
                                   new KestrunProducedBadge(false), new KestrunProducedBadge(true),
                                   new KestrunTextFilterChip("HR", true, {}), new KestrunTextFilterChip("Pace", false, {}),
                                   new KestrunHelpIcon("Filter syntax:")},
                         true));
  col->addStretch(1);

  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  window->show();
  drain();
  page.content = content;
  return page;
}

struct Variant {
  int width;
  bool dark;
  QString tag() const { return QString("%1_%2").arg(dark ? "dark" : "light").arg(width >= 600 ? "desktop" : "phone"); }
};
const Variant kVariants[] = {{1000, false}, {1000, true}, {390, false}, {390, true}};

}  // namespace

TEST(Gallery, EveryControlInBothThemesAndWidths) {
  setReduceMotionOverride(true);
  for (const Variant& v : kVariants) {
    Page page = buildPage(v.width, v.dark);
    page.content->resize(v.width, page.content->sizeHint().height());
    page.content->layout()->activate();
    saveGrab(page.content, "controls_" + v.tag());
    // The sizes the screenshots show.
    for (auto* b : page.content->findChildren<KestrunLabelButton*>())
      EXPECT_EQ(b->height(), v.width >= 600 ? 30 : 44) << b->label().toStdString();
    for (auto* f : page.content->findChildren<KestrunDenseTextField*>())
      if (f->errorText().isEmpty() && !f->isMultiline()) {
        EXPECT_EQ(f->height(), v.width >= 600 ? 36 : 46);
      }
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/controls_dark_phone.png"));
}

TEST(Gallery, OverlaysInBothThemesAndWidths) {
  setReduceMotionOverride(true);
  for (const Variant& v : kVariants) {
    auto window = makeWindow(v.width, 720, v.dark);
    window->setAutoFillBackground(true);
    // Every overlay shot must show an open overlay, and finishing it must leave none behind.
    auto closeAll = [&] {
      const auto open = ModalOverlay::openOverlays(window.get());
      EXPECT_FALSE(open.empty()) << v.tag().toStdString();
      for (auto* o : open) o->finish(std::nullopt);
      drain();
      EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty()) << v.tag().toStdString();
    };
    KestrunDialog::confirmDestructive(window.get(), "The tag is removed from every session.", "Delete tag?");
    drain();
    saveGrab(window.get(), "dialog_confirm_" + v.tag());
    closeAll();
    KestrunDialog::showPickerWithLabel<QString>(window.get(), [](const QString& s) { return s; }, "Quick ranges",
                                               QString("Last 7 Days"), {"Last 7 Days", "Current Week", "Last 28 Days"});
    drain();
    saveGrab(window.get(), "picker_sheet_" + v.tag());
    closeAll();
    KestrunDialog::showNumberPicker(window.get(), 5, 20, 1, "Laps", "laps");
    drain();
    saveGrab(window.get(), "number_picker_" + v.tag());
    closeAll();
    std::vector<KestrunMenuItem> items = {{glyph::pencil, "Edit", [] {}},
                                          {glyph::copy, "Duplicate", [] {}},
                                          {glyph::tag, "Tags", {}, {{glyph::plus, "Add tag", [] {}}}},
                                          {glyph::close, "Delete", [] {}, {}, {}, true, QColor(Qt::red), QColor(Qt::red)}};
    if (v.width < 600) {
      showKestrunContextMenu(window.get(), items);
      drain();
      saveGrab(window.get(), "menu_sheet_" + v.tag());
      closeAll();
      showKestrunContextMenu(window.get(), items, false, KestrunMobileMenuPresentation::actionSheet);
      drain();
      saveGrab(window.get(), "menu_action_sheet_" + v.tag());
      closeAll();
    } else {
      auto* menu = new KitContextMenu(items, window.get());
      saveGrab(menu, "menu_desktop_" + v.tag());
      delete menu;
    }
    KestrunToaster::install(window.get());
    showKestrunSuccessSnackbar(window.get(), "Tag removed.");
    drain();
    saveGrab(window.get(), "toast_" + v.tag());
    hideKestrunSnackbar(window.get());
    auto controller = std::make_shared<NotificationController>([](int, std::function<void()>) {});
    auto* floating = new FloatingNotifications(new QWidget(), controller, window.get());
    floating->setGeometry(window->rect());
    floating->show();
    controller->show("Version 2.0 is ready to install.", "Update available", NotificationType::update,
                     std::vector<NotificationAction>{{"Update Now", [] {}}, {"Later", [] {}}});
    controller->show("Your sessions are up to date.", "Sync finished", NotificationType::success);
    drain();
    saveGrab(window.get(), "notifications_" + v.tag());
    delete floating;
    WelcomeDialogServices services;
    services.account = std::make_shared<SimpleAccountState>();
    WelcomeDialog::show(window.get(), services);
    drain();
    saveGrab(window.get(), "welcome_" + v.tag());
    closeAll();
  }
  setReduceMotionOverride(std::nullopt);
}
