// The two AI chat boxes' requests with fake use cases: what goes out, what comes back, and what happens
// when the box is gone before the answer.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/features/home/widget_add/copy_with_additions_chat_controller.h"
#include "core/features/home/widget_add/generate_widget_chat_controller.h"
#include "core/settings/settings_notifier.h"
#include "dashboard_test_support.h"
#include "support/fake_widget_use_cases.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using test::FakeCopyWidgetUseCase;
using test::FakeGenerateWidgetUseCase;
using test::ScopedRegistration;
using test::widgetAt;

void runEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// What a box reported to its view and its host.
struct BoxRecord {
  std::vector<std::string> created;
  std::vector<QString> snackbars;
  int editModeCalls = 0;
  int closes = 0;
  int bursts = 0;
};

class AiPanelsGenerateRequest : public ::testing::Test {
 protected:
  std::unique_ptr<GenerateWidgetChatController> box(std::optional<int> z = 3,
                                                   std::vector<KestrunWidgetSpecV2> available = {}) {
    GenerateWidgetChatOptions o;
    o.laneIndex = 2;
    o.sectionIndex = 1;
    o.onWidgetCreated = [this](const KestrunWidgetSpecV2& w) { record.created.push_back(w.id()); };
    o.nextZValue = [z] { return z; };
    o.onEnterEditMode = [this] { ++record.editModeCalls; };
    o.availableWidgets = std::move(available);
    o.onPendingAttachmentConsumed = [this] { ++consumed; };
    auto c = std::make_unique<GenerateWidgetChatController>(std::move(o));
    QObject::connect(c.get(), &GenerateWidgetChatController::errorSnackbarRequested,
                     [this](const QString& m) { record.snackbars.push_back(m); });
    QObject::connect(c.get(), &GenerateWidgetChatController::sweepBurstRequested, [this] { ++record.bursts; });
    return c;
  }

  testing::LogCapture log;
  std::shared_ptr<FakeGenerateWidgetUseCase> useCase = std::make_shared<FakeGenerateWidgetUseCase>();
  ScopedRegistration<GenerateWidgetUseCase> registration{useCase};
  BoxRecord record;
  int consumed = 0;
};

TEST_F(AiPanelsGenerateRequest, AttachmentsGoOutInAttachOrderAndOnlyASuccessEmptiesThem) {
  auto c = box();
  c->attachWidget(widgetAt("b", 0, 0, 2, 2, "chart"));
  c->attachWidget(widgetAt("a", 0, 0, 2, 2, "statCard"));
  c->attachWidget(widgetAt("b", 0, 0, 2, 2, "chart"));  // attached already

  c->submit("  weekly distance  ");
  ASSERT_EQ(useCase->calls.size(), 1u);
  const GenerateWidgetParams& sent = useCase->calls[0];
  EXPECT_EQ(sent.userInput, "weekly distance");
  EXPECT_EQ(sent.laneIndex, 2);
  EXPECT_EQ(sent.sectionIndex, 1);
  EXPECT_EQ(sent.z, 3);
  ASSERT_EQ(sent.attachments.size(), 2u);
  EXPECT_EQ(sent.attachments[0]->id(), "b");
  EXPECT_EQ(sent.attachments[1]->id(), "a");
  EXPECT_EQ(sent.attachments[0]->widgetType(), "chart");
  EXPECT_TRUE(c->isLoading());
  EXPECT_EQ(record.editModeCalls, 1);
  runEvents();
  EXPECT_EQ(record.bursts, 1);

  useCase->fail("The model answered nothing usable");
  EXPECT_FALSE(c->isLoading());
  EXPECT_EQ(c->attachments().size(), 2u);
  EXPECT_EQ(record.snackbars, (std::vector<QString>{"Failed to generate widget: The model answered nothing usable"}));
  EXPECT_TRUE(log.contains("GenerateWidgetChatInterface: Failed to generate widget - The model answered nothing usable"));
  EXPECT_TRUE(record.created.empty());

  c->submit("weekly distance");
  useCase->succeed(widgetAt("made", 2, 1, 4, 3, "chart"));
  EXPECT_FALSE(c->isLoading());
  EXPECT_TRUE(c->attachments().empty());
  EXPECT_EQ(record.created, (std::vector<std::string>{"made"}));
}

TEST_F(AiPanelsGenerateRequest, ABlankRequestSendsNothingAndKeepsEditModeOff) {
  auto c = box();
  c->submit("   \n\t ");
  EXPECT_TRUE(useCase->calls.empty());
  EXPECT_EQ(record.editModeCalls, 0);
  EXPECT_FALSE(c->isLoading());
}

TEST_F(AiPanelsGenerateRequest, WithoutAnOrderValueNoneIsSent) {
  auto c = box(std::nullopt);
  c->submit("resting heart rate");
  ASSERT_EQ(useCase->calls.size(), 1u);
  EXPECT_FALSE(useCase->calls[0].z.has_value());
  useCase->fail("x");
}

TEST_F(AiPanelsGenerateRequest, ABoxClosedMidRequestStillDeliversASuccessAndShowsNoFailure) {
  auto c = box();
  c->submit("first");
  c.reset();
  useCase->succeed(widgetAt("late", 0, 0, 2, 2));
  EXPECT_EQ(record.created, (std::vector<std::string>{"late"}));

  c = box();
  c->submit("second");
  c.reset();
  useCase->fail("gone");
  EXPECT_TRUE(record.snackbars.empty());
  EXPECT_TRUE(log.contains("GenerateWidgetChatInterface: Failed to generate widget - gone"));
}

TEST_F(AiPanelsGenerateRequest, UnexpectedErrorsAndAMissingServiceAreLoggedAndShown) {
  auto c = box();
  c->submit("first");
  useCase->throwError("socket closed");
  EXPECT_EQ(record.snackbars.back(), "Unexpected error: socket closed");
  EXPECT_FALSE(c->isLoading());
  EXPECT_TRUE(log.contains("GenerateWidgetChatInterface: Unexpected error"));

  ServiceContainer::instance().remove<GenerateWidgetUseCase>();
  c->submit("second");
  EXPECT_EQ(record.snackbars.back(), "Unexpected error: No widget generation service is available");
  EXPECT_FALSE(c->isLoading());
  ServiceContainer::instance().put<GenerateWidgetUseCase>(useCase);
}

TEST_F(AiPanelsGenerateRequest, PendingAttachmentAndThePicker) {
  auto c = box(3, {});
  c->requestAttachmentPicker();
  EXPECT_EQ(record.snackbars, (std::vector<QString>{"No widgets available: Add widgets to the dashboard first."}));

  c->attachWidget(widgetAt("p", 0, 0, 2, 2));
  c->takePendingAttachment(widgetAt("p", 0, 0, 2, 2));
  EXPECT_EQ(consumed, 0);  // told after the current frame
  runEvents();
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(c->attachments().size(), 1u);
  c->takePendingAttachment(widgetAt("q", 0, 0, 2, 2));
  c->takePendingAttachment(std::nullopt);
  runEvents();
  EXPECT_EQ(consumed, 2);
  ASSERT_EQ(c->attachments().size(), 2u);
  EXPECT_EQ(c->attachments()[1]->id(), "q");
  c->removeAttachment("p");
  ASSERT_EQ(c->attachments().size(), 1u);
  EXPECT_EQ(c->attachments()[0]->id(), "q");

  auto withWidgets = box(3, {widgetAt("x", 0, 0, 2, 2)});
  int pickers = 0;
  QObject::connect(withWidgets.get(), &GenerateWidgetChatController::attachmentPickerRequested, [&] { ++pickers; });
  withWidgets->requestAttachmentPicker();
  EXPECT_EQ(pickers, 1);
}

TEST_F(AiPanelsGenerateRequest, TheLocalAgentSettingsChooseTheLocalUseCase) {
  auto local = std::make_shared<FakeGenerateWidgetUseCase>();
  ScopedRegistration<GenerateWidgetUseCase> localRegistration(local, kLocalWidgetUseCaseTag);
  SettingsModel settings;
  settings.localAgent.enabled = true;
  settings.localAgent.provider = LocalAgentProviderType::openAICompatible;
  auto notifier = std::make_shared<SettingsNotifier>(settings, nullptr);
  ScopedRegistration<SettingsNotifier> settingsRegistration(notifier);

  EXPECT_EQ(resolveGenerateWidgetUseCase(), local);
  settings.localAgent.provider = LocalAgentProviderType::onDeviceLlama;  // not in this build
  notifier->updateSettings(settings);
  EXPECT_EQ(resolveGenerateWidgetUseCase(), useCase);
  settings.localAgent.enabled = false;
  notifier->updateSettings(settings);
  EXPECT_EQ(resolveGenerateWidgetUseCase(), useCase);
}

class AiPanelsCopyRequest : public ::testing::Test {
 protected:
  std::unique_ptr<CopyWithAdditionsChatController> box() {
    CopyWithAdditionsChatOptions o{widgetAt("src", 1, 2, 2, 2, "chart"), 1, 2,
                                   [this](const KestrunWidgetSpecV2& w) { record.created.push_back(w.id()); },
                                   [] { return std::optional<int>(4); }, [this] { ++record.closes; }};
    auto c = std::make_unique<CopyWithAdditionsChatController>(std::move(o));
    QObject::connect(c.get(), &CopyWithAdditionsChatController::errorSnackbarRequested,
                     [this](const QString& m) { record.snackbars.push_back(m); });
    return c;
  }

  testing::LogCapture log;
  std::shared_ptr<FakeCopyWidgetUseCase> useCase = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration{useCase};
  BoxRecord record;
};

TEST_F(AiPanelsCopyRequest, ASuccessAddsTheWidgetOnceAndThenClosesThePanel) {
  auto c = box();
  c->submit(" add pace ");
  ASSERT_EQ(useCase->calls.size(), 1u);
  EXPECT_EQ(useCase->calls[0].userInput, "add pace");
  EXPECT_EQ(useCase->calls[0].sourceWidget.id(), "src");
  EXPECT_EQ(useCase->calls[0].laneIndex, 1);
  EXPECT_EQ(useCase->calls[0].sectionIndex, 2);
  EXPECT_EQ(useCase->calls[0].z, 4);

  c->requestClose();  // the close button does nothing while the request runs
  EXPECT_EQ(record.closes, 0);

  useCase->succeed(widgetAt("copy", 1, 2, 2, 2, "chart"));
  EXPECT_EQ(record.created, (std::vector<std::string>{"copy"}));
  EXPECT_EQ(record.closes, 1);
  EXPECT_TRUE(log.contains("CopyWithAdditionsChatInterface: Widget created successfully - copy"));
}

TEST_F(AiPanelsCopyRequest, AFailureKeepsTheBoxOpenAndReady) {
  auto c = box();
  c->submit("add pace");
  useCase->fail("Invalid widget");
  EXPECT_FALSE(c->isLoading());
  EXPECT_EQ(record.closes, 0);
  EXPECT_EQ(record.snackbars, (std::vector<QString>{"Failed to copy widget: Invalid widget"}));
  EXPECT_TRUE(log.contains("CopyWithAdditionsChatInterface: Failed to copy widget - Invalid widget"));
  c->requestClose();
  EXPECT_EQ(record.closes, 1);

  c->submit("  ");
  EXPECT_EQ(useCase->calls.size(), 1u);
}

TEST_F(AiPanelsCopyRequest, TheCopyEntriesExistOnlyWithACopyService) {
  EXPECT_TRUE(isCopyWidgetWithAdditionsAvailable());
  ServiceContainer::instance().remove<CopyWidgetWithAdditionsUseCase>();
  EXPECT_FALSE(isCopyWidgetWithAdditionsAvailable());
  auto c = box();
  c->submit("add pace");
  EXPECT_EQ(record.snackbars, (std::vector<QString>{"Unexpected error: No widget copy service is available"}));
  EXPECT_TRUE(log.contains("CopyWithAdditionsChatInterface: Unexpected error"));
  ServiceContainer::instance().put<CopyWidgetWithAdditionsUseCase>(useCase);
}

}  // namespace
}  // namespace kestrun
