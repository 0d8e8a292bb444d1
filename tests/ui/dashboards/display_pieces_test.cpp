// The shared display pieces driven like a user would: the header editor's reports, the recent-training
// card's faces and taps, the bar list's hover and taps, the column chip's styles and removal, the chips,
// labelled values, error states, the stat card's animated value and the template card's layouts.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <future>

#include "core/integrations/integration_names.h"
#include "core/kernel/service_container.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "display_pieces_support.h"
#include "ui/features/training/components/cards/training_session_cards.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_widgets/recent_cards/recent_cards.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/animated_numeric_text.h"
#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/query_value_widget.h"
#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"
#include "ui/kestrun_ui_library/kestrun_widgets/template_card/training_session_template_widget.h"
#include "ui/kestrun_ui_library/kestrun_widgets/template_card/workout_structure_strip.h"
#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/bar_list/kestrun_bar_row_list.h"
#include "ui/shared/data_display/labeled_data.h"
#include "ui/shared/data_display/small_data_pieces.h"
#include "ui/shared/foundation/ui_foundation_setup.h"
#include "ui/shared/notifications/notification_controller.h"
#include "ui/shared/widget_editor/filter_input_factory.h"
#include "ui/shared/widget_editor/kestrun_widget_time_range_picker_with_settings.h"
#include "ui/shared/widget_editor/widget_header_editor.h"
#include "ui/shared/widgets/column_chip.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

class DisplayPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override { setReduceMotionOverride(true); }
  void TearDown() override {
    setReduceMotionOverride(std::nullopt);
    ServiceContainer::instance().remove<TrainingSessionDetailsOpener>();
  }
  // A shown header editor of a stat card titled "Weekly distance"; its reports land in `reported`.
  WidgetHeaderEditor* headerEditor(QWidget* window) {
    auto* editor = new WidgetHeaderEditor(statCardSpec("Weekly distance"),
                                          [this](const KestrunWidgetSpecV2& s) { reported.push_back(s); }, window);
    editor->setGeometry(0, 0, 600, 300);
    editor->show();
    drain();
    return editor;
  }
  std::vector<KestrunWidgetSpecV2> reported;
};

// ---- widget header editor

TEST_F(DisplayPiecesTest, HeaderEditorReportsHideHeaderAndKeepsTheTitle) {
  auto window = makeWindow(900);
  auto* editor = headerEditor(window.get());
  ASSERT_TRUE(editor->showsTitleField());
  EXPECT_TRUE(editor->titleRow()->isVisible());

  click(editor->showTitleCheckbox()->box());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(reported[0].layout().hideHeader);
  EXPECT_EQ(reported[0].title(), "Weekly distance");
  EXPECT_FALSE(editor->showsTitleField());
  EXPECT_FALSE(editor->titleRow()->isVisible());

  // Tapping the row itself checks it again; the field comes back with the kept title.
  click(editor->showTitleRow());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_FALSE(reported[1].layout().hideHeader);
  EXPECT_TRUE(editor->titleRow()->isVisible());
  EXPECT_EQ(editor->titleField()->text(), "Weekly distance");
}

TEST_F(DisplayPiecesTest, HeaderEditorSavesTheTitleOnlyWhenSaved) {
  auto window = makeWindow(900);
  auto* editor = headerEditor(window.get());
  editor->titleField()->field()->setText("Run");
  drain();
  EXPECT_TRUE(reported.empty());
  ASSERT_TRUE(editor->titleField()->saveButton()->isVisible());
  click(editor->titleField()->saveButton());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].title(), "Run");
  EXPECT_FALSE(reported[0].layout().hideHeader);
}

TEST_F(DisplayPiecesTest, HeaderEditorFollowsASpecificationReplacedFromOutside) {
  auto window = makeWindow(900);
  const auto spec = statCardSpec("Weekly distance");
  auto* editor = headerEditor(window.get());
  editor->setSpec(spec.copyWithLayout({.hideHeader = true}));
  EXPECT_FALSE(editor->showsTitleField());
  EXPECT_FALSE(editor->showTitleCheckbox()->box()->value());
  editor->setSpec(spec.copyWith({.title = std::string("Imported")}));
  EXPECT_TRUE(editor->showsTitleField());
  EXPECT_EQ(editor->titleField()->text(), "Imported");
  EXPECT_TRUE(reported.empty());
}

// ---- time range picker with settings and the filter editor hook

TEST_F(DisplayPiecesTest, TimeRangePickerShowsTheDatePartOfTheThemeFormat) {
  EXPECT_EQ(KestrunWidgetTimeRangePickerWithSettings::dateFormatFor("dd.MM.yyyy HH:mm"), "dd.MM.yyyy");
  EXPECT_EQ(KestrunWidgetTimeRangePickerWithSettings::dateFormatFor("HH:mm:ss"), "yyyy-MM-dd");

  auto& container = ServiceContainer::instance();
  container.remove<KestrunThemeNotifier>();
  auto services = installUiFoundation(false, std::make_shared<MemoryPreferenceStore>());
  ASSERT_TRUE(services.themes->updateDateFormat("dd.MM.yyyy HH:mm"));
  auto window = makeWindow(900);
  FakeClock clock(DateTime::local(2025, 6, 18, 12, 0));
  std::optional<KestrunTimeRange> changed;
  auto* picker = new KestrunWidgetTimeRangePickerWithSettings(
      {DateTime::local(2025, 6, 1), DateTime::local(2025, 6, 18), KestrunTimeRangeQuickSelection::custom},
      [&](const KestrunTimeRange& r) { changed = r; }, &clock, window.get());
  EXPECT_EQ(picker->picker()->controller()->rangeLabel(), "01.06.2025 - 18.06.2025");
  picker->picker()->controller()->applyQuickSelection(KestrunTimeRangeQuickSelection::pastRolling7Days);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->type, KestrunTimeRangeQuickSelection::pastRolling7Days);
  container.remove<KestrunThemeNotifier>();
  container.remove<NotificationController>();
}

TEST_F(DisplayPiecesTest, FilterInputHookIsEmptyUntilTheFilterEditorRegisters) {
  EXPECT_FALSE(hasFilterInput());
  EXPECT_EQ(createFilterInput({}, {}), nullptr);
  std::vector<KestrunFilter> seen;
  registerFilterInputFactory([&](const std::vector<KestrunFilter>& filters, FilterListChanged onChanged) {
    seen = filters;
    onChanged(filters);
    return new QWidget();
  });
  const std::vector<KestrunFilter> one{KestrunFilter("training.type", QuerableItemFilterComparison::equal, {Json("run")}, "f")};
  int reported = 0;
  std::unique_ptr<QWidget> editor(createFilterInput(one, [&](const std::vector<KestrunFilter>&) { ++reported; }));
  EXPECT_TRUE(editor);
  EXPECT_EQ(seen, one);
  EXPECT_EQ(reported, 1);
  registerFilterInputFactory({});
  EXPECT_FALSE(hasFilterInput());
}

// ---- recent training

// Waits for the card's load to end; a fast load may have ended before anyone listened.
bool settle(TrainingCardWithFuture* card) {
  if (card->state() != TrainingCardWithFuture::State::loading) return true;
  QSignalSpy settled(card, &TrainingCardWithFuture::settled);
  return settled.wait(5000);
}

class FakeSessionOpener : public TrainingSessionDetailsOpener {
 public:
  std::vector<std::string> opened;
  void openTrainingSessionDetailsById(const std::string& id, QWidget*) override { opened.push_back(id); }
};

TEST_F(DisplayPiecesTest, RecentCardShowsTheLoadedSessionAndOpensItsPage) {
  auto opener = std::make_shared<FakeSessionOpener>();
  ServiceContainer::instance().put<TrainingSessionDetailsOpener>(opener);
  auto window = makeWindow(900);
  auto* card = new TrainingCardWithFuture([] { return std::optional(runCard("today")); }, window.get());
  card->setGeometry(0, 0, 360, 220);
  card->show();
  ASSERT_TRUE(settle(card));
  ASSERT_EQ(card->state(), TrainingCardWithFuture::State::loaded);
  ASSERT_TRUE(card->card() && card->card()->summaryCard());
  drain();
  click(card->card()->summaryCard());
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"today"}));
}

TEST_F(DisplayPiecesTest, RecentCardLoadingEmptyAndFailedFaces) {
  auto window = makeWindow(900);
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  auto* pending = new TrainingCardWithFuture([opened] {
    opened.wait();
    return std::optional(runCard("late"));
  }, window.get());
  EXPECT_EQ(pending->state(), TrainingCardWithFuture::State::loading);
  EXPECT_TRUE(pending->findChild<KestrunSpinner*>());
  gate.set_value();
  ASSERT_TRUE(settle(pending));
  EXPECT_EQ(pending->state(), TrainingCardWithFuture::State::loaded);

  auto* empty = new TrainingCardWithFuture([] { return std::optional<TrainingCardData>(); }, window.get());
  ASSERT_TRUE(settle(empty));
  EXPECT_EQ(empty->state(), TrainingCardWithFuture::State::empty);
  EXPECT_TRUE(hasText(empty, "No training sessions for past week"));

  auto* failed = new TrainingCardWithFuture([]() -> std::optional<TrainingCardData> { throw std::runtime_error("locked"); },
                                            window.get());
  ASSERT_TRUE(settle(failed));
  EXPECT_EQ(failed->state(), TrainingCardWithFuture::State::failed);
  EXPECT_TRUE(hasText(failed, "Failed to load training data"));
  // Without a session page a tap opens nothing and raises nothing.
  EXPECT_FALSE(openTrainingSessionDetailsById("x"));
}

TEST_F(DisplayPiecesTest, TrainingCardFormsByCount) {
  auto window = makeWindow(900);
  std::vector<std::string> tapped;
  const std::vector<TrainingCardData> three{runCard("a"), rideCard("b"), yogaCard("c")};
  TrainingCardWidget single(three, 1, [&](const TrainingCardData& d) { tapped.push_back(d.id); });
  EXPECT_EQ(single.form(), TrainingCardWidget::Form::single);
  ASSERT_TRUE(single.summaryCard());

  auto* list = new TrainingCardWidget(three, 3, [&](const TrainingCardData& d) { tapped.push_back(d.id); }, window.get());
  list->setGeometry(0, 0, 400, 220);
  list->show();
  drain();
  ASSERT_EQ(list->form(), TrainingCardWidget::Form::list);
  ASSERT_EQ(list->rows().size(), 3u);
  EXPECT_TRUE(hasText(list, "Recent Training (3 sessions)"));
  click(list->rows()[1]);
  EXPECT_EQ(tapped, (std::vector<std::string>{"b"}));

  TrainingCardWidget none({}, 1);
  EXPECT_EQ(none.form(), TrainingCardWidget::Form::empty);
  EXPECT_TRUE(hasText(&none, "No recent training sessions"));
}

// ---- bar row list

TEST_F(DisplayPiecesTest, BarListHoverAndTaps) {
  auto window = makeWindow(900);
  auto* list = new KestrunBarRowList(zoneRows(), 160, false, window.get());
  list->setGeometry(0, 0, 500, 160);
  list->show();
  drain();
  EXPECT_DOUBLE_EQ(list->metrics().rowHeight, 32);
  EXPECT_DOUBLE_EQ(list->barAreaRect(0).height(), 18);
  EXPECT_DOUBLE_EQ(list->barRect(4).width(), list->barAreaRect(4).width());  // a fraction of 1.4 is a full bar

  const auto centreOf = [&](int i) { return list->rowRect(i).center().toPoint(); };
  QTest::mouseMove(list, centreOf(2));
  EXPECT_EQ(list->hoveredIndex(), 2);
  EXPECT_FALSE(list->pillRect().isEmpty());
  QTest::mousePress(list, Qt::LeftButton, {}, centreOf(2));
  EXPECT_EQ(list->hoveredIndex(), std::nullopt);
  EXPECT_TRUE(list->pillRect().isEmpty());
  QTest::mousePress(list, Qt::LeftButton, {}, centreOf(3));
  EXPECT_EQ(list->hoveredIndex(), 3);
  // New rows keep the position.
  auto rows = zoneRows();
  rows[3].label = "Threshold";
  list->setRows(rows);
  EXPECT_EQ(list->hoveredIndex(), 3);

  KestrunBarRowList reversed(zoneRows(), 160, true);
  reversed.resize(500, 160);
  EXPECT_DOUBLE_EQ(reversed.rowRect(4).top(), 0);
  EXPECT_EQ(reversed.indexAt({10, 5}), 4);

  KestrunBarRowList empty({}, 120);
  EXPECT_EQ(empty.height(), 120);
  EXPECT_EQ(empty.indexAt({10, 10}), std::nullopt);
}

// ---- chips, labelled values, error states

TEST_F(DisplayPiecesTest, ColumnChipStylesByWindowWidth) {
  for (const int width : {849, 850}) {
    auto window = makeWindow(width, 400, true);
    auto* chip = new ColumnChip("Sleep score", QString("sleep.sleep_score"), [] {}, false, window.get());
    chip->show();
    drain();
    const bool phone = width < 850;
    EXPECT_EQ(chip->isPhoneStyle(), phone) << width;
    // Phone-sized: the sleep colour of a dark theme.
    EXPECT_EQ(chip->chipColor(), QColor::fromRgba(phone ? 0xFF67E8F9 : appTheme().scheme.onSurface));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chip, &enter);
    drain();
    EXPECT_EQ(chip->scale(), phone ? 1.0 : 1.05) << width;
  }
}

TEST_F(DisplayPiecesTest, ColumnChipRemovesAfterItsExitAnimation) {
  auto window = makeWindow(1000);
  int removed = 0;
  auto* chip = new ColumnChip("Distance", std::nullopt, [&] { ++removed; }, false, window.get());
  chip->show();
  drain();
  QSignalSpy done(chip, &ColumnChip::removed);
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->trailingIconRect().center().toPoint());
  if (done.isEmpty()) {
    ASSERT_TRUE(done.wait(2000));
  }
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(chip->scale(), 0);

  ColumnChip plain("Date");
  EXPECT_TRUE(plain.trailingIconRect().isNull());
  plain.animateRemoval();  // nothing to report to
  ColumnChip required("Start time", std::nullopt, {}, true);
  EXPECT_FALSE(required.trailingIconRect().isNull());
  EXPECT_FALSE(required.hasRemove());
}

TEST_F(DisplayPiecesTest, IntegrationChipNamesTheSource) {
  setIntegrationDisplayNameLookup([](std::string_view key) -> std::optional<std::string> {
    if (key == "garmin") return "Garmin Connect";
    return std::nullopt;
  });
  EXPECT_EQ(IntegrationChip("garmin").text(), "GARMIN CONNECT");
  EXPECT_EQ(IntegrationChip("foo").text(), "FOO");
  EXPECT_EQ(IntegrationChip("garmin", QString("Apple")).text(), "APPLE");
  setIntegrationDisplayNameLookup({});
  EXPECT_EQ(IntegrationChip("garmin").text(), "GARMIN");
}

TEST_F(DisplayPiecesTest, LabeledDataHoverAndItsAveragePanel) {
  setReduceMotionOverride(false);
  auto window = makeWindow(900);
  auto* plain = new LabeledData("hr avg", "142", std::nullopt, DataOrientation::vertical, window.get());
  auto* withAverage = new LabeledData("hr avg", "142", QString("138"), DataOrientation::vertical, window.get());
  plain->setGeometry(40, 40, 80, 40);
  withAverage->setGeometry(200, 40, 80, 40);
  window->show();
  drain();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(plain, &enter);
  EXPECT_TRUE(plain->isHovered());
  EXPECT_EQ(plain->hoverPanel(), nullptr);
  setReduceMotionOverride(true);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plain, &leave);
  drain();
  EXPECT_FALSE(plain->isHovered());
  EXPECT_EQ(plain->backgroundColor().alpha(), 0);

  QApplication::sendEvent(withAverage, &enter);
  drain();
  EXPECT_EQ(withAverage->backgroundColor(), QColor::fromRgba(appTheme().focusColor));
  ASSERT_TRUE(withAverage->hoverPanel());
  EXPECT_TRUE(withAverage->hoverPanel()->isVisible());
  EXPECT_EQ(withAverage->hoverPanel()->height(), 40 + 66);
  EXPECT_EQ(withAverage->hoverPanel()->x(), 200 - 24);
  EXPECT_TRUE(hasText(withAverage->hoverPanel(), "Average this month: 138"));
  QApplication::sendEvent(withAverage, &leave);
  EXPECT_FALSE(withAverage->hoverPanel()->isVisible());

  EXPECT_FALSE(CompactLabeledData("Distance", "12.3").hasUnit());
  EXPECT_TRUE(CompactLabeledData("Distance", "12.3", QString("km")).hasUnit());
}

TEST_F(DisplayPiecesTest, ErrorStateIconFollowsThePhoneLine) {
  for (const auto& [width, size] : {std::pair{599, 32.0}, std::pair{600, 48.0}}) {
    auto window = makeWindow(width);
    auto* error = new KestrunErrorText("Failed to load template.", window.get());
    error->show();
    drain();
    EXPECT_EQ(error->iconSize(), size) << width;
    EXPECT_EQ(error->severity(), KestrunNoticeSeverity::error);
    EXPECT_EQ(error->icon()->effectiveColor(), QColor::fromRgba(appTheme().scheme.error));
  }
  ThemeManager::instance().setDarkMode(true);
  EXPECT_EQ(kestrunNoticeColor(KestrunNoticeSeverity::warning), QColor::fromRgba(0xFFFB923C));
  ThemeManager::instance().setDarkMode(false);
  EXPECT_EQ(kestrunNoticeColor(KestrunNoticeSeverity::success), QColor::fromRgba(0xFF15803D));
  EXPECT_EQ(kestrunNoticeIcon(KestrunNoticeSeverity::warning), kestrunNoticeIcon(KestrunNoticeSeverity::error));
  EXPECT_NE(kestrunNoticeIcon(KestrunNoticeSeverity::info), kestrunNoticeIcon(KestrunNoticeSeverity::success));
}

// ---- stat card and template card

TEST_F(DisplayPiecesTest, StatCardValueLimitAndAnimatedChange) {
  auto window = makeWindow(900);
  for (const auto& [height, limit] : {std::pair{100, 32.0}, std::pair{400, 96.0}}) {
    auto* card = new QueryValueWidget({42195.0, "training.distance", "Distance", 12, false}, window.get());
    card->setGeometry(0, 0, 300, height);
    card->show();
    drain();
    EXPECT_EQ(card->valueHeightLimit(), limit) << height;
    EXPECT_LE(card->valueView()->height(), limit);
    EXPECT_EQ(card->valueText(), "42.2 km");
    EXPECT_EQ(card->captionText(), "12 values");
  }
  setReduceMotionOverride(false);
  auto* card = new QueryValueWidget({1.0, "", "Count", std::nullopt, false}, window.get());
  card->setGeometry(0, 0, 300, 200);
  card->show();
  drain();
  EXPECT_FALSE(card->captionText());
  EXPECT_FALSE(card->captionView()->isVisible());
  card->setValues({2.5, "", "Count", std::nullopt, false});
  EXPECT_EQ(card->valueView()->text(), "2.5");
  EXPECT_TRUE(card->valueView()->isAnimating());
  card->setValues({std::nullopt, "", "Count", 4, false});
  EXPECT_EQ(card->valueView()->text(), "\u2013");
  EXPECT_EQ(card->captionText(), "No data in this range");
}

TEST_F(DisplayPiecesTest, TemplateTileKeepsWhatFitsAndTheFullCardExpands) {
  auto window = makeWindow(900);
  auto* tile = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1", true}, true, window.get());
  tile->setGeometry(0, 0, 320, 100);
  tile->show();
  drain();
  EXPECT_TRUE(tile->tileLayout().showStrip);
  EXPECT_FALSE(tile->tileLayout().showChips);
  EXPECT_EQ(tile->strip()->height(), 44);
  tile->resize(320, 40);
  drain();
  EXPECT_FALSE(tile->tileLayout().showStrip);
  EXPECT_FALSE(tile->strip()->isVisible());

  auto* full = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1"}, false, window.get());
  full->setGeometry(0, 120, 420, 600);
  full->show();
  drain();
  EXPECT_FALSE(full->isExpanded());
  EXPECT_FALSE(full->expandedContent()->isVisible());
  click(full->header());
  EXPECT_TRUE(full->isExpanded());
  EXPECT_TRUE(full->expandedContent()->isVisible());
  ASSERT_TRUE(full->structureList());
  const auto rows = full->structureList()->findChildren<QWidget*>(QStringLiteral("templatePhaseRow"));
  EXPECT_EQ(rows.size(), 3);
  click(full->header());
  EXPECT_FALSE(full->isExpanded());
}

}  // namespace
}  // namespace kestrun
