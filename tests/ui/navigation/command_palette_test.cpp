// The command palette: one at a time, the entry list and its de-duplication, the debounced record search with
// superseded results dropped, the keys, the moves to required pages and the record entries.
#include <QLineEdit>
#include <QListView>
#include <QPromise>
#include <nlohmann/json.hpp>

#include "core/navigation/command_palette_search.h"
#include "shell_test_support.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/navigation/commands/command_palette.h"
#include "ui/navigation/top_bar/desktop_window_top_bar.h"

using namespace kestrun;
using namespace kestrun::test;
using std::chrono::milliseconds;

namespace {

GenericSearchRecord training(const std::string& id, const std::string& type, const char* start) {
  TrainingSessionSearchResult r;
  r.id = id;
  r.type = type;
  r.integration = "garmin";
  r.distance = 10234.56;
  r.duration = 3599;
  r.startTime = DateTime::parse(start);
  r.tags = {Json{{"color", "#FF0000"}, {"customName", nullptr}, {"tagTypeCode", "race"}}};
  return r;
}

}  // namespace

class CommandPaletteTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    timers_.takeDelayedCalls();
    CommandPaletteHooks hooks;
    hooks.debounceTimers = timers_.factory();
    hooks.search = [this](const std::string& query) {
      queries_.push_back(query);
      auto promise = std::make_shared<QPromise<std::vector<GenericSearchRecord>>>();
      promise->start();
      searches_.push_back(promise);
      return promise->future();
    };
    setCommandPaletteHooksForTesting(hooks);
  }
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
    drain();
    setCommandPaletteHooksForTesting({});
    ShellFixture::TearDown();
  }

  CommandDialog* open(std::optional<std::vector<Command>> extra = std::nullopt) {
    drain();  // a palette closed just before has cleared its flag
    showCommandDialog(shell_, std::move(extra));
    drain();
    return navigator_->findChild<CommandDialog*>();
  }
  // Types a query and lets the 100 ms pass; the search then waits for answer().
  void type(CommandDialog* palette, const QString& text) {
    palette->searchField()->setText(text);
    timers_.advance(milliseconds(100));
  }
  void answer(size_t search, std::vector<GenericSearchRecord> results) {
    searches_[search]->addResult(std::move(results));
    searches_[search]->finish();
    drain();
  }
  static std::vector<std::string> labels(const CommandDialog* palette) {
    std::vector<std::string> out;
    for (const auto& c : palette->entries()) out.push_back(c.name);
    return out;
  }

  ManualTimers timers_;
  std::vector<std::string> queries_;
  std::vector<std::shared_ptr<QPromise<std::vector<GenericSearchRecord>>>> searches_;
};

TEST_F(CommandPaletteTest, OnePaletteAtATimeAndTheFlagClearsOnClose) {
  showShell(1200);
  showCommandDialog(shell_);
  showCommandDialog(shell_);  // the hot key pressed twice
  drain();
  EXPECT_EQ(navigator_->findChildren<CommandDialog*>().size(), 1);
  EXPECT_TRUE(isCommandPaletteOpen());
  ModalOverlay::openOverlays().front()->finish(std::nullopt);
  drain();
  EXPECT_FALSE(isCommandPaletteOpen());
  EXPECT_NE(open(), nullptr);
}

TEST_F(CommandPaletteTest, ExtraCommandsAreDeduplicatedAndRefreshIntegrationsComesLast) {
  auto home = registerHome({"Training", "Recovery"});
  navigationRegistry().integrations.isIntegrationActive = [](const std::string& name) {
    return QtFuture::makeReadyFuture(name == "polar");
  };
  showShell(1200);
  auto* fromMenu = open();
  ASSERT_NE(fromMenu, nullptr);
  const auto menuLabels = labels(fromMenu);
  EXPECT_EQ(std::count(menuLabels.begin(), menuLabels.end(), "Refresh Polar integration"), 1);
  EXPECT_EQ(std::count(menuLabels.begin(), menuLabels.end(), "Refresh Oura integration"), 0);
  EXPECT_EQ(menuLabels.back(), "Refresh integrations");
  ModalOverlay::openOverlays().front()->finish(std::nullopt);
  drain();

  // From the top bar: the unfiltered commands come as extras, each once.
  Command twin;
  twin.name = "Open dashboard";
  twin.secondaryText = "Other";
  twin.requiredPage = RequiredPage::home;
  auto extras = GlobalCommandService::to()->getGlobalCommands(shell_);
  extras.push_back(twin);
  auto* fromTopBar = open(extras);
  const auto all = labels(fromTopBar);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Refresh Oura integration"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Open dashboard"), 3);  // Training, Recovery and Other
  EXPECT_EQ(all.back(), "Refresh integrations");
  EXPECT_EQ(fromTopBar->entries().back().secondaryText, "Past month");
}

TEST_F(CommandPaletteTest, TypingListsTheAskEntryMatchingCommandsThenRecords) {
  registerHome({"Training"});
  navigationRegistry().openers.agentChat = [](const AgentChatOptions&) { return new QWidget; };
  showShell(1200);
  auto* palette = open();
  EXPECT_EQ(palette->entries().front().name, "Ask Kestrun AI");
  EXPECT_EQ(palette->entries().front().secondaryWidgets->front(), "Open AI chat to ask anything about your data");

  type(palette, "dash");
  ASSERT_EQ(queries_, std::vector<std::string>{"dash"});
  answer(0, {training("s1", "running", "2024-03-05T07:30:00.000")});
  EXPECT_EQ(labels(palette), (std::vector<std::string>{"Ask Kestrun AI", "Edit dashboard", "Open dashboard", "running"}));
  EXPECT_EQ(palette->entries().front().secondaryWidgets->front(), "Ask: dash");
  EXPECT_EQ(palette->selectedIndex(), 0);

  type(palette, "DASH");
  answer(1, {});
  EXPECT_EQ(labels(palette), (std::vector<std::string>{"Ask Kestrun AI", "Edit dashboard", "Open dashboard"}));

  palette->searchField()->clear();  // at once, without the 100 ms
  // The ask entry, the commands left after the refreshes of inactive integrations, "Refresh integrations".
  EXPECT_EQ(labels(palette), (std::vector<std::string>{"Ask Kestrun AI", "Edit dashboard", "Open dashboard",
                                                       "Refresh settings", "Refresh integrations"}));
  EXPECT_EQ(timers_.last()->pending(), false);
}

TEST_F(CommandPaletteTest, WithoutAChatThereIsNoAskEntry) {
  showShell(1200);
  auto* palette = open();
  EXPECT_NE(palette->entries().front().name, "Ask Kestrun AI");
  type(palette, "ask");
  answer(0, {});
  for (const auto& c : palette->entries()) EXPECT_NE(c.name, "Ask Kestrun AI");
}

TEST_F(CommandPaletteTest, OnlyTheLastQueryWithinTheDebounceSearchesAndSupersededResultsAreDropped) {
  showShell(1200);
  auto* palette = open();
  palette->searchField()->setText("r");
  timers_.advance(milliseconds(50));
  palette->searchField()->setText("ru");
  timers_.advance(milliseconds(99));
  EXPECT_TRUE(queries_.empty());
  timers_.advance(milliseconds(1));
  EXPECT_EQ(queries_, std::vector<std::string>{"ru"});
  type(palette, "run");
  ASSERT_EQ(queries_.size(), 2u);
  answer(1, {training("new", "running", "2024-03-08T07:30:00.000")});
  answer(0, {training("old", "rugby", "2024-03-01T07:30:00.000")});  // the older search finishing last
  const auto shown = labels(palette);
  EXPECT_EQ(shown.back(), "running");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "rugby"), 0);
}

TEST_F(CommandPaletteTest, ArrowsWrapAndEnterRunsTheSessionOpener) {
  std::vector<std::string> opened;
  navigationRegistry().openers.openTrainingSessionDetailsById = [&](const std::string& id) { opened.push_back(id); };
  showShell(1200);
  auto* palette = open();
  const int count = static_cast<int>(palette->entries().size());
  QTest::keyClick(palette->searchField(), Qt::Key_Up);
  EXPECT_EQ(palette->selectedIndex(), count - 1);
  QTest::keyClick(palette->searchField(), Qt::Key_Down);
  EXPECT_EQ(palette->selectedIndex(), 0);

  type(palette, "running");
  answer(0, {training("s-42", "running", "2024-03-05T07:30:00.000")});
  const auto entries = palette->entries();
  const int session = static_cast<int>(std::find_if(entries.begin(), entries.end(), [](const Command& c) {
                                          return c.name == "running";
                                        }) - entries.begin());
  palette->setSelectedIndex(session);
  QTest::keyClick(palette->searchField(), Qt::Key_Return);
  drain();
  EXPECT_EQ(opened, std::vector<std::string>{"s-42"});
  EXPECT_FALSE(isCommandPaletteOpen());
}

TEST_F(CommandPaletteTest, RequiredPagesAreReachedBeforeTheActionRuns) {
  auto home = registerHome({"Training"});
  int settingsOpened = 0;
  navigationRegistry().openers.showSettingsNavigation = [&](QWidget*) { ++settingsOpened; };
  showShell(1200);
  MainNavigationController& nav = shell_->controller();

  // A home command from another page: Home first, the action 100 ms later.
  nav.handleScreenChanged(5);
  Command onHome;
  onHome.name = "probe";
  int runs = 0;
  onHome.action = [&] { ++runs; };
  onHome.requiredPage = RequiredPage::home;
  auto* palette = open(std::vector<Command>{onHome});
  palette->setSelectedIndex(static_cast<int>(palette->entries().size()) - 2);  // before "Refresh integrations"
  ASSERT_EQ(palette->entries()[static_cast<size_t>(palette->selectedIndex())].name, "probe");
  palette->executeSelectedCommand();
  EXPECT_EQ(nav.selectedIndex(), 0);
  EXPECT_EQ(runs, 0);
  timers_.advance(milliseconds(100));
  EXPECT_EQ(runs, 1);

  // On Home already: at once.
  palette = open(std::vector<Command>{onHome});
  palette->setSelectedIndex(static_cast<int>(palette->entries().size()) - 2);
  palette->executeSelectedCommand();
  EXPECT_EQ(runs, 2);

  // "Open settings": the settings at once, its empty action 100 ms later.
  palette = open();
  type(palette, "Open settings");
  answer(0, {});
  palette->executeSelectedCommand();
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_EQ(timers_.pendingCalls(), 1u);
  timers_.advance(milliseconds(100));
  EXPECT_EQ(timers_.pendingCalls(), 0u);
}

TEST_F(CommandPaletteTest, RefreshIntegrationsSyncsTheAccountsIntegrationsUpToNow) {
  setClock(timers_.clock());
  std::vector<std::string> synced;
  DateTimeRange range;
  navigationRegistry().account.getActiveIntegrations = [] {
    return QtFuture::makeReadyFuture(std::vector<std::string>{"garmin", "oura"});
  };
  navigationRegistry().integrations.syncOAuthAndLocalIntegrations = [&](const std::vector<std::string>& list,
                                                                        const DateTimeRange& r) {
    synced = list;
    range = r;
    return QtFuture::makeReadyFuture();
  };
  showShell(1200);
  auto* palette = open();
  palette->entries().back().action();
  drain();
  EXPECT_EQ(synced, (std::vector<std::string>{"garmin", "oura"}));
  const DateTime now = timers_.clock()->now();
  EXPECT_EQ(range.start, now.startOfDay().addDays(-28));
  EXPECT_EQ(range.end, now);  // today included
}

TEST(CommandPaletteEntries, RecordEntriesAndTheirFallbacks) {
  std::vector<PaletteRecord> opened;
  const PaletteRecordOpener opener = [&](const PaletteRecord& r) -> std::function<void()> {
    if (r.kind == DomainType::activity && r.integration == "none") return {};
    return [&opened, r] { opened.push_back(r); };
  };
  const PaletteFormats formats;
  auto detail = [](const std::optional<Command>& c) { return *c->secondaryWidgets; };

  const auto run = createCommandFromSearchResult(training("s1", "running", "2024-03-05T07:30:09.000"), formats, opener);
  EXPECT_EQ(run->name, "running");
  EXPECT_EQ(detail(run), (std::vector<std::string>{"2024-03-05 07:30:09", "garmin", "10234.6m", "59 min"}));
  ASSERT_EQ(run->subWidgets.size(), 1u);
  EXPECT_EQ(run->subWidgets[0].label, "race");  // the type code when the tag has no custom name
  EXPECT_EQ(run->subWidgets[0].color, "#FF0000");

  const auto bare = createCommandFromSearchResult(TrainingSessionSearchResult{}, formats, opener);
  EXPECT_EQ(detail(bare), (std::vector<std::string>{"Unknown time", "", "0.0m", "0 min"}));
  // The user's date pattern.
  PaletteFormats finnishDates;
  finnishDates.datePattern = "dd.MM.yyyy";
  EXPECT_EQ(detail(createCommandFromSearchResult(training("s1", "running", "2024-03-05T07:30:09.000"), finnishDates,
                                                 opener))[0],
            "05.03.2024 07:30:09");

  for (std::optional<int64_t> score : {std::optional<int64_t>(0), std::optional<int64_t>()}) {
    SleepSessionSearchResult night;
    night.id = "n1";
    night.integration = "oura";
    night.date = DateTime::local(2024, 3, 7);
    night.duration = 27000;
    night.sleepScore = score;
    const auto sleep = createCommandFromSearchResult(night, formats, opener);
    EXPECT_EQ(sleep->name, "Sleep session");
    EXPECT_EQ(detail(sleep), (std::vector<std::string>{"2024-03-07", "oura", "Duration: 7.5 hours"}));
  }
  SleepSessionSearchResult scored;
  scored.date = DateTime::local(2024, 3, 7);
  scored.duration = 3600;
  scored.sleepScore = 81;
  EXPECT_EQ(detail(createCommandFromSearchResult(scored, formats, opener))[2], "Score: 81");

  ActivitySearchResult day{"a1", DateTime::local(2024, 2, 29), 2450, 10874, "polar", {}};
  const auto activity = createCommandFromSearchResult(day, formats, opener);
  EXPECT_EQ(detail(activity), (std::vector<std::string>{"2024-02-29", "polar", "2450 kcal", "10874 steps"}));
  activity->action();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].date, DateTime::local(2024, 2, 29));
  EXPECT_EQ(opened[0].dateText, "2024-02-29");

  // A kind the opener declines gets no entry.
  day.integration = "none";
  EXPECT_FALSE(createCommandFromSearchResult(day, formats, opener));
}

TEST_F(CommandPaletteTest, TheTopBarButtonOpensOnePaletteWithTheGlobalCommands) {
  auto* page = new QWidget;
  auto* framed = new WindowButtonScaffold(page);
  window_.reset(new KestrunAppNavigator(framed));
  window_->resize(1200, 800);
  window_->show();
  drain();
  QTest::mouseClick(framed->topBar()->paletteButton(), Qt::LeftButton);
  QTest::mouseClick(framed->topBar()->paletteButton(), Qt::LeftButton);
  drain();
  EXPECT_EQ(window_->findChildren<CommandDialog*>().size(), 1);
  for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
  drain();
}
