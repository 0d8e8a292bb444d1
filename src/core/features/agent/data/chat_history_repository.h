#pragma once
// The chat history files: one pretty-printed JSON file per conversation in the settings folder's "chats"
// folder, beside the index "_index.json" that lists them newest first. The index is rebuilt from the files
// when it cannot be read or when the staleness test (at most once per 30 seconds) finds it out of step;
// conversations of earlier versions move in from the documents folder's "chats" on first use.
//
// Every operation is synchronous and expects to run on the chat file worker, one at a time
// (ChatHistoryProvider queues them); the UI thread never calls it. Files are replaced through a temporary
// file in the same folder, so a crash mid-write leaves the previous file whole. Conversation ids must be
// plain names ([A-Za-z0-9_-]+): ids come from files that other devices merge in and are never allowed to
// reach outside the folder.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/agent/data/conversation_metadata.h"
#include "core/kernel/date_time.h"

namespace kestrun {

class AgentConversation;
class Clock;

// What the repository needs from the rest of the app; each empty member takes the app's own service.
struct ChatHistoryEnvironment {
  std::function<std::string()> settingsDirectory;  // "" when unresolved
  std::function<std::string()> documentsDirectory;  // throws when there is none
  std::function<void()> scheduleUpload;
  std::function<void(const std::string& kind, const std::string& id)> markDeleted;
  const Clock* clock = nullptr;  // the process clock when null
  // Test hook: runs after a file's new content is in its temporary file, before it replaces the file.
  std::function<void()> afterTemporaryWritten;
};

class ChatHistoryRepository {
 public:
  static constexpr std::chrono::seconds kStalenessWindow{30};
  static constexpr const char* kIndexFileName = "_index.json";

  static ChatHistoryRepository& instance();

  explicit ChatHistoryRepository(ChatHistoryEnvironment environment = {});

  // Writes the conversation file, then the index. Throws ArgumentError for an id that is not a plain name
  // and the file error when a file cannot be written.
  void saveConversation(const AgentConversation& conversation);
  // Nothing when the file does not exist or the id is not a plain name; throws when the file does not read.
  std::optional<AgentConversation> loadConversation(const std::string& id);
  // Removes the file (never for an id that is not a plain name) and every index entry of the id.
  void deleteConversation(const std::string& id);
  // The index, or its rebuild when the staleness test finds it out of step.
  std::vector<ConversationMetadata> getAllMetadata();

  // Forgets the resolved folder and index file (the soft restart: the data folder may have moved).
  void clearResolvedLocations();

  static bool isValidConversationId(std::string_view id);

 private:
  std::filesystem::path getChatsDir();
  void migrateLegacyChats(const std::filesystem::path& chatsDir);
  std::filesystem::path getMetadataFile();
  std::vector<ConversationMetadata> loadMetadataIndex();
  void saveMetadataIndex(const std::vector<ConversationMetadata>& entries);
  void updateMetadata(const AgentConversation& conversation);
  bool isIndexStale(const std::vector<ConversationMetadata>& entries);
  std::vector<ConversationMetadata> rebuildMetadataIndex();

  std::filesystem::path conversationFile(const std::filesystem::path& chatsDir, const std::string& id) const;
  void writeFileSafely(const std::filesystem::path& path, const std::string& text) const;
  const Clock& clockRef() const;

  ChatHistoryEnvironment env_;
  std::mutex mutex_;  // guards the resolved locations, which the soft restart clears from another thread
  std::optional<std::filesystem::path> chatsDir_;
  std::optional<std::filesystem::path> indexFile_;
  std::optional<DateTime> lastStalenessTest_;
};

}  // namespace kestrun
