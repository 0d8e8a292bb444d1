// The floating AI panels: where the overlay manager puts them and what it publishes, the composer both
// chat boxes type into, and the boxes' own controls.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "support/fake_widget_use_cases.h"
#include "tile_chrome_support.h"
#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"
#include "ui/features/home/widget_add/copy_with_additions_chat_interface.h"
#include "ui/features/home/widget_add/generate_widget_chat_interface.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

class AiPanelsOverlayManager : public ::testing::Test {
 protected:
  QWidget* chat() { return new QWidget; }
  std::shared_ptr<RecordingOverlayFrames> frames = std::make_shared<RecordingOverlayFrames>();
  OverlayManager manager{frames};
  std::vector<KestrunWidgetSpecV2> widgets = realisticWidgets(2);
  int copyStateChanges = 0;
  void SetUp() override {
    QObject::connect(&manager, &OverlayManager::copyWithAdditionsStateChanged, [this] { ++copyStateChanges; });
  }
};

TEST_F(AiPanelsOverlayManager, CopyPanelBesideTheWidgetOnWideWindowsAndOnlyTheStateOnNarrowOnes) {
  auto narrow = makeWindow(899, 800);
  manager.showCopyWithAdditionsOverlay(narrow.get(), chat(), 1, MenuPosition{100, 200, 500, 300}, 2, widgets[0]);
  ASSERT_TRUE(manager.copyWithAdditionsState());
  EXPECT_EQ(manager.copyWithAdditionsState()->sourceWidget.id(), widgets[0].id());
  EXPECT_EQ(manager.copyWithAdditionsState()->laneIndex, 1);
  EXPECT_EQ(manager.copyWithAdditionsState()->sectionIndex, 2);
  EXPECT_TRUE(frames->built.empty());
  EXPECT_EQ(manager.copyPanel(), nullptr);
  manager.hideCopyWithAdditionsOverlay();
  EXPECT_FALSE(manager.copyWithAdditionsState());
  EXPECT_EQ(copyStateChanges, 2);

  auto wide = makeWindow(1400, 900);
  manager.showCopyWithAdditionsOverlay(wide.get(), chat(), 0, MenuPosition{100, 200, 1000, 300}, 0, widgets[0]);
  ASSERT_EQ(frames->built.size(), 1u);
  const auto& o = frames->last().options;
  EXPECT_EQ(o.title, "Copy and describe changes");
  EXPECT_EQ(o.left, 420.0);
  EXPECT_EQ(o.top, 200.0);
  EXPECT_FALSE(o.right);
  EXPECT_EQ(o.width, 400);
  EXPECT_EQ(o.maxHeight, 360);
  EXPECT_FALSE(o.showHeader || o.showDivider || o.highlightBorder);
  EXPECT_EQ(o.contentPadding, QMargins());

  // A second copy replaces the first: one panel, the state names the second widget.
  manager.showCopyWithAdditionsOverlay(wide.get(), chat(), 3, std::nullopt, 4, widgets[1]);
  drain();
  EXPECT_EQ(frames->built[0].frame, nullptr);
  ASSERT_EQ(frames->built.size(), 2u);
  EXPECT_EQ(frames->last().options.top, 20.0);
  EXPECT_EQ(frames->last().options.right, 20.0);
  EXPECT_FALSE(frames->last().options.left);
  EXPECT_EQ(manager.copyWithAdditionsState()->sourceWidget.id(), widgets[1].id());
  EXPECT_EQ(manager.copyPanel(), frames->last().frame);

  // Every way out of the frame goes through its close action.
  frames->last().options.onClose();
  drain();
  EXPECT_EQ(frames->last().frame, nullptr);
  EXPECT_FALSE(manager.copyWithAdditionsState());
}

TEST_F(AiPanelsOverlayManager, CreatorPanelInTheTopRightCornerAtMostOnce) {
  auto wide = makeWindow(1400, 900);
  manager.hideAiWidgetCreatorOverlay();  // none shown: nothing happens
  manager.showAiWidgetCreatorOverlay(wide.get(), chat());
  manager.showAiWidgetCreatorOverlay(wide.get(), chat());
  drain();
  ASSERT_EQ(frames->built.size(), 2u);
  EXPECT_EQ(frames->built[0].frame, nullptr);
  const auto& o = frames->last().options;
  EXPECT_EQ(o.title, "Create Widget with AI");
  EXPECT_EQ(o.top, 20.0);
  EXPECT_EQ(o.right, 20.0);
  EXPECT_FALSE(o.left);
  EXPECT_EQ(o.maxHeight, 500);
  EXPECT_TRUE(o.showHeader && o.showDivider && o.highlightBorder);
  EXPECT_EQ(o.contentPadding, QMargins(0, 0, 0, 12));
  // Both kinds can be open at once.
  manager.showCopyWithAdditionsOverlay(wide.get(), chat(), 0, std::nullopt, 0, widgets[0]);
  EXPECT_NE(manager.creatorPanel(), nullptr);
  EXPECT_NE(manager.copyPanel(), nullptr);
}

TEST_F(AiPanelsOverlayManager, AfterDisposeNothingChangesAnyMore) {
  auto wide = makeWindow(1400, 900);
  int attachmentChanges = 0;
  QObject::connect(&manager, &OverlayManager::requestedAiChatAttachmentChanged, [&] { ++attachmentChanges; });
  manager.requestAiChatAttachment(widgets[0]);
  EXPECT_EQ(manager.requestedAiChatAttachment()->id(), widgets[0].id());
  manager.clearAiChatAttachment();
  EXPECT_FALSE(manager.requestedAiChatAttachment());
  manager.showAiWidgetCreatorOverlay(wide.get(), chat());
  manager.showCopyWithAdditionsOverlay(wide.get(), chat(), 0, std::nullopt, 0, widgets[0]);

  manager.dispose();
  manager.dispose();
  drain();
  EXPECT_EQ(manager.creatorPanel(), nullptr);
  EXPECT_EQ(manager.copyPanel(), nullptr);
  EXPECT_FALSE(manager.copyWithAdditionsState());
  const int before = attachmentChanges;
  manager.requestAiChatAttachment(widgets[1]);
  manager.clearAiChatAttachment();
  manager.hideCopyWithAdditionsOverlay();
  EXPECT_FALSE(manager.requestedAiChatAttachment());
  EXPECT_EQ(attachmentChanges, before);
}

TEST(AiPanelsChatInput, SendsTheTrimmedDraftOnlyWhenItMay) {
  auto window = makeWindow(1280, 800);
  std::vector<QString> sent;
  AgentChatInputOptions o;
  o.onSendMessage = [&](const QString& text) { sent.push_back(text); };
  o.hintText = "Describe what widget you want to create...";
  auto* input = new AgentChatInputWidget(o, window.get());
  input->setGeometry(20, 20, 500, 120);
  input->show();
  drain();
  EXPECT_EQ(input->field()->placeholderText(), o.hintText);
  EXPECT_FALSE(input->sendButton()->isVisible());

  input->setDraftText("   ");
  input->sendMessage();
  EXPECT_FALSE(input->sendButton()->isVisible());
  input->setDraftText("  weekly distance \n");
  EXPECT_TRUE(input->sendButton()->isVisible());
  QTest::keyClick(input->field(), Qt::Key_Return);
  EXPECT_EQ(sent, std::vector<QString>{"weekly distance"});
  EXPECT_TRUE(input->draftText().isEmpty());

  input->setDraftText("line one");
  QTest::keyClick(input->field(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(input->draftText().contains('\n'));

  o.isProcessing = true;
  input->setOptions(o);
  input->setDraftText("while loading");
  input->sendMessage();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_FALSE(input->field()->isEnabled());
  EXPECT_TRUE(input->sendButton()->isVisible());
  EXPECT_FALSE(input->sendButton()->isEnabled());
  o.isProcessing = false;
  o.isEnabled = false;
  input->setOptions(o);
  input->sendMessage();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(input->draftText(), "while loading");

  o.isEnabled = true;
  input->setOptions(o);
  input->setDraftText("");
  input->injectText("pace");
  input->injectText("chart");
  EXPECT_EQ(input->draftText(), "pace chart");
  EXPECT_EQ(AgentChatInputWidget::composerOuterInset(window.get()), 8);
  auto phone = makeWindow(390, 844);
  EXPECT_EQ(AgentChatInputWidget::composerOuterInset(phone.get()), 12);
}

TEST(AiPanelsGenerateBox, AttachingFromTheSheetOncePerWidgetAndRemovingAChip) {
  auto window = makeWindow(1280, 800);
  GenerateWidgetChatInterfaceOptions o;
  o.chat.availableWidgets = realisticWidgets(3);
  auto* box = new GenerateWidgetChatInterface(o, window.get());
  box->setGeometry(20, 400, 560, 160);
  box->show();
  drain();
  ASSERT_NE(box->input()->attachChip(), nullptr);
  for (int round = 0; round < 2; ++round) {
    click(box->input()->attachChip());
    const auto rows = window->findChildren<QWidget*>("widgetAttachmentRow");
    ASSERT_EQ(rows.size(), 3);
    click(rows[1]);
    EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
    drain();
  }
  ASSERT_EQ(box->controller()->attachments().size(), 1u);
  EXPECT_EQ(box->controller()->attachments()[0]->id(), o.chat.availableWidgets[1].id());
  ASSERT_EQ(box->input()->attachmentChips().size(), 1u);

  click(box->input()->attachChip());
  EXPECT_EQ(window->findChildren<QWidget*>("attachedMark").size(), 1);
  click(window->findChildren<QWidget*>("widgetAttachmentRow")[0]);
  drain();
  EXPECT_EQ(box->input()->attachmentChips().size(), 2u);
  auto* remove = box->input()->attachmentChips()[1]->findChild<QWidget*>("removeAttachment");
  ASSERT_NE(remove, nullptr);
  click(remove);
  drain();
  ASSERT_EQ(box->controller()->attachments().size(), 1u);
  EXPECT_EQ(box->controller()->attachments()[0]->id(), o.chat.availableWidgets[1].id());
}

TEST(AiPanelsCopyBox, WhileARequestRunsTheBorderSweepsAndTheCloseButtonWaits) {
  auto useCase = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(useCase);
  auto window = makeWindow(1400, 900);
  int closes = 0;
  CopyWithAdditionsChatOptions o{realisticWidgets(1)[0], 0, 0, {}, {}, [&] { ++closes; }};
  auto* box = new CopyWithAdditionsChatInterface(o, window.get());
  box->setGeometry(20, 20, 400, 140);
  box->show();
  drain();
  EXPECT_EQ(box->input()->field()->placeholderText(), "Describe the changes you want to the copied widget...");
  box->input()->setDraftText("add a pace series");
  box->input()->sendMessage();
  EXPECT_TRUE(box->controller()->isLoading());
  EXPECT_TRUE(box->sweepBorder()->isStrokeVisible());
  click(box->closeButton());
  EXPECT_EQ(closes, 0);
  useCase->fail("Invalid widget");
  EXPECT_FALSE(box->controller()->isLoading());
  EXPECT_TRUE(box->input()->field()->isEnabled());
  click(box->closeButton());
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace kestrun
