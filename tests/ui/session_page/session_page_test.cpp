// The session page over a real store: loading by id, units, the shared controller, tags, the linked plan,
// trims and notes.
#include <QTableWidget>

#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "session_page_support.h"
#include "ui/features/training/details/linked_planned_session_widget.h"
#include "ui/features/training/details/session_laps_table.h"
#include "ui/features/training/details/session_metadata_header.h"
#include "ui/features/training/details/session_tag_row.h"
#include "ui/features/training/details/training_session_details.h"
#include "ui/features/training/details/training_session_details_with_query.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/navigation/tag_openers.h"

namespace kestrun::session_page_test {
namespace {

class SessionPageBehaviour : public SessionPageTest {
 protected:
  TrainingSession stored(TrainingSession s) {
    saveTrainingSession(*db_)(s, true, false);
    return *getTrainingSessionById(*db_, s.id);
  }
  TrainingSessionDetailsWithQuery* openById(const std::string& id, TrainingSessionDetailsWithQuery::Loader loader = {}) {
    auto* view = new TrainingSessionDetailsWithQuery(id, std::move(loader), window_.get());
    view->resize(1200, 900);
    view->show();
    waitUntil([view] { return view->state() != TrainingSessionDetailsWithQuery::State::loading; });
    drain();
    return view;
  }
  TrainingSessionDetails* openPage(const TrainingSession& s) {
    auto* page = new TrainingSessionDetails(s, false, window_.get());
    page->resize(1200, 900);
    page->show();
    waitUntil([page] { return page->controller().athleteSettings().has_value(); });
    drain();
    return page;
  }
  static QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* t : root->findChildren<KestrunText*>()) out << t->text();
    return out;
  }
};

TEST_F(SessionPageBehaviour, AMilesAthleteSeesTheStoredDistanceInMiles) {
  auto run = realisticSession({.laps = 1, .lapSeconds = 3600});
  run.totalDistance = 10000;
  run.sessions[0].laps[0].totalDistance = 10000;
  saveTrainingSession(*db_)(run, true, false);
  useMiles();

  auto* view = openById(run.id);
  ASSERT_EQ(view->state(), TrainingSessionDetailsWithQuery::State::loaded);
  auto* page = view->page();
  ASSERT_NE(page, nullptr);
  waitUntil([page] { return page->controller().athleteSettings().has_value(); });
  drain();
  EXPECT_DOUBLE_EQ(page->controller().session().totalDistance, 10000);  // shown from stored units
  const QStringList shown = texts(page);
  EXPECT_TRUE(shown.contains("6.21")) << shown.join('|').toStdString();
  EXPECT_TRUE(shown.contains("mi"));
  auto* laps = page->findChild<SessionLapsTable*>();
  ASSERT_NE(laps, nullptr);
  EXPECT_EQ(laps->table()->item(0, 2)->text(), "6.21");
  EXPECT_EQ(laps->table()->horizontalHeaderItem(2)->text(), "Distance (mi)");
}

TEST_F(SessionPageBehaviour, TheLoaderShowsNotFoundAndErrorsAndRetryLoadsAgain) {
  auto* missing = openById("nope");
  EXPECT_EQ(missing->state(), TrainingSessionDetailsWithQuery::State::notFound);
  EXPECT_TRUE(texts(missing).contains("The requested training session (ID: nope) could not be found.")) << texts(missing).join("|").toStdString();

  int calls = 0;
  const auto run = realisticRun();
  auto* failing = openById(run.id, [&](const std::string&) -> std::optional<TrainingSession> {
    if (++calls == 1) throw std::runtime_error("database is locked");
    return run;
  });
  EXPECT_EQ(failing->state(), TrainingSessionDetailsWithQuery::State::failed);
  EXPECT_TRUE(texts(failing).contains("database is locked"));
  actAndWait(failing, &TrainingSessionDetailsWithQuery::settled, [&] { failing->retry(); });
  EXPECT_EQ(failing->state(), TrainingSessionDetailsWithQuery::State::loaded);
  EXPECT_EQ(calls, 2);
}

TEST_F(SessionPageBehaviour, TwoPagesShareOneControllerThatLeavesWithTheLast) {
  auto run = stored(realisticRun());
  run.notes = "Felt easy";
  saveTrainingSession(*db_)(run, true, false);
  run = *getTrainingSessionById(*db_, run.id);
  auto& c = ServiceContainer::instance();

  auto* first = openPage(run);
  auto* second = openPage(run);
  EXPECT_EQ(&first->controller(), &second->controller());
  EXPECT_EQ(TrainingSessionDetailsController::pageCount(run.id), 2);

  delete first;
  drain();
  ASSERT_TRUE(c.isRegistered<TrainingSessionDetailsController>(run.id));
  auto* laps = second->findChild<SessionLapsTable*>();
  ASSERT_NE(laps, nullptr);
  laps->removeColumn("maxHr");
  laps->addColumn("maxHr");
  EXPECT_EQ(laps->visibleColumns().back(), "maxHr");  // removed and added again: last
  auto* header = second->findChild<SessionMetadataHeader*>();
  ASSERT_NE(header, nullptr);
  actAndWait(header, &SessionMetadataHeader::notesSaved, [&] { header->saveNotes("  Felt easy, windy  "); });
  drain();
  EXPECT_EQ(getTrainingSessionById(*db_, run.id)->notes, "  Felt easy, windy  ");
  EXPECT_EQ(second->controller().session().notes, "  Felt easy, windy  ");  // the page shows the saved copy
  EXPECT_EQ(shownMessage(), "Session Notes updated.");

  delete second;
  drain();
  EXPECT_FALSE(c.isRegistered<TrainingSessionDetailsController>(run.id));
  EXPECT_EQ(TrainingSessionDetailsController::pageCount(run.id), 0);
}

TEST_F(SessionPageBehaviour, ATrimSavedAsNewLeavesTheOriginalWholeForALaterNotesSave) {
  const auto run = stored(realisticRun());
  auto trim = std::make_shared<FakeTrimView>();
  ServiceContainer::instance().put<TrimViewOpener>(trim);
  auto* page = openPage(run);
  auto& controller = page->controller();

  const DateTime from = run.startTime.add(std::chrono::minutes(10)), to = run.startTime.add(std::chrono::minutes(20));
  controller.handleTrim(controller.session(), from, to);
  ASSERT_TRUE(trim->opened);
  EXPECT_EQ(trim->opened->startTime, from);
  trim->onSaved({.overwritten = false});
  EXPECT_EQ(controller.session().endTime, run.endTime);

  auto header = std::make_unique<SessionMetadataHeader>(controller.session());
  actAndWait(header.get(), &SessionMetadataHeader::notesSaved, [&] { header->saveNotes("after the trim"); });
  const auto after = getTrainingSessionById(*db_, run.id);
  EXPECT_EQ(after->endTime, run.endTime);
  EXPECT_EQ(after->sessions[0].laps.size(), run.sessions[0].laps.size());
  EXPECT_EQ(after->notes, "after the trim");

  // An overwrite shows the saved trim.
  controller.handleTrim(controller.session(), from, to);
  trim->onSaved({.overwritten = true});
  EXPECT_EQ(controller.session().startTime, trim->opened->startTime);
  EXPECT_EQ(controller.session().endTime, trim->opened->endTime);
  EXPECT_EQ(controller.lapColors().size(), size_t(1));
}

TEST_F(SessionPageBehaviour, ANameAddsACatalogueEntryAndATagSpanningTheSession) {
  const auto run = stored(realisticRun());
  auto* page = openPage(run);
  auto* row = page->findChild<SessionTagRow*>();
  ASSERT_NE(row, nullptr);
  row->addTagToSession("");  // nothing
  actAndWait(row, &SessionTagRow::tagAddFinished, [&] { row->addTagToSession("Long Run"); });
  EXPECT_EQ(shownMessage(), "Tag 'Long Run' added to session");
  EXPECT_EQ(count("SELECT COUNT(*) AS c FROM abstract_tags WHERE tag_type_code = 'long_run' AND custom_name = 'Long Run'"), 1);
  const auto tags = db_->select("SELECT start_time, end_time FROM tags WHERE session_id = ?", {run.id});
  ASSERT_EQ(tags.size(), 1u);
  waitUntil([row] { return !row->tags().empty(); });
  ASSERT_EQ(row->tags().size(), 1u);
  EXPECT_EQ(row->tags()[0].tagTypeCode, "long_run");
  EXPECT_EQ(row->tags()[0].startTime, run.startTime);
  EXPECT_EQ(row->tags()[0].endTime, run.endTime);
}

// The tag options offer the registered tag dialogs for this session: assigning tags, and tagging similar
// sessions once the session carries tags.
TEST_F(SessionPageBehaviour, TagOptionsOpenTheRegisteredTagDialogs) {
  const auto run = stored(realisticRun());
  std::vector<std::string> opened;
  tagOpeners().showAssignTagDialog = [&](QWidget*, const DateTime& date, const std::optional<std::string>& id,
                                         std::function<void(const std::vector<TagModel>&)>) {
    opened.push_back("assign " + id.value_or("-") + (date == run.startTime ? " at start" : ""));
  };
  tagOpeners().showSimilarSessionsTaggingFlow = [&](QWidget*, const std::vector<TagModel>& tags, const std::string& id) {
    opened.push_back("similar " + id + " " + std::to_string(tags.size()));
  };
  auto* page = openPage(run);
  auto* row = page->findChild<SessionTagRow*>();
  actAndWait(row, &SessionTagRow::tagAddFinished, [&] { row->addTagToSession("Long Run"); });
  waitUntil([row] { return !row->tags().empty(); });

  page->showTagMenu();
  KitContextMenu* menu = nullptr;
  waitUntil([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<KitContextMenu*>(w); m && m->isVisible()) menu = m;
    if (!menu) menu = window_->findChild<KitContextMenu*>();
    return menu != nullptr;
  });
  QStringList labels;
  for (const auto& item : menu->items()) {
    labels << item.label;
    if (item.label == "Assign tags…" || item.label == "Tag similar sessions") item.onTap();
  }
  menu->closeAll();
  tagOpeners().reset();
  EXPECT_TRUE(labels.contains("Long Run"));
  EXPECT_EQ(opened, (std::vector<std::string>{"assign " + run.id + " at start", "similar " + run.id + " 1"}));
}

TEST_F(SessionPageBehaviour, AFailedCatalogueSaveStopsTheAdd) {
  const auto run = stored(realisticRun());
  auto& c = ServiceContainer::instance();
  c.remove<SaveAbstractTagUseCase>();
  c.put(std::make_shared<SaveAbstractTagUseCase>(std::make_shared<FailingCatalogue>(*db_)));
  auto* page = openPage(run);
  auto* row = page->findChild<SessionTagRow*>();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(c.tryFind<SaveAbstractTagUseCase>());
  ASSERT_TRUE(c.tryFind<AssignTagToSessionUseCase>());
  actAndWait(row, &SessionTagRow::tagAddFinished, [&] { row->addTagToSession("Long Run"); });
  EXPECT_TRUE(shownMessage().startsWith("Failed to add tag: ")) << shownMessage().toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) AS c FROM tags"), 0);
}

TEST_F(SessionPageBehaviour, TheLinkedPlanShowsAndAFailedUnlinkKeepsIt) {
  const auto run = realisticRun();
  registerPlanningAndRoute(run.id);
  links_->deleteAnswers = false;
  LinkedPlannedSessionWidget panel(run.id, [] {}, [](auto) {}, window_.get());
  waitUntil([&] { return !panel.isLoading(); });
  ASSERT_TRUE(panel.showsPanel());
  EXPECT_EQ(panel.linkLabel(), "Auto");
  actAndWait(&panel, &LinkedPlannedSessionWidget::unlinkFinished, [&] { panel.unlinkSession(); });
  EXPECT_EQ(shownMessage(), "Failed to unlink session");
  EXPECT_TRUE(panel.showsPanel());

  links_->deleteAnswers = true;
  int unlinked = 0;
  std::vector<std::optional<TrainingSessionTemplate>> graphs;
  LinkedPlannedSessionWidget second(run.id, [&] { ++unlinked; }, [&](auto t) { graphs.push_back(t); }, window_.get());
  waitUntil([&] { return !second.isLoading(); });
  second.toggleTemplateGraph();
  second.toggleTemplateGraph();
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_EQ(graphs[0]->title, "Easy aerobic run");
  EXPECT_FALSE(graphs[1]);
  actAndWait(&second, &LinkedPlannedSessionWidget::unlinkFinished, [&] { second.unlinkSession(); });
  EXPECT_EQ(shownMessage(), "Session unlinked successfully");
  EXPECT_EQ(unlinked, 1);
  EXPECT_FALSE(second.showsPanel());

  EXPECT_EQ(workoutTypeColor("run", false), QColor(0xE5, 0x39, 0x35));
  EXPECT_EQ(workoutTypeColor("run", true), QColor(0xEF, 0x53, 0x50));
  EXPECT_EQ(workoutTypeColor("mtb", true), workoutTypeColor("bike", true));
  EXPECT_EQ(formatPlannedDate(DateTime::local(2025, 11, 9)), "9/11/2025");
}

}  // namespace
}  // namespace kestrun::session_page_test
