#include "core/features/agent/data/chat_history_repository.h"

#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/features/agent/chat/chat_records.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/local_first/icloud_config_sync.h"
#include "core/settings/preferences.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kChatsFolderName = "chats";

bool isJsonFile(const fs::directory_entry& entry) {
  return entry.is_regular_file() && entry.path().string().ends_with(".json");
}

bool isConversationFile(const fs::directory_entry& entry) {
  return isJsonFile(entry) && entry.path().filename() != ChatHistoryRepository::kIndexFileName;
}

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path.string() + " for reading");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read " + path.string());
  return text.str();
}

AgentConversation decodeConversation(const std::string& text) {
  const Json decoded = Json::parse(text);
  if (!decoded.is_object()) throw FormatError("The conversation file does not hold a JSON object");
  return AgentConversation::fromJson(decoded);
}

std::string encodePretty(const Json& value) { return value.dump(2); }

void replaceOrAppend(std::vector<ConversationMetadata>& entries, ConversationMetadata entry) {
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entry.id; });
  if (it != entries.end()) *it = std::move(entry);
  else entries.push_back(std::move(entry));
}

ChatHistoryEnvironment withDefaults(ChatHistoryEnvironment env) {
  if (!env.settingsDirectory) env.settingsDirectory = [] { return getKestrunSettingsDirectory(); };
  if (!env.documentsDirectory) env.documentsDirectory = [] { return documentsDirectory(); };
  if (!env.scheduleUpload) env.scheduleUpload = [] { ICloudConfigSyncHooks::maybeScheduleUpload(); };
  if (!env.markDeleted)
    env.markDeleted = [](const std::string& kind, const std::string& id) { ICloudConfigSyncHooks::maybeMarkDeleted(kind, id); };
  return env;
}

}  // namespace

ChatHistoryRepository& ChatHistoryRepository::instance() {
  static ChatHistoryRepository repository;
  return repository;
}

ChatHistoryRepository::ChatHistoryRepository(ChatHistoryEnvironment environment)
    : env_(withDefaults(std::move(environment))) {}

bool ChatHistoryRepository::isValidConversationId(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

const Clock& ChatHistoryRepository::clockRef() const { return env_.clock ? *env_.clock : clock(); }

void ChatHistoryRepository::clearResolvedLocations() {
  std::lock_guard lock(mutex_);
  chatsDir_.reset();
  indexFile_.reset();
}

fs::path ChatHistoryRepository::conversationFile(const fs::path& chatsDir, const std::string& id) const {
  return chatsDir / (id + ".json");
}

void ChatHistoryRepository::writeFileSafely(const fs::path& path, const std::string& text) const {
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error("Cannot write " + path.string() + ": " + file.errorString().toStdString());
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.flush())
    throw std::runtime_error("Cannot write " + path.string() + ": " + file.errorString().toStdString());
  if (env_.afterTemporaryWritten) env_.afterTemporaryWritten();
  if (!file.commit())
    throw std::runtime_error("Cannot replace " + path.string() + ": " + file.errorString().toStdString());
}

fs::path ChatHistoryRepository::getChatsDir() {
  {
    std::lock_guard lock(mutex_);
    if (chatsDir_) return *chatsDir_;
  }
  std::string base = env_.settingsDirectory();
  if (base.empty()) base = env_.documentsDirectory();
  const fs::path dir = fs::path(base) / kChatsFolderName;
  if (!fs::exists(dir)) fs::create_directories(dir);
  migrateLegacyChats(dir);
  std::lock_guard lock(mutex_);
  chatsDir_ = dir;
  return dir;
}

void ChatHistoryRepository::migrateLegacyChats(const fs::path& chatsDir) {
  try {
    const fs::path legacy = fs::path(env_.documentsDirectory()) / kChatsFolderName;
    if (legacy.lexically_normal() == chatsDir.lexically_normal() || !fs::exists(legacy)) return;
    for (const auto& entry : fs::directory_iterator(legacy)) {
      if (!isJsonFile(entry)) continue;
      const fs::path& file = entry.path();
      if (file.filename() == kIndexFileName) {
        fs::remove(file);
        continue;
      }
      const fs::path target = chatsDir / file.filename();
      // Copied through a temporary file, so a crash mid-copy never leaves a cut-off target that would
      // later count as already moved.
      if (!fs::exists(target)) writeFileSafely(target, readWholeFile(file));
      if (fs::exists(target)) fs::remove(file);
    }
    if (fs::is_empty(legacy)) fs::remove(legacy);
  } catch (const std::exception& e) {
    getLogger().error("Failed to migrate legacy chat history: ", e.what());
  }
}

fs::path ChatHistoryRepository::getMetadataFile() {
  {
    std::lock_guard lock(mutex_);
    if (indexFile_) return *indexFile_;
  }
  const fs::path file = getChatsDir() / kIndexFileName;
  std::lock_guard lock(mutex_);
  indexFile_ = file;
  return file;
}

void ChatHistoryRepository::saveConversation(const AgentConversation& conversation) {
  if (!isValidConversationId(conversation.id)) {
    const std::string message = "Invalid conversation id \"" + conversation.id + "\": not saved";
    getLogger().error(message);
    throw ArgumentError(message);
  }
  const fs::path dir = getChatsDir();
  const std::string text = encodePretty(conversation.toJson());  // fails before any file is touched
  writeFileSafely(conversationFile(dir, conversation.id), text);
  updateMetadata(conversation);
  env_.scheduleUpload();
}

std::optional<AgentConversation> ChatHistoryRepository::loadConversation(const std::string& id) {
  if (!isValidConversationId(id)) {
    getLogger().warning("Invalid conversation id \"" + id + "\": nothing loaded");
    return std::nullopt;
  }
  const fs::path file = conversationFile(getChatsDir(), id);
  if (!fs::exists(file)) return std::nullopt;
  return decodeConversation(readWholeFile(file));
}

void ChatHistoryRepository::deleteConversation(const std::string& id) {
  const fs::path dir = getChatsDir();
  const bool valid = isValidConversationId(id);
  if (!valid) {
    getLogger().warning("Invalid conversation id \"" + id + "\": no file deleted, only its index entry");
  } else if (const fs::path file = conversationFile(dir, id); fs::exists(file)) {
    fs::remove(file);
  }
  auto entries = loadMetadataIndex();
  std::erase_if(entries, [&](const ConversationMetadata& e) { return e.id == id; });
  saveMetadataIndex(entries);
  // A tombstone names a file on every device the mirror reaches: only plain names go there.
  if (valid) env_.markDeleted(kChatsFolderName, id);
}

std::vector<ConversationMetadata> ChatHistoryRepository::getAllMetadata() {
  auto entries = loadMetadataIndex();
  if (isIndexStale(entries)) return rebuildMetadataIndex();
  return entries;
}

void ChatHistoryRepository::updateMetadata(const AgentConversation& conversation) {
  auto entries = loadMetadataIndex();
  replaceOrAppend(entries, ConversationMetadata::fromConversation(conversation));
  sortNewestFirst(entries);
  saveMetadataIndex(entries);
}

std::vector<ConversationMetadata> ChatHistoryRepository::loadMetadataIndex() {
  const fs::path file = getMetadataFile();
  if (!fs::exists(file)) return {};
  try {
    const Json decoded = Json::parse(readWholeFile(file));
    if (!decoded.is_array()) throw FormatError("The chat index is not a JSON array");
    std::vector<ConversationMetadata> entries;
    entries.reserve(decoded.size());
    for (const Json& item : decoded) entries.push_back(ConversationMetadata::fromJson(item));
    sortNewestFirst(entries);
    return entries;
  } catch (const std::exception& e) {
    getLogger().debug("Chat history index unreadable, rebuilding it", e.what());
    return rebuildMetadataIndex();
  }
}

void ChatHistoryRepository::saveMetadataIndex(const std::vector<ConversationMetadata>& entries) {
  Json list = Json::array();
  for (const auto& entry : entries) list.push_back(entry.toJson());
  writeFileSafely(getMetadataFile(), encodePretty(list));
  env_.scheduleUpload();
}

bool ChatHistoryRepository::isIndexStale(const std::vector<ConversationMetadata>& entries) {
  const DateTime now = clockRef().now();
  if (lastStalenessTest_ && now.difference(*lastStalenessTest_) < kStalenessWindow) return false;
  lastStalenessTest_ = now;

  const fs::path dir = getChatsDir();
  const fs::path index = getMetadataFile();
  std::optional<fs::file_time_type> indexTime;
  if (fs::exists(index)) indexTime = fs::last_write_time(index);

  std::set<std::string> fileIds;
  bool newerFile = false;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!isConversationFile(entry)) continue;
    fileIds.insert(entry.path().stem().string());
    if (!newerFile && indexTime && fs::last_write_time(entry.path()) > *indexTime) newerFile = true;
  }
  std::set<std::string> indexIds;
  for (const auto& e : entries) indexIds.insert(e.id);
  if (newerFile || fileIds.size() != indexIds.size()) return true;
  return std::any_of(indexIds.begin(), indexIds.end(), [&](const std::string& id) { return !fileIds.contains(id); });
}

std::vector<ConversationMetadata> ChatHistoryRepository::rebuildMetadataIndex() {
  const fs::path dir = getChatsDir();
  std::vector<ConversationMetadata> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!isConversationFile(entry)) continue;
    try {
      entries.push_back(ConversationMetadata::fromConversation(decodeConversation(readWholeFile(entry.path()))));
    } catch (const std::exception&) {
      // A file that does not read stays on disk and out of the index.
    }
  }
  sortNewestFirst(entries);
  saveMetadataIndex(entries);
  return entries;
}

}  // namespace kestrun
