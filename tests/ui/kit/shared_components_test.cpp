#include <gtest/gtest.h>

#include "core/account/simple_account_state.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <nlohmann/json.hpp>

#include "core/kernel/service_container.h"
#include "kit_test_support.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/account_header/ios_user_account_header.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"
#include "ui/shared/clickable_path/kestrun_clickable_path.h"
#include "ui/shared/context_menu_defaults/default_context_menu_items.h"
#include "ui/shared/json_view/json_highlighted_widget.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/small_widgets/small_widgets.h"
#include "ui/shared/tag_input/tag_input_field.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/welcome_dialog/welcome_dialog.h"
#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"
#include "ui/shared/widget_controllers/filterable_controller_mixin.h"
#include "ui/shared/widget_controllers/note_widget_controller.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

struct ManualTimers {
  struct Entry {
    int ms;
    std::function<void()> f;
    bool cancelled = false;
  };
  std::vector<std::shared_ptr<Entry>> entries;
  AiSweepBorderBurst::Scheduler cancellable() {
    return [this](int ms, std::function<void()> f) -> std::function<void()> {
      auto e = std::make_shared<Entry>(Entry{ms, std::move(f)});
      entries.push_back(e);
      return [e] { e->cancelled = true; };
    };
  }
  TagInputField::Scheduler plain() {
    return [this](int ms, std::function<void()> f) { entries.push_back(std::make_shared<Entry>(Entry{ms, std::move(f)})); };
  }
  void fire() {
    auto due = std::move(entries);
    entries.clear();
    for (auto& e : due)
      if (!e->cancelled) e->f();
  }
};

class FakeTags : public TagSuggestionSource {
 public:
  std::vector<AbstractTagEntry> catalogue = {{QString("Race day"), "race", "#EF4444"}, {std::nullopt, "long_run", "#10B981"}};
  int calls = 0;
  std::vector<AbstractTagEntry> getAbstractTagSuggestions(const QString& text) override {
    ++calls;
    std::vector<AbstractTagEntry> out;
    for (const auto& t : catalogue)
      if (text.isEmpty() || t.displayName().toLower().contains(text.toLower())) out.push_back(t);
    return out;
  }
};

class RecordingOpener : public FolderOpener {
 public:
  QStringList opened;
  bool openFolder(const QString& p) override {
    opened << p;
    return true;
  }
};

class TableController : public AbstractKestrunWidgetController {
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
  int fetches = 0;
  bool closed = false;
  QFuture<void> fetchData(bool bypass) override {
    ++fetches;
    return AbstractKestrunWidgetController::fetchData(bypass);
  }
  void onClose() override { closed = true; }
};
class GraphController : public TableController {
 public:
  using TableController::TableController;
};

}  // namespace

TEST(SweepBorder, BurstSweepAndActiveStates) {
  auto window = makeWindow(800);
  ManualTimers timers;
  auto* border = new AiSweepBorderBurst(new QLineEdit(), 18, 4, false, timers.cancellable(), window.get());
  border->show();
  EXPECT_FALSE(border->isStrokeVisible());
  border->trigger();
  EXPECT_TRUE(border->isStrokeVisible());
  ASSERT_EQ(timers.entries.size(), 1u);
  EXPECT_EQ(timers.entries[0]->ms, 2400);
  border->trigger();  // restarts the sweep and the timer
  EXPECT_TRUE(timers.entries[0]->cancelled);
  timers.fire();
  EXPECT_FALSE(border->isStrokeVisible());

  border->setActive(true);
  border->trigger();  // active: no timer
  EXPECT_TRUE(timers.entries.empty());
  EXPECT_TRUE(border->isStrokeVisible());
  border->setActive(false);
  EXPECT_FALSE(border->isStrokeVisible());
  EXPECT_TRUE(border->strokeLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));

  border->trigger();
  delete border;  // no timer fires afterwards
  timers.fire();
}

TEST(TagInput, SubmitsTrimmedNamesAndSuggestionsOnce) {
  auto window = makeWindow(800);
  ManualTimers timers;
  auto tags = std::make_shared<FakeTags>();
  std::vector<QString> submitted;
  auto* field = new TagInputField([&](const QString& s) { submitted.push_back(s); }, 120, tags, std::nullopt,
                                  timers.plain(), window.get());
  field->show();
  field->expand();
  ASSERT_TRUE(field->isExpanded());
  QTest::keyClicks(field->textField(), "   ");
  QTest::keyClick(field->textField(), Qt::Key_Return);
  EXPECT_TRUE(submitted.empty());
  EXPECT_TRUE(field->isExpanded());  // blank: nothing submitted, still open
  field->textField()->clear();
  QTest::keyClicks(field->textField(), "nothing");
  EXPECT_FALSE(field->isShowingSuggestions());
  QTest::keyClick(field->textField(), Qt::Key_Return);
  EXPECT_EQ(submitted, std::vector<QString>{"nothing"});
  EXPECT_FALSE(field->isExpanded());

  field->expand();
  QTest::keyClicks(field->textField(), "ra");
  ASSERT_TRUE(field->isShowingSuggestions());
  field->selectSuggestion("Race day");
  timers.fire();
  EXPECT_EQ(submitted, (std::vector<QString>{"nothing", "Race day"}));
  EXPECT_FALSE(field->isExpanded());
}

TEST(ClickablePath, OpensOnlyFoldersInsideTheDataFolder) {
  QTemporaryDir root;
  RecordingOpener opener;
  const QString inside = root.filePath("exports/fit");
  auto ok = openFolderInsideRoot(inside, root.path(), opener);
  EXPECT_TRUE(ok.opened);
  EXPECT_TRUE(QDir(inside).exists());  // created with its parents
  EXPECT_FALSE(openFolderInsideRoot(root.filePath("../elsewhere"), root.path(), opener).opened);
  EXPECT_FALSE(openFolderInsideRoot("/etc", root.path(), opener).opened);
  QFile file(root.filePath("run.desktop"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_FALSE(openFolderInsideRoot(root.filePath("run.desktop"), root.path(), opener).opened);
  EXPECT_EQ(opener.opened, QStringList{QDir::cleanPath(inside)});

  auto window = makeWindow(1000);
  KestrunToaster::install(window.get());
  auto shared = std::make_shared<RecordingOpener>();
  auto* widget = new KestrunClickablePath("FIT Export Path", "/etc", PathStyle::card, 0xE247,
                                          {shared, [&] { return root.path(); }}, window.get());
  widget->show();
  widget->openFolder();
  EXPECT_TRUE(shared->opened.isEmpty());
  EXPECT_NE(findButton(window.get(), "Close"), nullptr);  // "Could not open file location"
  widget->copyPath();
  EXPECT_EQ(QApplication::clipboard()->text(), "/etc");
}

TEST(JsonView, PrettyColouredAndTolerant) {
  JsonHighlightedWidget compact(QStringLiteral("{\"a\":1}"));
  EXPECT_EQ(compact.shownText(), "{\n  \"a\": 1\n}");
  EXPECT_TRUE(compact.html().contains("#1976d2"));
  EXPECT_TRUE(compact.html().contains("#f57c00"));
  JsonHighlightedWidget words(QStringLiteral("plain words"));
  EXPECT_EQ(words.shownText(), "plain words");
  EXPECT_EQ(compact.maximumHeight(), 200);
}

TEST(AccountHeader, InitialsNamesAndSignOut) {
  EXPECT_EQ(KestrunUserAvatar("ada byron lovelace", "", 58).initials(), "AB");
  EXPECT_EQ(KestrunUserAvatar("", "mika@example.com", 58).initials(), "M");
  EXPECT_NEAR(KestrunUserAvatar("a", "", 58).fontSize(), 22.04, 1e-9);
  EXPECT_EQ(KestrunUserAvatar("a", "", 20).fontSize(), 14);
  EXPECT_EQ(IosUserAccountHeader::shownName({"u1", "mika@example.com", ""}), "mika@example.com");

  auto state = std::make_shared<SimpleAccountState>();
  state->setUser(KestrunUserInfo{"u1", "mika@example.com", "Mika"});
  IosUserAccountHeaderFromProvider header(state);
  EXPECT_NE(header.header()->findChild<QWidget*>("userAvatar"), nullptr);
  state->setUser(std::nullopt);
  drain();
  EXPECT_EQ(header.header()->findChild<QWidget*>("userAvatar"), nullptr);
}

TEST(WelcomeDialog, RowsCloseFirstAndSeenIsMarkedOnce) {
  auto window = makeWindow(1000);
  auto account = std::make_shared<SimpleAccountState>();
  bool seen = false;
  int marks = 0;
  std::vector<std::string> log;
  WelcomeDialogServices s;
  s.account = account;
  s.showLoginView = [&](QWidget*) { log.push_back("login"); };
  s.showSettingsNavigation = [&](QWidget*) { log.push_back("settings"); };
  s.hasSeenWelcomeDialog = [&] { return seen; };
  s.markWelcomeDialogSeen = [&] {
    seen = true;
    ++marks;
  };
  WelcomeDialog::show(window.get(), s);
  auto* dialog = window->findChild<WelcomeDialog*>();
  ASSERT_NE(dialog, nullptr);
  account->setUser(KestrunUserInfo{"u1", "mika@example.com", "Mika"});  // rebuilds into the signed-in row
  drain();
  bool signedInRow = false;
  for (auto* row : dialog->findChildren<QWidget*>("welcomeRow"))
    signedInRow |= row->property("rowTitle").toString() == "Signed in";
  EXPECT_TRUE(signedInRow);
  QWidget* settingsRow = nullptr;
  for (auto* row : dialog->findChildren<QWidget*>("welcomeRow"))
    if (row->property("rowTitle").toString() == "Settings") settingsRow = row;
  ASSERT_NE(settingsRow, nullptr);
  click(settingsRow);
  EXPECT_EQ(log, std::vector<std::string>{"settings"});
  drain();
  EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
  EXPECT_EQ(marks, 1);
  WelcomeDialog::show(window.get(), s);
  ModalOverlay::openOverlays(window.get()).last()->finish(std::nullopt);
  drain();
  EXPECT_EQ(marks, 1);  // already seen: nothing more
}

TEST(DefaultMenuEntries, DateHeadingRecordsAndLocalisedEntries) {
  DayRecordsServices s;
  const DateTime day = DateTime::local(2025, 3, 5);
  std::vector<KestrunMenuItem> none = buildDefaultContextMenuItems(day, nullptr, {}, {}, s);
  ASSERT_EQ(none.size(), 3u);
  EXPECT_EQ(none[0].label, "2025-03-05");
  EXPECT_FALSE(none[0].enabled);
  EXPECT_EQ(none[1].label, "Assign tag");
  EXPECT_EQ(none[2].label, "Custom metric manual input");

  s.sleepProviderLabel = [](const QString& i) { return i == "oura" ? QStringLiteral("Oura") : i; };
  const auto items = buildDefaultContextMenuItems(day, nullptr, {{"oura", day}, {"polar", day}}, {{"oura", "", day}}, s);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[1].label, "Open oura activity");
  EXPECT_EQ(items[2].label, "Open polar activity");
  EXPECT_EQ(items[3].label, "Open Oura sleep");

  setAppLanguageResolver([](const QWidget*) -> std::optional<AppLanguage> { return AppLanguage::fi; });
  const auto fi = buildDefaultContextMenuItems(day, nullptr, {}, {}, s);
  EXPECT_EQ(fi[1].label, "Määritä tunniste");
  EXPECT_EQ(fi[2].label, "Mukautetun mittarin manuaalinen syöttö");
  EXPECT_EQ(fi[0].label, "2025-03-05");
  setAppLanguageResolver({});

  auto window = makeWindow(800);
  s.dailyActivities = [&](const DateTime&) { return std::vector<DayRecordsServices::Activity>{{"garmin", day}}; };
  auto future = getKestrunContextMenuItemsDefault(day, window.get(), s);
  while (!future.isFinished()) QApplication::processEvents();
  EXPECT_EQ(future.result().size(), 4u);
}

static KestrunWidgetSpecV2 titledSpec(const std::string& title) {
  return KestrunWidgetSpecV2::fromMap(Json{{"version", 2}, {"id", "w1"}, {"title", title}});
}

TEST(WidgetControllers, GetOrCreateSharesAndReplacesByKind) {
  auto& container = ServiceContainer::instance();
  container.remove<AbstractKestrunWidgetController>("w1");
  int creates = 0;
  auto make = [&] {
    ++creates;
    return std::make_shared<TableController>(titledSpec(""));
  };
  auto a = getOrCreateWidgetController<TableController>("w1", make);
  auto b = getOrCreateWidgetController<TableController>("w1", make);
  EXPECT_EQ(a, b);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(getWidgetController<TableController>("w1"), a);
  EXPECT_THROW(getWidgetController<GraphController>("w1"), WidgetControllerTypeError);
  auto g = getOrCreateWidgetController<GraphController>("w1", [] { return std::make_shared<GraphController>(titledSpec("")); });
  EXPECT_TRUE(a->closed);  // the table controller was removed
  EXPECT_EQ(getWidgetController<GraphController>("w1"), g);
  EXPECT_THROW(getWidgetController<TableController>("missing"), ServiceNotFoundError);

  g->updateWidget(titledSpec("x"), false);
  EXPECT_EQ(g->fetches, 0);
  EXPECT_EQ(g->widgetSpec().title(), "x");
  g->updateWidget(titledSpec("y"));
  EXPECT_EQ(g->fetches, 1);
  container.remove<AbstractKestrunWidgetController>("w1");
}

TEST(WidgetControllers, NotesTakeTheirTextFromTheContent) {
  auto& container = ServiceContainer::instance();
  auto withContent = [](std::optional<std::string> text) {
    Json spec{{"version", 2}, {"id", "n1"}, {"presentation", {{"view", "note"}}}};
    if (text) spec["content"] = Json{{"text", *text}};
    return KestrunWidgetSpecV2::fromMap(spec);
  };
  auto note = getOrCreateWidgetController<NoteWidgetController>(
      "n1", [&] { return std::make_shared<NoteWidgetController>(withContent("Easy week")); });
  EXPECT_FALSE(note->noteText());  // filled on the next turn of the event loop after registration
  drain();
  EXPECT_EQ(note->noteText(), QString("Easy week"));
  int changes = 0;
  QObject::connect(note.get(), &NoteWidgetController::noteTextChanged, [&] { ++changes; });
  note->updateWidget(withContent(std::nullopt), false);
  EXPECT_FALSE(note->noteText());
  note->updateWidget(withContent("Hard week"));
  EXPECT_EQ(note->noteText(), QString("Hard week"));
  EXPECT_EQ(changes, 2);
  container.remove<AbstractKestrunWidgetController>("n1");
}

TEST(WidgetControllers, FiltersNotifyOnlyWhenTheyChange) {
  struct Filterable : FilterableControllerMixin {
    int changes = 0;
    void onFiltersChanged() override { ++changes; }
  } controller;
  EXPECT_TRUE(controller.filters().empty());
  const KestrunFilter run("training.type", QuerableItemFilterComparison::equal, {Json("run")}, "f1");
  controller.setFilters({run});
  controller.setFilters({run});
  EXPECT_EQ(controller.changes, 1);
  controller.setFilters({});
  EXPECT_EQ(controller.changes, 2);
}

TEST(SmallWidgets, SportIconsCardsHelpBadgeAndChips) {
  EXPECT_EQ(SportTypeIcon::glyphFor(WorkoutType::rowing), SportTypeIcon::glyphFor(WorkoutType::swim));
  EXPECT_EQ(SportTypeIcon::getDefaultColor(WorkoutType::rowing), QColor::fromRgba(0xFF00897B));

  auto w700 = makeWindow(700);
  KestrunAdaptiveCard::Options o;
  o.dashboardStyleOnMobile = true;
  auto* card = new KestrunAdaptiveCard(new QWidget(), o, w700.get());
  card->show();
  drain();
  EXPECT_FALSE(card->isDashboardStyle());  // the library's 600 threshold applies
  EXPECT_EQ(card->contentPadding(), 0);
  EXPECT_TRUE(isAppMobileSize(card));
  EXPECT_FALSE(isMobileSize(card));
  auto* help = new KestrunHelpIcon("Filter syntax:", w700.get());
  EXPECT_TRUE(help->opensDialog());
  EXPECT_TRUE(help->toolTip().isEmpty());

  auto phone = makeWindow(390);
  auto* mobileCard = new KestrunAdaptiveCard(new QWidget(), o, phone.get());
  mobileCard->show();
  drain();
  EXPECT_TRUE(mobileCard->isDashboardStyle());
  EXPECT_EQ(mobileCard->contentPadding(), 16);

  auto wide = makeWindow(900);
  auto* helpWide = new KestrunHelpIcon("Filter syntax:", wide.get());
  helpWide->show();
  drain();
  EXPECT_FALSE(helpWide->opensDialog());

  setAppLanguageResolver([](const QWidget*) -> std::optional<AppLanguage> { return AppLanguage::fi; });
  EXPECT_EQ(KestrunProducedBadge(false).toolTip(), "Kestrunn laskema");
  setAppLanguageResolver({});
  EXPECT_EQ(KestrunProducedBadge(true).toolTip(), "Calculated by Kestrun");

  auto dark = makeWindow(400, 400, true);
  KestrunTextFilterChip chip("HR", true, {});
  EXPECT_EQ(chip.chipColor(), QColor(Qt::white));
  EXPECT_EQ(chip.labelColor(), QColor(Qt::black));
  ThemeManager::instance().setDarkMode(false);
  EXPECT_EQ(chip.chipColor(), QColor(Qt::black));
}

TEST(TagInput, LosingFocusCollapsesOnlyWithoutAList) {
  auto window = makeWindow(800);
  ManualTimers timers;
  auto tags = std::make_shared<FakeTags>();
  auto* other = new QLineEdit(window.get());
  other->show();
  auto* field = new TagInputField([](const QString&) {}, 120, tags, std::nullopt, timers.plain(), window.get());
  field->show();
  field->expand();
  timers.fire();  // the 100 ms focus request
  window->activateWindow();
  field->textField()->setFocus();
  QTest::keyClicks(field->textField(), "ra");
  ASSERT_TRUE(field->isShowingSuggestions());
  other->setFocus();  // a click elsewhere while the list is shown keeps the field open
  timers.fire();
  EXPECT_TRUE(field->isExpanded());
  field->textField()->setFocus();
  field->textField()->clear();  // no list any more
  EXPECT_FALSE(field->isShowingSuggestions());
  other->setFocus();
  ASSERT_FALSE(timers.entries.empty());
  timers.fire();
  EXPECT_FALSE(field->isExpanded());
}

TEST(ClickablePath, RightClickOffersCopyThenOpen) {
  auto window = makeWindow(1000);
  QTemporaryDir root;
  auto opener = std::make_shared<RecordingOpener>();
  auto* widget = new KestrunClickablePath("FIT Export Path", root.filePath("fit"), PathStyle::simple, 0xE247,
                                          {opener, [&] { return root.path(); }}, window.get());
  widget->show();
  drain();
  QTest::mouseClick(widget->link(), Qt::RightButton, {}, QPoint(2, 2));
  KitContextMenu* menu = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<KitContextMenu*>(w); m && m->isVisible()) menu = m;
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items().size(), 2u);
  EXPECT_EQ(menu->items()[0].label, "Copy to clipboard");
  EXPECT_EQ(menu->items()[1].label, "Open in file explorer");
  click(menu->rowAt(1));
  EXPECT_EQ(opener->opened.size(), 1);
  QTest::mouseClick(widget->link(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(opener->opened.size(), 2);
}
