// The desktop and phone limit-line editors: typing, the per-limit 500 ms waits (fired by hand), removal and
// recolouring while an edit waits, and the new-limit form.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "graph_editors_support.h"
#include "ui/common_components/graph/limits/graph_limit_editor.h"
#include "ui/common_components/graph/limits/graph_limit_editor_mobile.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun {
namespace {

using namespace graph_editors_test;

// An owner that records every report and passes the list back, as the metric's owner does.
template <class Editor>
struct Harness {
  explicit Harness(std::vector<GraphLimit> limits) {
    window.resize(900, 700);
    GraphLimitEditorEnvironment env;
    env.makeTimer = timers.factory();
    env.newLimitId = [this] { return "new-" + std::to_string(++ids); };
    editor = new Editor(limits, [this](const std::vector<GraphLimit>& next) {
      reports.push_back(next);
      if (echo) editor->setLimits(next);
    }, env, &window);
    window.show();
    drain();
  }
  void type(OutlinedFieldBase* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
  }
  QWidget window;
  TimerPool timers;
  int ids = 0;
  bool echo = true;
  Editor* editor = nullptr;
  std::vector<std::vector<GraphLimit>> reports;
};

const std::vector<GraphLimit> kThree{limit("a", 10, 0xFFFF0000u), limit("b", 20, 0xFF00FF00u), limit("c", 30, 0xFF0000FFu)};

TEST(GraphLimitEditor, QuickTypingReportsOnceWithTheLastValue) {
  Harness<GraphLimitEditor> h(kThree);
  auto* field = h.editor->valueFieldAt(1);
  ASSERT_NE(field, nullptr);
  field->lineEdit()->setFocus();
  field->lineEdit()->clear();
  for (const char* text : {"1", "12", "12.5"}) field->setText(text);
  EXPECT_TRUE(h.reports.empty());
  EXPECT_EQ(h.timers.pending(), 1);
  h.timers.fireAll();
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0][1].value, 12.5);
  EXPECT_EQ(field->text(), "12.5");  // the field being typed in stays
}

TEST(GraphLimitEditor, AWaitingEditFollowsItsLimitThroughRemovalAndRecolour) {
  {
    Harness<GraphLimitEditor> h(kThree);
    h.type(h.editor->valueFieldAt(1), "25");
    h.editor->removeLimit(0);  // the limit before it goes within the wait
    h.timers.fireAll();
    ASSERT_EQ(h.reports.size(), 2u);
    EXPECT_EQ(h.reports[1], (std::vector<GraphLimit>{limit("b", 25, 0xFF00FF00u), kThree[2]}));
  }
  {
    Harness<GraphLimitEditor> h(kThree);
    h.type(h.editor->valueFieldAt(0), "15");
    h.editor->beginColorEdit(1, 0xFF777777u);
    h.editor->saveLimitBeingEdited();  // "b" moves to the end
    h.timers.fireAll();
    EXPECT_EQ(h.reports.back(),
              (std::vector<GraphLimit>{limit("a", 15, 0xFFFF0000u), kThree[2], limit("b", 20, 0xFF777777u)}));
  }
  {
    // The limit is gone by the time its edit lands: nothing changes.
    Harness<GraphLimitEditor> h(kThree);
    h.type(h.editor->valueFieldAt(2), "99");
    h.editor->removeLimit(2);
    h.timers.fireAll();
    EXPECT_EQ(h.reports.size(), 1u);
  }
}

TEST(GraphLimitEditor, ColourSaveKeepsAValueEditedMeanwhile) {
  Harness<GraphLimitEditor> h(kThree);
  h.editor->beginColorEdit(0, 0xFF00FFFFu);  // the picker moved
  h.type(h.editor->valueFieldAt(0), "11");
  h.timers.fireAll();
  h.editor->updateLimitType(0, LimitType::lessThan);
  h.editor->saveLimitBeingEdited();
  EXPECT_EQ(h.reports.back().back(), limit("a", 11, 0xFF00FFFFu, LimitType::lessThan));
  // A closed dialog without Save discards the candidate.
  h.editor->beginColorEdit(0, 0xFF000000u);
  h.editor->discardLimitBeingEdited();
  const auto before = h.reports.size();
  h.editor->saveLimitBeingEdited();
  EXPECT_EQ(h.reports.size(), before);
}

TEST(GraphLimitEditor, NewLimitForm) {
  Harness<GraphLimitEditor> h({});
  h.editor->addLimit();
  EXPECT_EQ(h.editor->errorText(), QStringLiteral("Required"));
  EXPECT_TRUE(h.reports.empty());
  QTest::keyClicks(h.editor->newValueField(), "abc");
  EXPECT_FALSE(h.editor->errorText().has_value());  // typing clears it
  h.editor->addLimit();
  EXPECT_TRUE(h.reports.empty());
  EXPECT_EQ(h.editor->newValueField()->text(), "abc");  // the form keeps its entries
  h.editor->newValueField()->setText("42");
  h.editor->setSelectedType(LimitType::moreThan);
  h.editor->setSelectedColor(0xFF112233u);
  h.editor->addLimit();
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0], (std::vector<GraphLimit>{limit("new-1", 42, 0xFF112233u, LimitType::moreThan)}));
  EXPECT_TRUE(h.editor->newValueField()->text().isEmpty());
  EXPECT_EQ(h.editor->selectedType(), LimitType::lessThan);
  EXPECT_EQ(h.editor->selectedColor(), 0xFF448AFFu);
}

TEST(GraphLimitEditor, AnEditWaitingWhenTheEditorGoesAwayStillLands) {
  TimerPool timers;
  std::vector<std::vector<GraphLimit>> reports;
  GraphLimitEditorEnvironment env;
  env.makeTimer = timers.factory();
  auto* editor = new GraphLimitEditor(kThree, [&](const std::vector<GraphLimit>& l) { reports.push_back(l); }, env);
  editor->updateLimitValue(2, "31");
  delete editor;
  timers.fireAll();
  drain();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][2].value, 31);
}

TEST(GraphLimitEditorMobile, EditsOfTwoLimitsWithinTheWaitBothLand) {
  Harness<GraphLimitEditorMobile> h(kThree);
  h.editor->toggleEditing(0);
  drain();
  h.type(h.editor->editValueField(), "11");
  h.editor->toggleEditing(1);  // the second entry's form; the first closes
  drain();
  EXPECT_EQ(h.editor->editingIndex(), 1u);
  h.type(h.editor->editValueField(), "22");
  EXPECT_EQ(h.timers.pending(), 2);
  h.timers.fireAll();
  ASSERT_FALSE(h.reports.empty());
  EXPECT_EQ(h.reports.back()[0].value, 11);
  EXPECT_EQ(h.reports.back()[1].value, 22);
}

TEST(GraphLimitEditorMobile, QuickTypingEmptyingAndColours) {
  Harness<GraphLimitEditorMobile> h(kThree);
  h.editor->toggleEditing(2);
  drain();
  auto* field = h.editor->editValueField();
  field->lineEdit()->setFocus();
  for (const char* text : {"1", "12", "12.5"}) field->setText(text);
  field->setText("");  // emptying reports nothing
  h.timers.fireAll();
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0][2].value, 12.5);

  // A colour applies at once and keeps the limit in its place.
  h.editor->updateLimitColor(0, 0xFF444444u);
  EXPECT_EQ(h.reports.back()[0], limit("a", 10, 0xFF444444u));

  // Removing the open entry closes its form; removing one before another open form keeps it on its limit.
  h.editor->toggleEditing(2);
  drain();
  h.editor->toggleEditing(1);
  drain();
  h.editor->removeLimit(0);
  drain();
  EXPECT_EQ(h.editor->editingIndex(), 0u);
  h.editor->removeLimit(0);
  drain();
  EXPECT_FALSE(h.editor->editingIndex().has_value());
}

TEST(GraphLimitEditorMobile, NewLimitSection) {
  Harness<GraphLimitEditorMobile> h({});
  EXPECT_EQ(h.editor->entryAt(0), nullptr);
  h.editor->addLimit();
  EXPECT_EQ(h.editor->newValueField()->errorText(), "Required");
  h.editor->newValueField()->setText("7");
  EXPECT_TRUE(h.editor->newValueField()->errorText().isEmpty());
  h.editor->setSelectedColor(0xFF010203u);
  h.editor->addLimit();
  drain();
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0][0].color, 0xFF010203u);
  EXPECT_EQ(h.editor->selectedColor(), 0xFF448AFFu);
  EXPECT_EQ(h.editor->selectedType(), LimitType::lessThan);
  EXPECT_FALSE(h.editor->errorText().has_value());
  EXPECT_NE(h.editor->entryAt(0), nullptr);
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

using namespace graph_editors_test;

TEST(GraphLimitEditor, PhoneSizedWindowShowsTheSheetButton) {
  for (const auto& limits : {std::vector<GraphLimit>{}, kThree}) {
    QWidget phone;
    phone.resize(390, 800);
    phone.show();
    drain();
    auto* editor = new GraphLimitEditor(limits, {}, {}, &phone);
    drain();
    ASSERT_TRUE(editor->isMobileForm());
    auto* button = editor->findChild<KestrunLabelButton*>(QStringLiteral("extraVisualizationsButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Extra visualizations (%1)").arg(limits.size()));
  }
}

}  // namespace
}  // namespace kestrun
