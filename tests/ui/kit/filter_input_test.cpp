// The filter editor driven through its widgets: typing, the options panel and its keys, one Enter, chips
// edited and removed, modes with the draft carried over, the visual form's messages and pages, the phone
// layout, the saved-filter menu and the editors' hook.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVariantAnimation>

#include "filter_input_support.h"
#include "kit_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/filter_input/filter_editor_parts.h"
#include "ui/shared/filter_input/filter_editor_visual.h"
#include "ui/shared/filter_input/filter_input.h"
#include "ui/shared/filter_input/kestrun_filter_chip.h"
#include "ui/shared/widget_editor/filter_input_factory.h"

namespace kestrun::test {
namespace {

using Cmp = QuerableItemFilterComparison;

std::vector<std::string> valuesOf(const KestrunFilter& f) {
  std::vector<std::string> out;
  for (const auto& v : f.values()) out.push_back(v.get<std::string>());
  return out;
}

class FilterInputTest : public ::testing::Test {
 protected:
  void SetUp() override { setReduceMotionOverride(true); }
  void TearDown() override { setReduceMotionOverride(std::nullopt); }

  // A shown editor in a window of `width`, its field focused.
  FilterInput* open(std::vector<KestrunFilter> filters = {}, int width = 1200) {
    window_ = makeWindow(width, 700);
    auto* layout = new QVBoxLayout(window_.get());
    editor_ = new FilterInput(std::move(filters), [this](const std::vector<KestrunFilter>& f) {
      ++changes_;
      last_ = f;
    }, window_.get(), fixture_.services());
    layout->addWidget(editor_);
    layout->addStretch(1);
    window_->activateWindow();
    drain();
    if (editor_->field()) focusField();
    return editor_;
  }
  void focusField() {
    editor_->field()->lineEdit()->setFocus();
    drain();
  }
  QLineEdit* line() { return editor_->field()->lineEdit(); }
  void type(const QString& text) {
    QTest::keyClicks(line(), text);
    drain();
  }
  void key(Qt::Key k) {
    QTest::keyClick(line(), k);
    drain();
  }

  FilterEditorFixture fixture_;
  std::unique_ptr<QWidget> window_;
  FilterInput* editor_ = nullptr;
  int changes_ = 0;
  std::vector<KestrunFilter> last_;
};

TEST_F(FilterInputTest, TypingChoosingAnOperatorAndOneEnterAddsExactlyOneFilter) {
  open();
  type("training.distance ");
  EXPECT_EQ(editor_->suggestions(), (std::vector<std::string>{"=", "!=", "<", ">"}));
  ASSERT_TRUE(editor_->optionsPanel()->isVisible());
  for (int i = 0; i < 4; ++i) key(Qt::Key_Down);
  EXPECT_EQ(editor_->selectedSuggestionIndex(), 3);
  key(Qt::Key_Return);
  EXPECT_EQ(line()->text(), "training.distance > ");
  EXPECT_TRUE(line()->hasFocus());
  EXPECT_EQ(changes_, 0);
  // After the operator the metric's values are offered (not narrowed by what follows).
  EXPECT_EQ(editor_->suggestions(), (std::vector<std::string>{"5000", "10000", "21097"}));
  type("5000");
  EXPECT_TRUE(editor_->saveButton()->isShown());
  EXPECT_EQ(editor_->saveIcon()->toolTip(), "Save filter");
  key(Qt::Key_Return);
  ASSERT_EQ(changes_, 1);
  ASSERT_EQ(editor_->filters().size(), 1u);
  const KestrunFilter& f = editor_->filters()[0];
  EXPECT_EQ(f.metric(), "training.distance");
  EXPECT_EQ(f.comparison(), Cmp::moreThan);
  EXPECT_EQ(valuesOf(f), std::vector<std::string>{"5000"});
  EXPECT_FALSE(f.id().empty());
  EXPECT_EQ(last_, editor_->filters());
  EXPECT_EQ(line()->text(), "");
  EXPECT_FALSE(line()->hasFocus());
  EXPECT_FALSE(editor_->saveButton()->isShown());
  ASSERT_EQ(editor_->chips().size(), 1u);
  EXPECT_EQ(editor_->chips()[0]->displayText(), "training.distance > 5000");
}

TEST_F(FilterInputTest, HeldOrReleasedEnterNeverActsTwice) {
  open();
  type("x > 5");  // not valid text, added through the number path
  EXPECT_FALSE(editor_->saveButton()->isShown());
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"), true);
  QApplication::sendEvent(line(), &repeat);
  EXPECT_EQ(changes_, 0);
  QTest::keyPress(line(), Qt::Key_Return);
  QTest::keyRelease(line(), Qt::Key_Return);
  drain();
  EXPECT_EQ(changes_, 1);
  ASSERT_EQ(editor_->filters().size(), 1u);
  EXPECT_EQ(editor_->filters()[0].metric(), "x");
  // Without a metric the number path adds nothing, and the text stays.
  focusField();
  type("> 5");
  key(Qt::Key_Return);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(line()->text(), "> 5");
}

TEST_F(FilterInputTest, AValuePickedFromTheListKeepsItsInnerSpace) {
  open();
  type("training.type = ");
  // "null" and repeats are left out.
  EXPECT_EQ(editor_->suggestions(),
            (std::vector<std::string>{"Running", "Trail Running", "Cycling", "Walking", "Strength Training"}));
  ASSERT_TRUE(editor_->optionsPanel()->isVisible());
  ASSERT_EQ(editor_->optionsPanel()->rowText(1), "Trail Running");
  // A tap on the row chooses it.
  auto* list = editor_->optionsPanel()->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  drain();
  EXPECT_EQ(line()->text(), "training.type = Trail Running");
  EXPECT_TRUE(line()->hasFocus());
  type(", Cyc");
  key(Qt::Key_Up);  // from none to the option before the last
  EXPECT_EQ(editor_->selectedSuggestionIndex(), static_cast<int>(editor_->suggestions().size()) - 2);
  key(Qt::Key_Up);
  ASSERT_EQ(editor_->suggestions()[static_cast<size_t>(editor_->selectedSuggestionIndex())], "Cycling");
  key(Qt::Key_Return);  // applies the option, adds nothing
  EXPECT_EQ(line()->text(), "training.type = Trail Running, Cycling");
  EXPECT_EQ(changes_, 0);
  key(Qt::Key_Return);
  ASSERT_EQ(editor_->filters().size(), 1u);
  EXPECT_EQ(valuesOf(editor_->filters()[0]), (std::vector<std::string>{"Trail Running", "Cycling"}));
}

TEST_F(FilterInputTest, InvalidTextShowsNoSaveButtonAndEnterAddsNothing) {
  open();
  for (const QString text : {"a = b", "a = b = c", "training.distance >= 5", "training.type = Kävely"}) {
    line()->setText(text);  // typed keys are ASCII only
    drain();
    EXPECT_FALSE(editor_->saveButton()->isShown()) << text.toStdString();
    key(Qt::Key_Return);
    EXPECT_EQ(changes_, 0) << text.toStdString();
    EXPECT_EQ(line()->text(), text);
  }
  line()->clear();
  type("a = b = c");
  EXPECT_TRUE(editor_->suggestions().empty());
  // Arrow keys change nothing without options.
  key(Qt::Key_Down);
  EXPECT_EQ(editor_->selectedSuggestionIndex(), -1);
}

TEST_F(FilterInputTest, AnOlderValueLookupNeverReplacesANewerOne) {
  fixture_.fake.held = true;
  open();
  type("training.type = ");
  line()->clear();
  type("training.tags = ");
  // One lookup per keystroke after the operator; the newest answers first, the older ones after it.
  const size_t n = fixture_.fake.pending.size();
  ASSERT_GE(n, 2u);
  EXPECT_EQ(fixture_.fake.asked.front(), "training.type");
  EXPECT_EQ(fixture_.fake.asked.back(), "training.tags");
  fixture_.fake.release(n - 1, {"Long Run", "Race"});
  drain();
  for (size_t i = 0; i + 1 < n; ++i) fixture_.fake.release(i, {"Running"});
  drain();
  EXPECT_EQ(editor_->suggestions(), (std::vector<std::string>{"Long Run", "Race"}));
}

TEST_F(FilterInputTest, EditingAChipThenRemovingItClearsTheField) {
  open(threeFilters());
  auto chips = editor_->chips();
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_EQ(chips[0]->displayText(), "training.type = (Running OR Trail Running)");
  KestrunFilterChip* type = chips[0];
  QTest::mouseClick(type, Qt::LeftButton, {}, type->editRect().center().toPoint());
  drain();
  ASSERT_TRUE(editor_->editingFilter());
  EXPECT_EQ(editor_->editingFilter()->id(), "f-type");
  EXPECT_EQ(line()->text(), "training.type = Running,Trail Running");
  EXPECT_EQ(editor_->saveIcon()->toolTip(), "Update filter");

  // The chip shrinks away first; the filter goes when the exit animation ends.
  setReduceMotionOverride(false);
  type->animateRemoval();
  auto* exit = type->findChild<QVariantAnimation*>("filterChipExit");
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->duration(), 250);
  exit->setCurrentTime(249);
  EXPECT_EQ(changes_, 0);
  EXPECT_GT(type->scale(), 0.0);
  exit->setCurrentTime(250);
  drain();
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(editor_->filters().size(), 2u);
  EXPECT_FALSE(editor_->editingFilter());
  EXPECT_EQ(line()->text(), "");
  // The others keep their ids and order.
  EXPECT_EQ(last_[0].id(), "f-distance");
  EXPECT_EQ(last_[1].id(), "f-tags");
}

TEST_F(FilterInputTest, UpdatingFromTextKeepsTheIdAndPlace) {
  open(threeFilters());
  editor_->editFilter(threeFilters()[1]);
  drain();
  line()->selectAll();
  type("training.distance < 42195");
  key(Qt::Key_Return);
  ASSERT_EQ(editor_->filters().size(), 3u);
  EXPECT_EQ(editor_->filters()[1].id(), "f-distance");
  EXPECT_EQ(editor_->filters()[1].comparison(), Cmp::lessThan);
  EXPECT_EQ(valuesOf(editor_->filters()[1]), std::vector<std::string>{"42195"});
  EXPECT_FALSE(editor_->editingFilter());
}

TEST_F(FilterInputTest, SwitchingModesCarriesTheVisualDraftOver) {
  open(threeFilters());
  editor_->toggleFilterMode();
  drain();
  EXPECT_FALSE(editor_->isTextMode());
  ASSERT_NE(editor_->visualEditor(), nullptr);
  EXPECT_EQ(editor_->modeButton()->toolTip(), "Switch to text mode");
  EXPECT_EQ(editor_->menuButton(), nullptr);
  FilterEditorVisual* form = editor_->visualEditor();
  form->selectMetric(FilterEditorFixture::metric("training.type"));
  form->selectComparison(Cmp::notEqual);
  form->valueField()->setText("Walking, Strength Training");
  editor_->toggleFilterMode();
  drain();
  EXPECT_TRUE(editor_->isTextMode());
  EXPECT_EQ(editor_->field()->text(), "training.type != Walking,Strength Training");
  ASSERT_TRUE(editor_->editingFilter());
  EXPECT_EQ(editor_->saveIcon()->toolTip(), "Update filter");
  // The draft is in no chip: adding appends it rather than dropping it.
  focusField();
  key(Qt::Key_Return);
  ASSERT_EQ(editor_->filters().size(), 4u);
  EXPECT_EQ(valuesOf(editor_->filters()[3]), (std::vector<std::string>{"Walking", "Strength Training"}));
  // An empty form carries nothing: the field is emptied.
  editor_->toggleFilterMode();
  editor_->toggleFilterMode();
  drain();
  EXPECT_EQ(editor_->field()->text(), "");
}

TEST_F(FilterInputTest, VisualFormMessagesAndTheAddButton) {
  int created = 0;
  std::optional<KestrunFilter> got;
  auto window = makeWindow(1200);
  FilterEditorVisual form(std::nullopt, [&](const KestrunFilter& f) { ++created; got = f; }, 900, fixture_.services(),
                          window.get());
  form.show();
  drain();
  EXPECT_FALSE(form.selectedMetric());
  EXPECT_EQ(form.selectedComparison(), Cmp::moreThan);
  EXPECT_FALSE(form.comparisonDropdown()->isEnabled());
  EXPECT_FALSE(form.addButton()->isShown());
  form.selectMetric(FilterEditorFixture::metric("training.distance"));
  drain();
  EXPECT_TRUE(form.comparisonDropdown()->isEnabled());
  form.valueField()->setText("abc");
  EXPECT_TRUE(form.addButton()->isShown());  // shown before the check runs
  form.validateAndCreateFilter();
  EXPECT_EQ(form.validationError(), "Value must be a number or date");
  EXPECT_EQ(form.valueField()->errorText(), "Value must be a number or date");
  EXPECT_FALSE(form.addButton()->isShown());
  EXPECT_EQ(created, 0);
  form.valueField()->setText("31.12.2024");
  EXPECT_EQ(form.validationError(), "");
  form.validateAndCreateFilter();
  ASSERT_EQ(created, 1);
  EXPECT_EQ(valuesOf(*got), std::vector<std::string>{"31.12.2024"});
  EXPECT_FALSE(form.selectedMetric());  // a new filter clears the form

  form.selectMetric(FilterEditorFixture::metric("training.type"));
  form.selectComparison(Cmp::equal);
  EXPECT_EQ(form.valueField()->text(), "");
  form.valueField()->setText(" , ");
  form.validateAndCreateFilter();
  EXPECT_EQ(form.validationError(), "At least one value is required");
  form.valueField()->setText("");
  form.validateAndCreateFilter();
  EXPECT_EQ(form.validationError(), "Value is required");
  // Choosing a metric resets the comparison and empties the value.
  form.valueField()->setText("Running");
  form.selectMetric(FilterEditorFixture::metric("training.type"));
  EXPECT_EQ(form.selectedComparison(), Cmp::moreThan);
  EXPECT_EQ(form.valueText(), "");
}

TEST_F(FilterInputTest, VisualFormValuePagesAndChosenValues) {
  std::vector<std::string> many;
  for (int i = 0; i < 120; ++i) many.push_back("Route " + std::to_string(i));
  fixture_.fake.values["training.type"] = many;
  auto window = makeWindow(1200);
  FilterEditorVisual form(std::nullopt, [](const KestrunFilter&) {}, 900, fixture_.services(), window.get());
  form.show();
  window->activateWindow();
  form.selectMetric(FilterEditorFixture::metric("training.type"));
  drain();
  form.valueField()->lineEdit()->setFocus();
  drain();
  EXPECT_EQ(form.suggestions().displayed().size(), 50u);
  ASSERT_TRUE(form.valuePanel()->isVisible());
  for (size_t shown : {100u, 120u}) {
    auto* more = findButton(form.valuePanel(), "Load more...");
    ASSERT_NE(more, nullptr);
    click(more);
    EXPECT_EQ(form.suggestions().displayed().size(), shown);
  }
  EXPECT_EQ(findButton(form.valuePanel(), "Load more..."), nullptr);
  // Arrow up from no highlight picks the last shown value; Enter chooses it.
  QTest::keyClick(form.valueField()->lineEdit(), Qt::Key_Up);
  EXPECT_EQ(form.selectedSuggestionIndex(), 119);
  QTest::keyClick(form.valueField()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(form.valueText(), "Route 119");
  form.selectComparison(Cmp::notEqual);
  form.valueField()->setText("A");
  form.selectSuggestion("B");
  EXPECT_EQ(form.valueText(), "A, B");
  form.selectComparison(Cmp::lessThan);
  form.selectSuggestion("5000");
  EXPECT_EQ(form.valueText(), "5000");
}

TEST_F(FilterInputTest, VisualFormFilledFromAFilterOutsideTheCatalogue) {
  auto window = makeWindow(1200);
  FilterEditorVisual form(threeFilters()[2], [](const KestrunFilter&) {}, 900, fixture_.services(), window.get());
  EXPECT_FALSE(form.selectedMetric());
  EXPECT_EQ(form.selectedComparison(), Cmp::equal);
  EXPECT_EQ(form.valueText(), "Long Run");
  EXPECT_FALSE(form.comparisonDropdown()->isEnabled());
  EXPECT_FALSE(form.buildDraftFilter());
  // The same filter again leaves the form alone; none clears it.
  form.valueField()->setText("Race");
  form.setFilter(threeFilters()[2]);
  EXPECT_EQ(form.valueText(), "Race");
  form.setFilter(std::nullopt);
  EXPECT_EQ(form.valueText(), "");
  form.setFilter(threeFilters()[0]);
  ASSERT_TRUE(form.selectedMetric());
  EXPECT_EQ(form.valueText(), "Running, Trail Running");
  ASSERT_TRUE(form.buildDraftFilter());
  EXPECT_EQ(form.buildDraftFilter()->id(), "f-type");
}

TEST_F(FilterInputTest, PhoneLayoutOpensTheInputSectionFromTheAddChip) {
  open(threeFilters(), 390);
  ASSERT_TRUE(editor_->isPhoneLayout());
  ASSERT_NE(editor_->addChip(), nullptr);
  EXPECT_EQ(editor_->field(), nullptr);
  EXPECT_EQ(editor_->menuButton(), nullptr);
  click(editor_->addChip());
  ASSERT_TRUE(editor_->showMobileInput());
  EXPECT_TRUE(editor_->addChip()->isActive());
  ASSERT_NE(editor_->field(), nullptr);
  focusField();
  type("training.hr_average > 150");
  ASSERT_TRUE(editor_->saveButton()->isShown());
  click(editor_->saveIcon());
  EXPECT_EQ(editor_->filters().size(), 4u);
  EXPECT_FALSE(editor_->showMobileInput());
  // A chip's edit tap opens the section with the filter's text.
  KestrunFilterChip* chip = editor_->chips()[1];
  ASSERT_TRUE(chip->isPhoneLook());
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->labelRect().center().toPoint());
  drain();
  EXPECT_TRUE(editor_->showMobileInput());
  ASSERT_NE(editor_->field(), nullptr);
  EXPECT_EQ(editor_->field()->text(), "training.distance > 5000");
  EXPECT_EQ(static_cast<QLabel*>(editor_->modeLink())->text(), "Visual mode");
}

TEST_F(FilterInputTest, ChipLabelsActionsAndHover) {
  auto window = makeWindow(1200);
  int removed = 0;
  KestrunFilterChip bare(KestrunFilter("training.type", Cmp::notEqual, {Json("Running"), Json("Cycling")}, "a"),
                         [&] { ++removed; }, {}, window.get());
  EXPECT_EQ(bare.displayText(), "training.type != (Running OR Cycling)");
  EXPECT_TRUE(bare.editRect().isEmpty());
  EXPECT_FALSE(bare.removeRect().isEmpty());
  EXPECT_EQ(KestrunFilterChip(KestrunFilter("training.tags", Cmp::equal, {}, "b"), [] {}).displayText(), "training.tags =");
  setReduceMotionOverride(false);
  KestrunFilterChip chip(threeFilters()[1], [] {}, [] {}, window.get());
  chip.show();
  auto* entry = chip.findChild<QVariantAnimation*>("filterChipEntry");
  entry->setCurrentTime(0);
  EXPECT_NEAR(chip.scale(), 0.95, 1e-6);
  entry->setCurrentTime(300);
  EXPECT_NEAR(chip.scale(), 1.0, 1e-6);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&chip, &enter);
  EXPECT_TRUE(chip.isHovered());
  chip.findChild<QVariantAnimation*>("filterChipHover")->setCurrentTime(150);
  EXPECT_NEAR(chip.scale(), 1.05, 1e-6);

  // On a phone the chip ignores the pointer, and without an edit action a tap on its label does nothing.
  auto phone = makeWindow(390);
  KestrunFilterChip phoneChip(threeFilters()[0], [] {}, {}, phone.get());
  phoneChip.show();
  QApplication::sendEvent(&phoneChip, &enter);
  EXPECT_FALSE(phoneChip.isHovered());
  QTest::mouseClick(&phoneChip, Qt::LeftButton, {}, phoneChip.labelRect().center().toPoint());
  EXPECT_EQ(removed, 0);
}

TEST_F(FilterInputTest, AddChipLookChangesOverOneHundredFiftyMilliseconds) {
  setReduceMotionOverride(false);
  auto window = makeWindow(390);
  FilterAddChip chip([] {}, false, window.get());
  chip.setActive(true);
  auto* look = chip.findChild<QVariantAnimation*>("filterAddChipLook");
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->duration(), 150);
  look->setCurrentTime(150);
  EXPECT_NEAR(chip.lookProgress(), 1.0, 1e-6);
}

class FakeSavedFilterDialogs : public SavedFilterDialogs {
 public:
  void showSaveDialog(QWidget*, const std::vector<KestrunFilter>& filters) override { saved = filters; }
  QFuture<std::optional<std::vector<KestrunFilter>>> showSavedFilterList(QWidget*) override {
    return QtFuture::makeReadyFuture(answer);
  }
  std::vector<KestrunFilter> saved;
  std::optional<std::vector<KestrunFilter>> answer;
};

TEST_F(FilterInputTest, SavedFilterMenuShowsOnlyWithDialogsAndImportsEveryChoice) {
  open(threeFilters());
  EXPECT_EQ(editor_->menuButton(), nullptr);
  auto dialogs = std::make_shared<FakeSavedFilterDialogs>();
  registerSavedFilterDialogs(dialogs);
  open(threeFilters());
  registerSavedFilterDialogs(nullptr);
  ASSERT_NE(editor_->menuButton(), nullptr);
  auto menuItems = [&] {
    editor_->showFilterContextMenu();
    drain();
    auto* menu = window_->findChild<KitContextMenu*>();
    EXPECT_NE(menu, nullptr);
    auto items = menu ? menu->items() : std::vector<KestrunMenuItem>{};
    if (menu) menu->closeAll();
    drain();
    return items;
  };
  auto items = menuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Save as named filter");
  EXPECT_EQ(items[1].label, "Show saved filters");
  items[0].onTap();
  EXPECT_EQ(dialogs->saved, threeFilters());
  EXPECT_EQ(changes_, 0);
  items[1].onTap();  // closed without a choice
  drain();
  EXPECT_EQ(changes_, 0);
  dialogs->answer = std::vector<KestrunFilter>{KestrunFilter("sleep.duration", Cmp::moreThan, {Json("420")}, "s1")};
  items[1].onTap();
  drain();
  items[1].onTap();
  drain();
  EXPECT_EQ(changes_, 2);
  ASSERT_EQ(editor_->filters().size(), 5u);
  EXPECT_EQ(editor_->filters()[3].id(), "s1");
  EXPECT_EQ(editor_->filters()[4].id(), "s1");
}

TEST_F(FilterInputTest, TheEditorsHookMakesThisEditorAndStoredFiltersRoundTrip) {
  registerFilterEditor();
  ASSERT_TRUE(hasFilterInput());
  std::vector<KestrunFilter> stored;
  for (const auto& f : threeFilters()) stored.push_back(KestrunFilter::fromMap(f.toMap()));
  int reported = 0;
  std::unique_ptr<QWidget> editor(createFilterInput(stored, [&](const std::vector<KestrunFilter>&) { ++reported; }));
  registerFilterInputFactory({});
  auto* input = qobject_cast<FilterInput*>(editor.get());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(input->filters(), threeFilters());
  std::vector<Json> maps;
  for (const auto& f : input->filters()) maps.push_back(f.toMap());
  for (size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(maps[i], threeFilters()[i].toMap());
}

}  // namespace
}  // namespace kestrun::test
