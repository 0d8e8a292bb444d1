#include <gtest/gtest.h>

#include <QLineEdit>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {
void clickBarrier(QWidget* window) {
  auto overlays = ModalOverlay::openOverlays(window);
  ASSERT_FALSE(overlays.isEmpty());
  QTest::mouseClick(overlays.last(), Qt::LeftButton, {}, QPoint(2, 2));
  drain();
}
}  // namespace

TEST(KestrunDialogTest, ConfirmDestructiveIsTrueOnlyForItsDeleteButton) {
  for (int width : {1000, 390}) {
    auto window = makeWindow(width);
    auto yes = KestrunDialog::confirmDestructive(window.get(), "Delete the tag?", "Delete tag");
    auto* del = findButton(window.get(), "Delete");
    ASSERT_NE(del, nullptr) << width;
    click(del);
    ASSERT_TRUE(yes.isFinished());
    EXPECT_EQ(yes.result(), std::optional<bool>(true));

    auto no = KestrunDialog::confirmDestructive(window.get(), "Delete the tag?", "Delete tag");
    click(findButton(window.get(), "Cancel"));
    EXPECT_EQ(no.result(), std::optional<bool>(false));

    auto dismissed = KestrunDialog::confirmDestructive(window.get(), "Delete the tag?", "Delete tag");
    clickBarrier(window.get());
    ASSERT_TRUE(dismissed.isFinished());
    EXPECT_EQ(dismissed.result(), std::nullopt);
    EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
  }
}

TEST(KestrunDialogTest, PresentationFollowsTheLibraryWidthTest) {
  auto desktop = makeWindow(600);
  auto f1 = KestrunDialog::confirm(desktop.get(), "Message", "OK", "Title");
  EXPECT_NE(desktop->findChild<QWidget*>("kitAlertDialog"), nullptr);  // 600 counts as desktop
  clickBarrier(desktop.get());

  auto phone = makeWindow(599);
  auto f2 = KestrunDialog::confirm(phone.get(), "Message", "OK", "Title");
  EXPECT_NE(phone->findChild<QWidget*>("phoneMessageDialog"), nullptr);
  clickBarrier(phone.get());
  EXPECT_EQ(f2.result(), std::nullopt);
}

TEST(KestrunDialogTest, AlertWithoutBarrierDismissalClosesOnlyByItsButtons) {
  for (int width : {1000, 390}) {
    auto window = makeWindow(width);
    auto f = KestrunDialog::alert<int>(window.get(), {{"Keep", 7, KestrunDialogActionStyle::primary}}, "msg", "title", false);
    clickBarrier(window.get());
    QTest::keyClick(ModalOverlay::openOverlays(window.get()).last(), Qt::Key_Escape);
    EXPECT_FALSE(f.isFinished());
    click(findButton(window.get(), "Keep"));
    EXPECT_EQ(f.result(), std::optional<int>(7));
  }
}

TEST(KestrunDialogTest, BottomSheetOnPhoneIgnoresMessageAndActions) {
  auto phone = makeWindow(390);
  KestrunDialogOptions o;
  o.title = "Sheet";
  o.message = "ignored";
  o.useBottomSheet = true;
  auto* body = new QWidget();
  body->setFixedHeight(100);
  auto f = KestrunDialog::show<int>(phone.get(), body, std::vector<KestrunDialogAction<int>>{{"Go", 1}}, o);
  EXPECT_NE(phone->findChild<QWidget*>("bottomSheet"), nullptr);
  EXPECT_EQ(findButton(phone.get(), "Go"), nullptr);
  clickBarrier(phone.get());
  EXPECT_TRUE(f.isFinished());

  auto desktop = makeWindow(1000);
  auto g = KestrunDialog::show<int>(desktop.get(), new QWidget(), std::vector<KestrunDialogAction<int>>{{"Go", 1}}, o);
  EXPECT_NE(findButton(desktop.get(), "Go"), nullptr);  // a normal desktop dialog
  click(findButton(desktop.get(), "Go"));
  EXPECT_EQ(g.result(), std::optional<int>(1));
}

TEST(KestrunDialogTest, NumberPickerClampsAndAcceptsOnlyNumbersInRange) {
  auto window = makeWindow(1000);
  auto f = KestrunDialog::showNumberPicker(window.get(), 500, 100, 1, "Laps", "laps");
  auto* field = window->findChild<QLineEdit*>("numberField");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "100");
  auto* done = findButton(window.get(), "Done");
  for (const char* bad : {"", "abc", "12a", "101", "0"}) {
    field->setText(bad);
    click(done);
    EXPECT_FALSE(f.isFinished()) << bad;
  }
  field->clear();
  QTest::keyClicks(field, "42");
  click(done);
  EXPECT_EQ(f.result(), std::optional<int>(42));

  // Crossed bounds: the minimum wins, nothing undefined.
  auto g = KestrunDialog::showNumberPicker(window.get(), 5, 1, 10, "Crossed");
  EXPECT_EQ(window->findChildren<QLineEdit*>("numberField").last()->text(), "10");
  click(findButton(window.get(), "Cancel"));
  EXPECT_EQ(g.result(), std::nullopt);
}

TEST(KestrunDialogTest, PickersMarkOnlyTheEqualOption) {
  auto window = makeWindow(1000);
  const std::vector<QString> options = {"a", "b", "c"};
  auto f = KestrunDialog::showPickerWithLabel<QString>(window.get(), [](const QString& s) { return s.toUpper(); },
                                                       "Pick", QString("b"), options);
  int marked = 0;
  for (auto* b : window->findChildren<QAbstractButton*>())
    if (b->property("selected").toBool()) {
      ++marked;
      EXPECT_EQ(b->text(), "B");
    }
  EXPECT_EQ(marked, 1);
  click(findButton(window.get(), "C"));
  EXPECT_EQ(f.result(), std::optional<QString>("c"));

  auto g = KestrunDialog::showPicker<QString>(window.get(), [](const QString& s) { return s; }, QString("zz"), options, "Pick");
  for (auto* b : window->findChildren<QAbstractButton*>()) EXPECT_FALSE(b->property("selected").toBool());
  click(findButton(window.get(), "Cancel"));
  EXPECT_EQ(g.result(), std::nullopt);
}

TEST(KestrunDialogTest, PageSheetHeaderOnPhoneOnly) {
  auto phone = makeWindow(390);
  KestrunPageSheetOptions o;
  o.showCloseButton = false;
  auto f = KestrunDialog::showPageSheet<int>(phone.get(), [](auto) { return new QWidget(); }, o);
  EXPECT_NE(phone->findChild<QWidget*>("pageSheet"), nullptr);
  EXPECT_EQ(phone->findChild<QWidget*>("pageSheetHeader"), nullptr);
  clickBarrier(phone.get());

  KestrunPageSheetOptions withClose;
  withClose.title = "Edit";
  auto g = KestrunDialog::showPageSheet<int>(phone.get(), [](auto close) {
    auto* w = new QWidget();
    return w;
  }, withClose);
  auto* header = phone->findChildren<QWidget*>("pageSheetHeader").last();
  ASSERT_NE(header, nullptr);
  auto buttons = header->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 1);
  click(buttons.first());
  ASSERT_TRUE(g.isFinished());
  EXPECT_EQ(g.result(), std::nullopt);

  auto desktop = makeWindow(1000);
  auto h = KestrunDialog::showPageSheet<int>(desktop.get(), [](auto close) {
    return new QWidget();
  }, withClose);
  EXPECT_EQ(desktop->findChild<QWidget*>("pageSheetHeader"), nullptr);
  clickBarrier(desktop.get());
}

TEST(KestrunDialogTest, BuilderClosesWithItsValue) {
  auto window = makeWindow(1000);
  std::function<void(std::optional<QString>)> closer;
  auto f = KestrunDialog::showBuilder<QString>(window.get(), [&](auto close) {
    closer = close;
    return new KestrunDialogChrome(true, new QWidget(), "Title", "Description");
  });
  ASSERT_TRUE(closer);
  closer(QString("done"));
  drain();
  ASSERT_TRUE(f.isFinished());
  EXPECT_EQ(f.result(), std::optional<QString>("done"));
}

TEST(KestrunDialogTest, PageSheetDragsBetweenItsRatiosAndClosesAtTheMinimum) {
  auto phone = makeWindow(390, 800);
  KestrunPageSheetOptions o;
  o.initialHeightRatio = 0.65;
  o.minHeightRatio = 0.4;
  o.maxHeightRatio = 0.9;
  auto f = KestrunDialog::showPageSheet<int>(phone.get(), [](auto) { return new QWidget(); }, o);
  QWidget* sheet = phone->findChild<QWidget*>("pageSheet");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->height(), 520);
  QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(100, 5));
  QTest::mouseMove(sheet, QPoint(100, -500));  // far up: held at the maximum
  QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(100, -500));
  EXPECT_EQ(sheet->height(), 720);
  EXPECT_FALSE(f.isFinished());
  QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(100, 5));
  QTest::mouseMove(sheet, QPoint(100, 700));
  QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(100, 700));
  drain();
  ASSERT_TRUE(f.isFinished());
  EXPECT_EQ(f.result(), std::nullopt);
}
