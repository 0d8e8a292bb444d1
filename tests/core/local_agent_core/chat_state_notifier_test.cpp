// The chat state of one view: equal states dropped, the debounced save on the fake clock, titles, loading
// with interruption marking, deletes, pending saves that survive dispose, and the session store.
#include <gtest/gtest.h>

#include "core/features/agent/providers/chat_history_provider.h"
#include "core/features/agent/ui/state/agent_chat_session_store.h"
#include "core/features/agent/ui/state/agent_chat_state_notifier.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/serial_task_queue.h"
#include "support/fake_clock_timers.h"
#include "core/local_agent_core/chat_history_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;
using testing::awaitFuture;
using testing::writeText;
namespace fs = std::filesystem;

class ChatStateTest : public testing::ChatHistoryFixture {
 protected:
  void SetUp() override {
    ChatHistoryFixture::SetUp();
    provider_ = std::make_unique<ChatHistoryProvider>(*repository_, std::make_shared<SerialTaskQueue>());
    notifier_ = makeNotifier();
  }
  void TearDown() override {
    notifier_.reset();
    provider_.reset();
    ChatHistoryFixture::TearDown();
  }

  std::unique_ptr<AgentChatStateNotifier> makeNotifier() {
    auto n = std::make_unique<AgentChatStateNotifier>(timers_.factory());
    n->setHistoryProvider(provider_.get());
    QObject::connect(n.get(), &AgentChatStateNotifier::stateChanged, [this] { ++notifications_; });
    return n;
  }

  // Saves are counted by the files they write: a conversation file and the index each.
  int saves() const { return fileWrites_ / 2; }
  // The queued file work has run and its results (a few hops of posted continuations) have arrived.
  void settle() {
    provider_->waitForIdle(-1);
    for (int hop = 0; hop < 5; ++hop) QCoreApplication::processEvents();
  }
  std::optional<AgentConversation> stored(const std::string& id) { return repository_->loadConversation(id); }

  testing::FakeClockTimers timers_{clock_};
  std::unique_ptr<ChatHistoryProvider> provider_;
  std::unique_ptr<AgentChatStateNotifier> notifier_;
  int notifications_ = 0;
};

TEST_F(ChatStateTest, EqualStatesAreDroppedAndNobodyIsTold) {
  notifier_->initialize();
  notifier_->setLoading(false);
  notifier_->setCurrentProcessingMessageId(std::nullopt);
  EXPECT_EQ(notifications_, 0);
  notifier_->setLoading(true);
  notifier_->setError("offline");
  EXPECT_EQ(notifications_, 2);
  EXPECT_FALSE(notifier_->state().isLoading);
  EXPECT_EQ(notifier_->state().error, "offline");
  AgentChatState copy = notifier_->state();
  EXPECT_EQ(copy, notifier_->state());
  EXPECT_EQ(copy.hash(), notifier_->state().hash());
}

TEST_F(ChatStateTest, ABurstOfChangesSavesOnce500msAfterTheLast) {
  notifier_->createConversation("New Chat");
  EXPECT_EQ(timers_.pendingCount(), 0u);  // creating schedules no save
  notifier_->addMessage(AgentMessage::user("first"));
  timers_.advance(50ms);
  notifier_->addMessage(AgentMessage::user("second"));
  timers_.advance(50ms);
  notifier_->addMessage(AgentMessage::user("third"));
  const AgentConversation third = *notifier_->state().currentConversation;

  timers_.advance(499ms);
  settle();
  EXPECT_EQ(saves(), 0);
  timers_.advance(1ms);
  settle();
  EXPECT_EQ(saves(), 1);
  EXPECT_EQ(stored(third.id), third);
}

TEST_F(ChatStateTest, PersistingNowCancelsTheDebouncedSave) {
  notifier_->createConversation("New Chat");
  notifier_->addMessage(AgentMessage::user("hello"));
  timers_.advance(200ms);
  awaitFuture(notifier_->persistCurrentConversationNow());
  EXPECT_EQ(saves(), 1);
  timers_.advance(1s);
  settle();
  EXPECT_EQ(saves(), 1);
  EXPECT_EQ(stored(notifier_->state().currentConversation->id), notifier_->state().currentConversation);
}

TEST_F(ChatStateTest, TitlesComeFromTheFirstUserMessageOfAPlaceholderTitle) {
  struct Case {
    std::string content;
    std::string title;
  };
  const std::string fifty(50, 'a');
  auto withSpaceAt = [](size_t index, size_t length) {
    std::string s(length, 'b');
    s[index] = ' ';
    return s;
  };
  const std::vector<Case> cases = {
      {"  run  ", "run"},
      {std::string(60, 'a'), fifty + "..."},
      {withSpaceAt(20, 60), withSpaceAt(20, 60).substr(0, 50) + "..."},
      {withSpaceAt(30, 60), withSpaceAt(30, 60).substr(0, 50) + "..."},
      {withSpaceAt(31, 60), std::string(31, 'b') + "..."},
      {withSpaceAt(46, 76), std::string(46, 'b') + "..."},
      {fifty, fifty},
  };
  for (const auto& c : cases) EXPECT_EQ(AgentChatStateNotifier::titleFromContent(c.content), c.title) << c.content;

  notifier_->createConversation("New Chat");
  AgentMessage reply = AgentMessage::assistant();
  reply.content = "assistant text";
  notifier_->addMessage(reply);
  EXPECT_EQ(notifier_->state().currentConversation->title, "New Chat");
  notifier_->addMessage(AgentMessage::user("  Tempo  "));
  notifier_->addMessage(AgentMessage::user("Another question"));
  EXPECT_EQ(notifier_->state().currentConversation->title, "Tempo");
  EXPECT_EQ(notifier_->state().conversations.at(0).title, "Tempo");

  for (const std::string title : {"New Conversation", "New chat"}) {
    clock_->advance(1ms);
    notifier_->createConversation(title);
    notifier_->addMessage(AgentMessage::user("Intervals"));
    EXPECT_EQ(notifier_->state().currentConversation->title, title == "New chat" ? "New chat" : "Intervals");
  }
}

TEST_F(ChatStateTest, OperationsWithoutACurrentConversationDoNothing) {
  notifier_->addMessage(AgentMessage::user("x"));
  notifier_->updateMessage("m", AgentMessage::user("x"));
  notifier_->removeMessagesAfterPoint("m");
  notifier_->removeUserMessageAndResponse("m");
  awaitFuture(notifier_->persistCurrentConversationNow());
  EXPECT_EQ(notifications_, 0);
  EXPECT_EQ(timers_.pendingCount(), 0u);
  EXPECT_EQ(saves(), 0);
}

TEST_F(ChatStateTest, LoadingMarksAnInterruptedTurnOnceAndSavesTheMarkedFormOnce) {
  auto c = conversation("Stored", {"question"});
  AgentMessage reply = AgentMessage::assistant();
  reply.content = "half an ans";
  reply.status = AgentMessageStatus::streaming;
  c = c.addMessage(reply);
  repository_->saveConversation(c);
  const int before = saves();

  EXPECT_TRUE(awaitFuture(notifier_->loadConversationFromHistory(c.id)).result());
  const auto& current = *notifier_->state().currentConversation;
  EXPECT_EQ(current.messages.back()->status, AgentMessageStatus::cancelled);
  EXPECT_EQ(saves(), before + 1);
  EXPECT_EQ(stored(c.id), current);
  EXPECT_TRUE(notifier_->autoSaveEnabled());
  EXPECT_EQ(timers_.pendingCount(), 0u);

  EXPECT_TRUE(awaitFuture(notifier_->loadConversationFromHistory(c.id)).result());
  EXPECT_EQ(saves(), before + 1);
  EXPECT_EQ(notifier_->state().conversations.size(), 1u);  // replaced, not added again
}

TEST_F(ChatStateTest, LoadingAnUnknownIdGivesFalseAndLeavesTheState) {
  notifier_->createConversation("New Chat");
  const AgentChatState before = notifier_->state();
  EXPECT_FALSE(awaitFuture(notifier_->loadConversationFromHistory("424242")).result());
  EXPECT_EQ(notifier_->state(), before);
  AgentChatStateNotifier withoutStore(timers_.factory());
  EXPECT_FALSE(awaitFuture(withoutStore.loadConversationFromHistory("424242")).result());
}

TEST_F(ChatStateTest, DeletingTheCurrentConversationMakesTheLaterOneCurrent) {
  notifier_->createConversation("A");
  clock_->advance(1ms);
  notifier_->createConversation("B");
  clock_->advance(1ms);
  notifier_->createConversation("C");
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& c : notifier_->state().conversations) out.push_back(c.id);
    return out;
  }();
  notifier_->deleteConversation(ids[0]);  // not current: C stays
  EXPECT_EQ(notifier_->state().currentConversation->id, ids[2]);
  clock_->advance(1ms);
  notifier_->createConversation("D");
  notifier_->deleteConversation(notifier_->state().currentConversation->id);
  EXPECT_EQ(notifier_->state().currentConversation->id, ids[2]);

  AgentChatStateNotifier single(timers_.factory());
  single.createConversation("Only");
  single.deleteConversation(single.state().currentConversation->id);
  EXPECT_TRUE(single.state().conversations.empty());
  EXPECT_FALSE(single.state().currentConversation);
}

TEST_F(ChatStateTest, DeletingFromHistoryRemovesTheFileAndDropsItsPendingSave) {
  notifier_->createConversation("New Chat");
  notifier_->addMessage(AgentMessage::user("keep?"));
  awaitFuture(notifier_->persistCurrentConversationNow());
  const std::string id = notifier_->state().currentConversation->id;
  notifier_->addMessage(AgentMessage::user("changed"));
  awaitFuture(notifier_->deleteConversationFromHistory(id));
  timers_.advance(1s);
  settle();
  EXPECT_FALSE(stored(id));
  EXPECT_TRUE(notifier_->state().conversations.empty());
}

TEST_F(ChatStateTest, AChangeJustBeforeDisposeIsOnDisk) {
  notifier_->createConversation("New Chat");
  notifier_->addMessage(AgentMessage::user("finished reply"));
  const AgentConversation last = *notifier_->state().currentConversation;
  timers_.advance(100ms);
  notifier_->dispose();
  EXPECT_EQ(timers_.pendingCount(), 0u);
  settle();
  EXPECT_EQ(stored(last.id), last);

  notifier_->addMessage(AgentMessage::user("after dispose"));  // schedules nothing any more
  EXPECT_EQ(timers_.pendingCount(), 0u);
}

TEST_F(ChatStateTest, AFailedSaveIsLoggedWithTheConversationIdAndChangesNothing) {
  testing::LogCapture log;
  settingsDir_ = root_.path().toStdString() + "/blocked";
  writeText(settingsDir_, "a file where the settings folder should be");
  repository_->clearResolvedLocations();

  notifier_->createConversation("New Chat");
  notifier_->addMessage(AgentMessage::user("lost?"));
  const AgentChatState before = notifier_->state();
  const std::string id = before.currentConversation->id;
  timers_.advance(500ms);
  settle();
  EXPECT_TRUE(log.contains("Failed to save conversation " + id)) << ::testing::PrintToString(log.lines());
  EXPECT_EQ(notifier_->state(), before);
  EXPECT_EQ(timers_.pendingCount(), 0u);  // no retry
}

TEST_F(ChatStateTest, SessionsAreKeptPerKeyUntilCleared) {
  AgentChatSessionStore store([this] {
    auto n = std::make_shared<AgentChatStateNotifier>(timers_.factory());
    n->setHistoryProvider(provider_.get());
    return n;
  });
  EXPECT_FALSE(store.primaryNotifier());
  auto first = store.getOrCreate(kPrimaryChatSessionKey).notifier;
  EXPECT_EQ(store.getOrCreate(kPrimaryChatSessionKey).notifier, first);
  EXPECT_EQ(store.primaryNotifier(), first);

  first->createConversation("New Chat");
  first->addMessage(AgentMessage::user("pending at clear"));
  const AgentConversation pending = *first->state().currentConversation;
  store.clear(kPrimaryChatSessionKey);  // disposes: the pending save runs
  settle();
  EXPECT_EQ(stored(pending.id), pending);
  auto second = store.getOrCreate(kPrimaryChatSessionKey).notifier;
  EXPECT_NE(second, first);
  EXPECT_EQ(second->state(), AgentChatState{});
  store.clear("no such key");

  EXPECT_TRUE(store.shouldAutoSendInitialMessage("panel", "Analyse my week"));
  store.recordAutoSentMessage("panel", "Analyse my week");
  EXPECT_FALSE(store.shouldAutoSendInitialMessage("panel", "Analyse my week"));
  EXPECT_TRUE(store.shouldAutoSendInitialMessage("panel", "analyse my week"));
}

TEST_F(ChatStateTest, FlushingTheStoreWritesEveryPendingSave) {
  AgentChatSessionStore store([this] {
    auto n = std::make_shared<AgentChatStateNotifier>(timers_.factory());
    n->setHistoryProvider(provider_.get());
    return n;
  });
  std::vector<AgentConversation> pending;
  for (const std::string key : {"agent_chat", "ai_side_panel_chat"}) {
    auto& session = store.getOrCreate(key);
    session.notifier->createConversation("New Chat");
    clock_->advance(1ms);
    session.notifier->addMessage(AgentMessage::user("from " + key));
    pending.push_back(*session.notifier->state().currentConversation);
  }
  store.flushPendingSaves();
  EXPECT_EQ(timers_.pendingCount(), 0u);
  settle();
  for (const auto& c : pending) EXPECT_EQ(stored(c.id), c);
}

}  // namespace
}  // namespace kestrun
