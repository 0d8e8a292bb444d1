#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

using namespace kestrun;
using namespace kestrun::test;

TEST(TextFieldWithSave, NumberFieldFiltersAndSaveButtonFollowsChanges) {
  auto window = makeWindow(1000);
  std::vector<QString> saved;
  auto* field = new KestrunTextFieldWithSave("5", [&](const QString& s) { saved.push_back(s); }, "Limit", {},
                                             KestrunTextFieldType::number, 1, true, window.get());
  field->show();
  QLineEdit* edit = field->field()->lineEdit();
  struct Case {
    const char* typed;
    const char* expected;
  };
  edit->clear();
  QTest::keyClicks(edit, "12a");  // typed
  EXPECT_EQ(edit->text(), "12");
  for (const Case& c : {Case{"1.2.3", "1.2"}, Case{".5", ".5"}, Case{"1.", "1."}, Case{"7x8", "7"}}) {
    edit->clear();
    edit->insert(c.typed);  // pasted as one edit
    EXPECT_EQ(edit->text(), c.expected) << c.typed;
  }
  edit->setText("12");
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, "-");  // a minus in front leaves nothing before the offending character
  EXPECT_EQ(edit->text(), "");
  edit->clear();
  QTest::keyClicks(edit, "5");
  EXPECT_FALSE(field->isChanged());  // equal to the value again: no button, nothing saved
  EXPECT_FALSE(field->saveButton()->isVisibleTo(field));
  QTest::keyClicks(edit, "0");
  EXPECT_TRUE(field->saveButton()->isVisibleTo(field));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(saved, std::vector<QString>{"50"});
  EXPECT_FALSE(field->saveButton()->isVisibleTo(field));

  QTest::keyClicks(edit, "9");
  field->setValue("77");  // the owner's new value wins over unsaved text
  EXPECT_EQ(edit->text(), "77");
  EXPECT_FALSE(field->isChanged());
}

TEST(TextFields, DenseHeightsDateFilterAndPaddings) {
  auto desktop = makeWindow(1000);
  auto* dense = new KestrunDenseTextField("Name", {}, desktop.get());
  dense->show();
  EXPECT_EQ(dense->height(), 36);
  dense->setErrorText("Required");
  EXPECT_GT(dense->sizeHint().height(), 36);  // the error line needs room

  auto phone = makeWindow(390);
  auto* densePhone = new KestrunDenseTextField("Name", {}, phone.get());
  densePhone->show();
  drain();
  EXPECT_EQ(densePhone->height(), 46);

  auto* date = new KestrunDateTextField(desktop.get());
  date->show();
  QTest::keyClicks(date->lineEdit(), "31.12.2024abc");
  EXPECT_EQ(date->text(), "31.12.2024");
  date->setText("");
  QTest::keyClicks(date->lineEdit(), "2024-12-31 2024-12-31 99");
  EXPECT_EQ(date->text(), "2024-12-31 2024-12-3");

  OutlinedFieldBase::Config multi;
  multi.minLines = 4;
  auto* area = new KestrunTextField(multi, desktop.get());
  EXPECT_NE(area->textEdit(), nullptr);
  EXPECT_EQ(area->contentVerticalPadding(), 16);
  EXPECT_EQ(KestrunTextField("x").contentVerticalPadding(), 12);
}

TEST(SaveableTextField, ShowsPlaceholderAndSavesAfterTheFrame) {
  auto window = makeWindow(1000);
  std::vector<QString> saved;
  auto* field = new KestrunSaveableTextField("", [&](const QString& s) { saved.push_back(s); }, "Title", "Untitled",
                                             300, window.get());
  field->show();
  EXPECT_FALSE(field->isEditing());
  field->toggleEditMode();
  ASSERT_TRUE(field->isEditing());
  QTest::keyClicks(field->field()->lineEdit(), "Tempo run");
  QTest::keyClick(field->field()->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(saved.empty());  // not before the next frame
  drain();
  EXPECT_EQ(saved, std::vector<QString>{"Tempo run"});
  EXPECT_EQ(field->currentValue(), "Tempo run");

  auto* gone = new KestrunSaveableTextField("a", [&](const QString& s) { saved.push_back(s); }, "T", "P", {}, window.get());
  gone->toggleEditMode();
  QTest::keyClick(gone->field()->lineEdit(), Qt::Key_Return);
  delete gone;  // removed before the frame after the save: no call
  drain();
  EXPECT_EQ(saved.size(), 1u);
}

TEST(TextFields, ATapOutsideRemovesTheFocusOfOneLineFields) {
  auto window = makeWindow(1000);
  auto* field = new KestrunTextField("Name", {}, window.get());
  field->setGeometry(10, 10, 300, 60);
  field->show();
  window->activateWindow();
  field->lineEdit()->setFocus();
  drain();
  ASSERT_TRUE(field->lineEdit()->hasFocus());
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(500, 500));
  EXPECT_FALSE(field->lineEdit()->hasFocus());
}
