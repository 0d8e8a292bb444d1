// The history list of the chat screens: loading, saves and deletes kept in step, search, and the file work
// running on one worker thread in call order; plus the date shown for a conversation.
#include <gtest/gtest.h>

#include <QThread>
#include <mutex>
#include <set>
#include <thread>

#include "core/features/agent/providers/chat_history_provider.h"
#include "core/features/agent/ui/utils/chat_conversation_timestamp.h"
#include "core/kernel/serial_task_queue.h"
#include "core/local_agent_core/chat_history_fixture.h"

namespace kestrun {
namespace {

using testing::awaitFuture;
using testing::readText;
using testing::writeText;
namespace fs = std::filesystem;

class ChatHistoryProviderTest : public testing::ChatHistoryFixture {
 protected:
  void SetUp() override {
    ChatHistoryFixture::SetUp();
    provider_ = std::make_unique<ChatHistoryProvider>(*repository_, std::make_shared<SerialTaskQueue>());
    QObject::connect(provider_.get(), &ChatHistoryProvider::changed, [this] {
      notifications_.push_back(provider_->isLoading());
    });
  }
  void TearDown() override {
    provider_.reset();
    ChatHistoryFixture::TearDown();
  }

  std::vector<std::string> listedIds() const {
    std::vector<std::string> ids;
    for (const auto& e : provider_->conversations()) ids.push_back(e.id);
    return ids;
  }

  std::unique_ptr<ChatHistoryProvider> provider_;
  std::vector<bool> notifications_;  // the loading flag at each notification
};

TEST_F(ChatHistoryProviderTest, InitializeLoadsTheIndexAndNotifiesAtStartAndEnd) {
  const auto a = conversation("A");
  const auto b = conversation("B");
  repository_->saveConversation(a);
  repository_->saveConversation(b);

  auto loading = provider_->initialize();
  EXPECT_TRUE(provider_->isLoading());
  EXPECT_TRUE(provider_->refresh().isFinished());  // a refresh during the load returns at once
  awaitFuture(loading);
  EXPECT_FALSE(provider_->isLoading());
  EXPECT_EQ(listedIds(), (std::vector<std::string>{b.id, a.id}));
  EXPECT_EQ(notifications_, (std::vector<bool>{true, false}));
}

TEST_F(ChatHistoryProviderTest, SavesAndDeletesKeepTheListInStep) {
  const auto a = conversation("A", {"one"});
  const auto b = conversation("B", {"two"});
  awaitFuture(provider_->saveConversation(a));
  awaitFuture(provider_->saveConversation(b));
  EXPECT_EQ(listedIds(), (std::vector<std::string>{b.id, a.id}));

  const auto changed = a.addMessage(AgentMessage::user("three"));
  awaitFuture(provider_->saveConversation(changed));
  EXPECT_EQ(listedIds(), (std::vector<std::string>{a.id, b.id}));
  EXPECT_EQ(provider_->conversations()[0].messageCount, 2);

  const auto loaded = awaitFuture(provider_->loadConversation(a.id)).result();
  EXPECT_EQ(loaded, changed);

  awaitFuture(provider_->deleteConversation(a.id));
  EXPECT_EQ(listedIds(), std::vector<std::string>{b.id});
  EXPECT_EQ(notifications_.size(), 4u);
}

TEST_F(ChatHistoryProviderTest, FailedSavesAndDeletesReachTheCallerAndLeaveTheList) {
  const auto a = conversation("A");
  awaitFuture(provider_->saveConversation(a));
  auto forged = conversation("Forged");
  forged.id = "../forged";
  auto save = awaitFuture(provider_->saveConversation(forged));
  EXPECT_ANY_THROW(save.waitForFinished());
  EXPECT_EQ(listedIds(), std::vector<std::string>{a.id});

  // A chats folder that has become a file fails every operation.
  fs::remove_all(chatsDir());
  writeText(chatsDir(), "not a folder");
  auto removal = awaitFuture(provider_->deleteConversation(a.id));
  EXPECT_ANY_THROW(removal.waitForFinished());
  EXPECT_EQ(listedIds(), std::vector<std::string>{a.id});
}

TEST_F(ChatHistoryProviderTest, CorruptOrMissingConversationsLoadAsNothing) {
  awaitFuture(provider_->initialize());
  writeText(chatsDir() / "123.json", "{\"id\": \"123\"");
  EXPECT_FALSE(awaitFuture(provider_->loadConversation("123")).result());
  EXPECT_FALSE(awaitFuture(provider_->loadConversation("456")).result());
  EXPECT_FALSE(awaitFuture(provider_->loadConversation("../x")).result());
}

TEST_F(ChatHistoryProviderTest, SearchMatchesTitleOrPreviewIgnoringCase) {
  awaitFuture(provider_->saveConversation(conversation("Morning run", {"easy pace"})));
  awaitFuture(provider_->saveConversation(conversation("Intervals", {"tempo"})));
  awaitFuture(provider_->saveConversation(conversation("Sleep", {"RUNNING late"})));
  awaitFuture(provider_->saveConversation(conversation("Z", {"x"})));

  struct Case {
    std::string query;
    std::set<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"RUN", {"Morning run", "Sleep"}},
      {"", {"Morning run", "Intervals", "Sleep", "Z"}},
      {" ", {"Morning run", "Sleep"}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    std::set<std::string> titles;
    for (const auto& e : provider_->searchConversations(c.query)) titles.insert(e.title);
    EXPECT_EQ(titles, c.titles) << "query \"" << c.query << "\"";
  }
}

TEST_F(ChatHistoryProviderTest, FileWorkRunsOnOneWorkerThreadInCallOrderSoNoIndexEntryIsLost) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  afterTemporaryWritten_ = [&] {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
  };
  std::vector<std::string> ids;
  QFuture<void> last;
  for (int i = 0; i < 20; ++i) {
    const auto c = conversation("Chat " + std::to_string(i), {"message"});
    ids.push_back(c.id);
    last = provider_->saveConversation(c);  // none awaited before the next starts
  }
  const auto deletedId = ids.front();
  auto removal = provider_->deleteConversation(deletedId);
  awaitFuture(last);
  awaitFuture(removal);

  EXPECT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
  std::set<std::string> indexed;
  for (const auto& e : readIndex()) indexed.insert(e["id"].get<std::string>());
  EXPECT_EQ(indexed, std::set<std::string>(ids.begin() + 1, ids.end()));
  EXPECT_EQ(provider_->conversations().size(), 19u);
}

TEST_F(ChatHistoryProviderTest, ClearedLocationsApplyBehindTheWorkAlreadyQueued) {
  const auto first = conversation("Old folder");
  const auto second = conversation("New folder");
  const fs::path oldChats = chatsDir();
  auto queued = provider_->saveConversation(first);
  provider_->clearResolvedLocations();
  awaitFuture(queued);
  settingsDir_ = root_.path().toStdString() + "/moved";
  awaitFuture(provider_->saveConversation(second));
  EXPECT_TRUE(fs::exists(oldChats / (first.id + ".json")));
  EXPECT_TRUE(fs::exists(chatsDir() / (second.id + ".json")));
}

TEST_F(ChatHistoryProviderTest, DisposedProviderStopsNotifying) {
  provider_->dispose();
  awaitFuture(provider_->saveConversation(conversation("A")));
  EXPECT_TRUE(notifications_.empty());
  EXPECT_EQ(provider_->conversations().size(), 1u);
}

TEST(ChatHistoryTimestamp, ShowsTheDateInTheThemePatternWithoutTheTime) {
  const DateTime at = DateTime::local(2025, 3, 7, 14, 5);
  struct Case {
    std::optional<std::string> pattern;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"dd.MM.yyyy HH:mm", "07.03.2025"},
      {std::nullopt, "2025-03-07"},
      {"", "2025-03-07"},
      {"M/d/yyyy H:mm", "3/7/2025"},
      {"yyyy-MM-dd", "2025-03-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatChatConversationTimestamp(at, c.pattern), c.expected);
  EXPECT_EQ(chatDateOnlyFormat("  dd.MM.yyyy   HH:mm  "), "dd.MM.yyyy");
}

}  // namespace
}  // namespace kestrun
