// The chat history files: folder, legacy migration, index form, staleness and rebuild, safe writes and ids
// that never reach outside the folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/kernel/errors.h"
#include "core/local_agent_core/chat_history_fixture.h"

namespace kestrun {
namespace {

using testing::readText;
using testing::writeText;
namespace fs = std::filesystem;
using ChatHistoryRepositoryTest = testing::ChatHistoryFixture;

std::vector<std::string> idsOf(const std::vector<ConversationMetadata>& entries) {
  std::vector<std::string> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

TEST_F(ChatHistoryRepositoryTest, FirstLaunchCreatesTheFolderAndWritesNoIndex) {
  EXPECT_TRUE(repository_->getAllMetadata().empty());
  EXPECT_TRUE(fs::is_directory(chatsDir()));
  EXPECT_FALSE(fs::exists(indexFile()));
}

TEST_F(ChatHistoryRepositoryTest, LegacyChatsMoveInAndTheChatsFolderKeepsItsOwnCopy) {
  const fs::path legacy = documentsDir_ / "chats";
  const std::string a = conversation("A").toJson().dump(2);
  writeText(legacy / "a.json", a);
  writeText(legacy / "b.json", "legacy b");
  writeText(legacy / "_index.json", "[]");
  writeText(chatsDir() / "b.json", "own b");

  repository_->getAllMetadata();
  EXPECT_EQ(readText(chatsDir() / "a.json"), a);
  EXPECT_EQ(readText(chatsDir() / "b.json"), "own b");
  EXPECT_FALSE(fs::exists(legacy));
}

TEST_F(ChatHistoryRepositoryTest, LegacyFolderWithOtherFilesStaysWithThem) {
  const fs::path legacy = documentsDir_ / "chats";
  writeText(legacy / "a.json", conversation("A").toJson().dump(2));
  writeText(legacy / "notes.txt", "keep me");

  repository_->getAllMetadata();
  EXPECT_TRUE(fs::exists(chatsDir() / "a.json"));
  EXPECT_FALSE(fs::exists(legacy / "a.json"));
  EXPECT_EQ(readText(legacy / "notes.txt"), "keep me");
}

TEST_F(ChatHistoryRepositoryTest, WithoutASettingsFolderTheDocumentsChatsFolderIsUsedAndNothingMoves) {
  settingsDir_.clear();
  const fs::path legacy = documentsDir_ / "chats";
  writeText(legacy / "a.json", conversation("A").toJson().dump(2));
  repository_->saveConversation(conversation("B"));
  EXPECT_TRUE(fs::exists(legacy / "a.json"));
  EXPECT_TRUE(fs::exists(legacy / "_index.json"));
}

TEST_F(ChatHistoryRepositoryTest, IndexEntriesHoldPreviewCountAndKeysInOrder) {
  struct Case {
    std::string lastMessage;
    std::string preview;
  };
  const std::string hundred(100, 'x');
  const std::vector<Case> cases = {
      {std::string(150, 'p'), std::string(100, 'p') + "..."},
      {hundred, hundred},
      {"short", "short"},
  };
  for (const auto& c : cases) {
    const auto saved = conversation("T", {"first", c.lastMessage});
    repository_->saveConversation(saved);
    const auto first = readIndex()[0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : first.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "createdAt", "updatedAt", "preview", "messageCount"}));
    EXPECT_EQ(first["id"], saved.id);
    EXPECT_EQ(first["preview"], c.preview);
    EXPECT_EQ(first["messageCount"], 2);
  }
  repository_->saveConversation(conversation("Empty"));
  EXPECT_TRUE(readIndex()[0]["preview"].is_null());
  EXPECT_EQ(readIndex()[0]["messageCount"], 0);
}

TEST_F(ChatHistoryRepositoryTest, SavingAgainReplacesTheEntryAndTheNewestComesFirst) {
  const auto older = conversation("Older", {"one"});
  auto newer = conversation("Newer", {"two"});
  repository_->saveConversation(newer);
  repository_->saveConversation(older);
  EXPECT_EQ(idsOf(repository_->getAllMetadata()), (std::vector<std::string>{newer.id, older.id}));

  const auto changed = older.addMessage(AgentMessage::user("three"));  // now the newest
  repository_->saveConversation(changed);
  const auto entries = repository_->getAllMetadata();
  EXPECT_EQ(idsOf(entries), (std::vector<std::string>{older.id, newer.id}));
  EXPECT_EQ(entries[0].messageCount, 2);
  EXPECT_EQ(repository_->loadConversation(older.id), changed);
}

TEST_F(ChatHistoryRepositoryTest, StalenessTestRunsAtMostOnceIn30SecondsAndARebuildRestoresTheIndex) {
  const auto a = conversation("A", {"alpha"});
  const auto b = conversation("B", {"beta"});
  repository_->saveConversation(a);
  repository_->saveConversation(b);
  const auto entries = repository_->getAllMetadata();
  ASSERT_EQ(entries.size(), 2u);

  fs::remove(indexFile());
  clock_->advance(std::chrono::seconds(29));
  EXPECT_TRUE(repository_->getAllMetadata().empty());  // the index as read: the test did not run
  EXPECT_FALSE(fs::exists(indexFile()));

  clock_->advance(std::chrono::seconds(1));
  EXPECT_EQ(repository_->getAllMetadata(), entries);
  EXPECT_EQ(readIndex().size(), 2u);
}

TEST_F(ChatHistoryRepositoryTest, AFileTheIndexDoesNotKnowMakesItStale) {
  const auto a = conversation("A");
  repository_->saveConversation(a);
  repository_->getAllMetadata();
  const auto copied = conversation("Copied in", {"hello"});
  writeText(chatsDir() / (copied.id + ".json"), copied.toJson().dump(2));

  EXPECT_EQ(repository_->getAllMetadata().size(), 1u);  // within the window
  clock_->advance(std::chrono::seconds(30));
  EXPECT_EQ(idsOf(repository_->getAllMetadata()), (std::vector<std::string>{copied.id, a.id}));
}

TEST_F(ChatHistoryRepositoryTest, AFileNewerThanTheIndexMakesItStale) {
  const auto a = conversation("A", {"old"});
  repository_->saveConversation(a);
  repository_->getAllMetadata();
  // Written behind the index's back (a save that failed at the index).
  const auto changed = a.addMessage(AgentMessage::user("new"));
  const fs::path file = chatsDir() / (a.id + ".json");
  writeText(file, changed.toJson().dump(2));
  fs::last_write_time(file, fs::last_write_time(indexFile()) + std::chrono::seconds(1));

  clock_->advance(std::chrono::seconds(30));
  EXPECT_EQ(repository_->getAllMetadata().at(0).messageCount, 2);
}

TEST_F(ChatHistoryRepositoryTest, UnreadableIndexesAreRebuiltAndCorruptFilesLeftOut) {
  const auto good = conversation("Good", {"fine"});
  repository_->saveConversation(good);
  writeText(chatsDir() / "999.json", "{\"id\": \"999\", \"title\": ");  // cut off mid-write

  for (const std::string index : {"{}", "not json", "[{\"id\": 1}]"}) {
    SCOPED_TRACE(index);
    writeText(indexFile(), index);
    EXPECT_EQ(idsOf(repository_->getAllMetadata()), std::vector<std::string>{good.id});
    EXPECT_EQ(readIndex().size(), 1u);
  }
  EXPECT_ANY_THROW(repository_->loadConversation("999"));
  EXPECT_TRUE(fs::exists(chatsDir() / "999.json"));
}

TEST_F(ChatHistoryRepositoryTest, DeleteRemovesFileAndEntryAndMarksTheTombstone) {
  const auto a = conversation("A");
  const auto b = conversation("B");
  repository_->saveConversation(a);
  repository_->saveConversation(b);
  const int uploadsBefore = uploads_;
  repository_->deleteConversation(a.id);
  EXPECT_FALSE(fs::exists(chatsDir() / (a.id + ".json")));
  EXPECT_EQ(idsOf(repository_->getAllMetadata()), std::vector<std::string>{b.id});
  EXPECT_EQ(marks_, std::vector<std::string>{"chats:" + a.id});
  EXPECT_GT(uploads_, uploadsBefore);

  repository_->deleteConversation("12345");  // no such file: the index is still written, the mark still made
  EXPECT_EQ(marks_.back(), "chats:12345");
  EXPECT_FALSE(repository_->loadConversation("12345"));
}

TEST_F(ChatHistoryRepositoryTest, IdsThatAreNotPlainNamesNeverReachOutsideTheFolder) {
  // "../x" from the chats folder is the settings folder's x.json.
  const fs::path outside = settingsDir_ / "x.json";
  const std::string outsideText = conversation("Outside").toJson().dump(2);
  writeText(outside, outsideText);
  repository_->saveConversation(conversation("Inside"));

  for (const std::string id : {"../x", "../../x", "a/b", "", "x.y", "..", "chats\\x"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ChatHistoryRepository::isValidConversationId(id));
    EXPECT_FALSE(repository_->loadConversation(id));
    auto forged = conversation("Forged");
    forged.id = id;
    EXPECT_THROW(repository_->saveConversation(forged), ArgumentError);
    // A forged index entry of that id goes; no file is deleted and no tombstone written.
    auto index = readIndex();
    index.push_back({{"id", id}, {"title", "x"}, {"createdAt", "2025-03-07T09:30:00.000"},
                     {"updatedAt", "2025-03-07T09:30:00.000"}, {"preview", nullptr}, {"messageCount", 0}});
    writeText(indexFile(), index.dump(2));
    repository_->deleteConversation(id);
    EXPECT_EQ(readIndex().size(), 1u);
  }
  EXPECT_EQ(readText(outside), outsideText);
  EXPECT_TRUE(marks_.empty());
  for (const std::string id : {"1741339800000", "abc_DEF-9"}) EXPECT_TRUE(ChatHistoryRepository::isValidConversationId(id));
}

TEST_F(ChatHistoryRepositoryTest, AValueTheEncoderCannotWriteFailsBeforeTheFileIsTouched) {
  auto c = conversation("Valid", {"ok"});
  repository_->saveConversation(c);
  const std::string before = readText(chatsDir() / (c.id + ".json"));
  const auto broken = c.addMessage(AgentMessage::user(std::string("bad \xFF utf-8")));
  EXPECT_ANY_THROW(repository_->saveConversation(broken));
  EXPECT_EQ(readText(chatsDir() / (c.id + ".json")), before);
}

TEST_F(ChatHistoryRepositoryTest, AWriterKilledAfterItsTemporaryFileLeavesThePreviousFileWhole) {
  const auto c = conversation("Kept", {"the stored version"});
  repository_->saveConversation(c);
  const fs::path file = chatsDir() / (c.id + ".json");
  const std::string before = readText(file);
  const auto changed = c.addMessage(AgentMessage::user(std::string(200000, 'n')));

  EXPECT_DEATH(
      {
        afterTemporaryWritten_ = [] { std::abort(); };
        repository_->saveConversation(changed);
      },
      "");
  EXPECT_EQ(readText(file), before);
  ChatHistoryRepository fresh(environment());
  EXPECT_EQ(fresh.loadConversation(c.id), c);
  EXPECT_EQ(idsOf(fresh.getAllMetadata()), std::vector<std::string>{c.id});  // the leftover is no conversation
}

TEST_F(ChatHistoryRepositoryTest, ClearedLocationsAreResolvedAgainFromTheCurrentSettingsFolder) {
  repository_->saveConversation(conversation("Old folder"));
  const fs::path oldChats = chatsDir();
  settingsDir_ = root_.path().toStdString() + "/moved";
  repository_->saveConversation(conversation("Still cached"));
  EXPECT_FALSE(fs::exists(chatsDir()));

  repository_->clearResolvedLocations();
  const auto c = conversation("New folder");
  repository_->saveConversation(c);
  EXPECT_TRUE(fs::exists(chatsDir() / (c.id + ".json")));
  EXPECT_EQ(readIndex().size(), 1u);
  EXPECT_FALSE(fs::exists(oldChats / (c.id + ".json")));
}

}  // namespace
}  // namespace kestrun
