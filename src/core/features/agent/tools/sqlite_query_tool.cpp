#include "core/features/agent/tools/sqlite_query_tool.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/schema/schema_catalog.h"
#include "core/data/database/sqlite/read_only_connection.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "core/kernel/clock.h"
#include "core/kernel/date_time.h"
#include "core/kernel/error_text.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::agent {
// Named, not anonymous: the folder compiles as one unit with other tools.
namespace sqlite_query_impl {

constexpr const char* kRefusal = "Only SELECT, WITH, and PRAGMA queries are allowed";

// ---- column check ----------------------------------------------------------------------------------

struct ColumnReference {
  std::optional<std::string> table;  // table or alias
  std::string column;
  std::string text;  // the mention as it reads in the normalised statement
};

bool isDigitsOnly(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}
bool isFunction(const std::string& text) {
  return text.find('(') != std::string::npos && text.find(')') != std::string::npos;
}
bool isLiteral(const std::string& text) {
  return (!text.empty() && (text.front() == '\'' || text.front() == '"')) || isDigitsOnly(text);
}
bool isExpression(const std::string& text) {
  return text.find_first_of("+-*/") != std::string::npos || text.find("case") != std::string::npos;
}

std::optional<ColumnReference> parseColumnName(const std::string& raw) {
  const std::string text = trimmed(raw);
  if (isFunction(text) || isLiteral(text) || isExpression(text)) return std::nullopt;
  const auto dot = text.find('.');
  if (dot == std::string::npos) return ColumnReference{std::nullopt, text, text};
  if (text.find('.', dot + 1) != std::string::npos) return std::nullopt;
  return ColumnReference{text.substr(0, dot), text.substr(dot + 1), text};
}

std::vector<std::string> splitSelectColumns(const std::string& list) {
  std::vector<std::string> pieces;
  std::string current;
  int depth = 0;
  for (char c : list) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      pieces.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  pieces.push_back(current);
  return pieces;
}

std::string normaliseSql(const std::string& sql) {
  static const std::regex blanks(R"(\s+)");
  return trimmed(std::regex_replace(asciiLower(sql), blanks, " "));
}

struct TableSet {
  std::set<std::string> tables;
  std::map<std::string, std::string> aliases;  // alias -> table
};

TableSet extractTables(const std::string& sql) {
  static const std::regex fromPattern(R"(\bfrom\s+(\w+)(?:\s+(?:as\s+)?(\w+))?)");
  static const std::regex joinPattern(R"(\bjoin\s+(\w+)(?:\s+(?:as\s+)?(\w+))?)");
  TableSet out;
  auto add = [&](const std::smatch& m) {
    out.tables.insert(m[1].str());
    if (m[2].matched && m[2].str() != m[1].str()) out.aliases[m[2].str()] = m[1].str();
  };
  std::smatch m;
  if (std::regex_search(sql, m, fromPattern)) add(m);
  for (std::sregex_iterator it(sql.begin(), sql.end(), joinPattern), end; it != end; ++it) add(*it);
  return out;
}

std::vector<ColumnReference> extractColumnReferences(const std::string& sql) {
  std::vector<ColumnReference> refs;
  static const std::regex selectWord(R"(\bselect\b)");
  static const std::regex fromWord(R"(\sfrom\s)");
  std::smatch m;
  if (std::regex_search(sql, m, selectWord)) {
    const std::string afterSelect = m.suffix().str();
    std::smatch f;
    if (std::regex_search(afterSelect, f, fromWord)) {
      const std::string list = trimmed(f.prefix().str());
      if (list != "*") {
        for (const auto& rawPiece : splitSelectColumns(list)) {
          const std::string piece = trimmed(rawPiece);
          if (piece.empty() || piece == "*" || isFunction(piece) || isLiteral(piece) || isExpression(piece)) continue;
          if (auto ref = parseColumnName(piece)) refs.push_back(*ref);
        }
      }
    }
  }
  static const std::regex wherePart(R"(\bwhere\s+(.*?)(?:\s+group\s+by|\s+order\s+by|\s+limit|$))");
  static const std::regex comparison(R"((?:(\w+)\.)?(\w+)\s*(?:[=<>!]+|\b(?:is|in|like|between)\b))");
  if (std::regex_search(sql, m, wherePart)) {
    const std::string where = m[1].str();
    for (std::sregex_iterator it(where.begin(), where.end(), comparison), end; it != end; ++it) {
      const auto& c = *it;
      refs.push_back({c[1].matched ? std::optional<std::string>(c[1].str()) : std::nullopt, c[2].str(), c[0].str()});
    }
  }
  static const std::regex orderPart(R"(\border\s+by\s+(.*?)(?:\s+limit|$))");
  static const std::regex direction(R"(\s+(asc|desc)$)", std::regex::icase);
  if (std::regex_search(sql, m, orderPart)) {
    for (const auto& rawPiece : splitSelectColumns(m[1].str())) {
      const std::string piece = std::regex_replace(trimmed(rawPiece), direction, "");
      if (piece.empty()) continue;
      if (auto ref = parseColumnName(piece)) refs.push_back(*ref);
    }
  }
  return refs;
}

std::mutex schemaMutex;
std::optional<DatabaseSchema> processSchema;

const DatabaseSchema& sharedSchema() {
  std::lock_guard lock(schemaMutex);
  if (!processSchema) processSchema = DatabaseSchema::load();
  return *processSchema;
}

// ---- read-only run ---------------------------------------------------------------------------------

struct QueryLimitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RunGuard {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::chrono::steady_clock::time_point deadline;
  bool timedOut = false;
  bool denied = false;
};

int onProgress(void* context) {
  auto* guard = static_cast<RunGuard*>(context);
  if (guard->now() < guard->deadline) return 0;
  guard->timedOut = true;
  return 1;
}

bool isReadOnlyPragma(const char* name) {
  static const std::set<std::string, std::less<>> allowed = {"table_info",      "table_xinfo", "index_list",
                                                             "index_info",      "table_list",  "foreign_key_list"};
  return name && allowed.contains(asciiLower(name));
}

int authorize(void* context, int action, const char* first, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_PRAGMA:
      if (isReadOnlyPragma(first)) return SQLITE_OK;
      break;
    default:
      break;
  }
  static_cast<RunGuard*>(context)->denied = true;
  return SQLITE_DENY;
}

// After the first statement only blanks and comments may follow.
bool onlyBlanksAndComments(const char* text) {
  const char* p = text;
  while (*p) {
    if (std::isspace(static_cast<unsigned char>(*p))) {
      ++p;
    } else if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      if (!end) return true;  // an unterminated comment runs to the end
      p = end + 2;
    } else {
      return false;
    }
  }
  return true;
}

[[noreturn]] void failSqlite(sqlite3* db, int rc, const std::string& sql) {
  const int code = sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc;
  throw sql::SqliteError(code, "SqliteException(" + std::to_string(code) + "): " + sqlite3_errmsg(db) +
                                   "\n  Causing statement: " + sql);
}

struct StatementCloser {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

void bindParameters(sqlite3* db, sqlite3_stmt* stmt, const sql::Args& parameters, const std::string& sql) {
  const int expected = sqlite3_bind_parameter_count(stmt);
  if (expected != static_cast<int>(parameters.size()))
    throw ArgumentError("The statement expects " + std::to_string(expected) + " parameters, got " +
                        std::to_string(parameters.size()));
  for (size_t i = 0; i < parameters.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const auto& v = parameters[i];
    int rc = SQLITE_OK;
    if (sql::isNull(v))
      rc = sqlite3_bind_null(stmt, index);
    else if (auto n = std::get_if<int64_t>(&v))
      rc = sqlite3_bind_int64(stmt, index, *n);
    else if (auto d = std::get_if<double>(&v))
      rc = sqlite3_bind_double(stmt, index, *d);
    else if (auto s = std::get_if<std::string>(&v))
      rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else if (auto b = std::get_if<sql::Blob>(&v))
      rc = sqlite3_bind_blob64(stmt, index, b->data(), b->size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) failSqlite(db, rc, sql);
  }
}

Json readColumn(sqlite3_stmt* stmt, int i, std::size_t& bytes) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      bytes += 8;
      return sqlite3_column_int64(stmt, i);
    case SQLITE_FLOAT:
      bytes += 8;
      return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      bytes += size;
      return std::string(text, size);
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      bytes += size;
      Json list = Json::array();
      for (std::size_t k = 0; k < size; ++k) list.push_back(data[k]);
      return list;
    }
    default:
      bytes += 1;
      return nullptr;
  }
}

Json runOnThisThread(const std::string& databasePath, const std::string& sql, const sql::Args& parameters,
                     const ReadOnlyQueryLimits& limits) {
  sql::ReadOnlyConnection connection(databasePath);
  sqlite3* db = connection.handle();
  if (const int rc = sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    failSqlite(db, rc, "PRAGMA query_only = 1");
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);

  RunGuard guard;
  guard.now = limits.now ? limits.now : [] { return std::chrono::steady_clock::now(); };
  sqlite3_set_authorizer(db, &authorize, &guard);

  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int prepared = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
  std::unique_ptr<sqlite3_stmt, StatementCloser> stmt(raw);
  if (prepared != SQLITE_OK) {
    if (guard.denied || (prepared & 0xff) == SQLITE_AUTH) throw ArgumentError(kRefusal);
    failSqlite(db, prepared, sql);
  }
  if (!stmt || guard.denied || !sqlite3_stmt_readonly(stmt.get()) || !onlyBlanksAndComments(tail))
    throw ArgumentError(kRefusal);
  bindParameters(db, stmt.get(), parameters, sql);

  guard.deadline = guard.now() + limits.timeout;
  sqlite3_progress_handler(db, 1000, &onProgress, &guard);

  Json rows = Json::array();
  std::size_t bytes = 0;
  const int columns = sqlite3_column_count(stmt.get());
  for (;;) {
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      if (guard.timedOut)
        throw QueryLimitError("SQL query timed out after " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.timeout).count()) +
                              "s");
      if (guard.denied) throw ArgumentError(kRefusal);
      failSqlite(db, rc, sql);
    }
    Json row = Json::object();
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(stmt.get(), i);
      bytes += std::strlen(name);
      row[name] = readColumn(stmt.get(), i, bytes);
    }
    if (bytes > limits.maxResultBytes) throw QueryLimitError("SQL query result too large; add a LIMIT");
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- arguments -------------------------------------------------------------------------------------

sql::Value parameterValue(const Json& value) {
  if (value.is_null()) return sql::Value{};
  if (value.is_boolean()) return sql::toSql(value.get<bool>());
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) return value.get<double>();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    sql::Blob bytes;
    for (const auto& b : value) {
      if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
        throw TypeError("A list parameter must be a byte array (integers 0 to 255)");
      bytes.push_back(static_cast<uint8_t>(b.get<int64_t>()));
    }
    return bytes;
  }
  throw TypeError(std::string("Unsupported parameter type: ") + value.type_name());
}

Json runSqliteQuery(const DatabasePathSource& databasePath, const Json& args, const ReadOnlyQueryLimits& limits) {
  auto& log = getLogger();
  const auto sqlIt = args.find("sql");
  if (sqlIt != args.end() && !sqlIt->is_null() && !sqlIt->is_string())
    throw TypeError(std::string("\"sql\" must be a text, got ") + sqlIt->type_name());
  const std::string sql = sqlIt != args.end() && sqlIt->is_string() ? sqlIt->get<std::string>() : std::string();
  sql::Args parameters;
  if (const auto it = args.find("parameters"); it != args.end() && !it->is_null()) {
    if (!it->is_array()) throw TypeError(std::string("\"parameters\" must be a list, got ") + it->type_name());
    for (const auto& p : *it) parameters.push_back(parameterValue(p));
  }
  bool skipValidation = false;
  if (const auto it = args.find("skipValidation"); it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) throw TypeError(std::string("\"skipValidation\" must be a boolean, got ") + it->type_name());
    skipValidation = it->get<bool>();
  }

  const std::string statement = trimmed(sql);
  if (statement.empty()) throw ArgumentError("SQL query cannot be empty");
  const std::string upper = [&] {
    std::string u = statement;
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  if (!upper.starts_with("SELECT") && !upper.starts_with("WITH") && !upper.starts_with("PRAGMA"))
    throw ArgumentError(kRefusal);

  if (!skipValidation) {
    const auto issues = sharedSchema().validateColumnReferences(sql);
    if (!issues.empty()) {
      std::string text = "Invalid column references found:\n";
      for (size_t i = 0; i < issues.size(); ++i) text += (i ? "\n" : "") + issues[i];
      log.warning(text);
    }
  }

  const auto paramsIt = args.find("parameters");
  log.debug("Executing SQLite query: " + sql + " with parameters: " +
            (paramsIt != args.end() ? paramsIt->dump() : std::string("[]")));
  Json rows = runReadOnlyQuery(databasePath(), sql, parameters, limits);
  log.debug("SQLite query returned " + std::to_string(rows.size()) + " rows");
  return Json{{"success", true}, {"data", std::move(rows)}};
}

}  // namespace sqlite_query_impl

using namespace sqlite_query_impl;

DatabaseSchema DatabaseSchema::load() {
  Tables tables;
  try {
    getLogger().debug("Loading database schema from: compiled schema catalogue v" +
                      std::to_string(schema::kCurrentVersion));
    for (const auto* layout : schema::tablesAt(schema::kCurrentVersion)) {
      auto& columns = tables[std::string(layout->name)];
      for (const auto& column : layout->columns) columns.insert(std::string(column.name));
    }
    getLogger().debug("Loaded schema for " + std::to_string(tables.size()) + " tables");
  } catch (...) {
    getLogger().error("Failed to load database schema", errorTextForm(std::current_exception()));
  }
  return DatabaseSchema(std::move(tables));
}

bool DatabaseSchema::hasColumn(std::string_view table, std::string_view column) const {
  const auto it = tables_.find(table);
  return it != tables_.end() && it->second.contains(std::string(column));
}

std::vector<std::string> DatabaseSchema::validateColumnReferences(const std::string& sql) const {
  if (tables_.empty()) return {};
  try {
    return SimpleSqlParser(sql, *this).validate();
  } catch (...) {
    getLogger().warning("Error parsing SQL for column validation: " + errorTextForm(std::current_exception()));
    return {};
  }
}

std::vector<std::string> SimpleSqlParser::validate() const {
  const std::string sql = normaliseSql(sql_);
  const TableSet tables = extractTables(sql);
  std::vector<std::string> issues;
  for (const auto& ref : extractColumnReferences(sql)) {
    bool valid = false;
    if (ref.table) {
      const auto alias = tables.aliases.find(*ref.table);
      valid = schema_.hasColumn(alias != tables.aliases.end() ? alias->second : *ref.table, ref.column);
    } else {
      valid = std::any_of(tables.tables.begin(), tables.tables.end(),
                          [&](const std::string& t) { return schema_.hasColumn(t, ref.column); });
    }
    if (!valid) issues.push_back("Column not found: " + ref.text);
  }
  return issues;
}

Json runReadOnlyQuery(const std::string& databasePath, const std::string& sql, const sql::Args& parameters,
                      const ReadOnlyQueryLimits& limits) {
  // Never on the caller's thread, which may be the UI thread.
  return std::async(std::launch::async, [&] { return runOnThisThread(databasePath, sql, parameters, limits); }).get();
}

Json sqliteQueryToolWith(const DatabasePathSource& databasePath, const Json& arguments,
                         const ReadOnlyQueryLimits& limits) {
  static const Json noArguments = Json::object();
  const Json& args = arguments.is_object() ? arguments : noArguments;
  try {
    return runSqliteQuery(databasePath, args, limits);
  } catch (...) {
    const std::string text = errorTextForm(std::current_exception());
    getLogger().error("Error executing SQLite query", text);
    Json metadata = Json::object();
    const auto sqlIt = args.find("sql");
    metadata["query"] = sqlIt != args.end() ? *sqlIt : Json("");
    const auto paramsIt = args.find("parameters");
    metadata["parameters"] = paramsIt != args.end() ? *paramsIt : Json::array();
    metadata["executedAt"] = kestrun::clock().now().toIso8601String();
    return Json{{"success", false}, {"error", text}, {"metadata", std::move(metadata)}};
  }
}

Json sqliteQueryTool(const Json& arguments) {
  return sqliteQueryToolWith(
      [] {
        auto database = ServiceContainer::instance().find<KestrunDatabase>();
        database->ensureOpen();
        return database->filePath();
      },
      arguments);
}

bool databaseSchemaLoadedForTesting() {
  std::lock_guard lock(schemaMutex);
  return processSchema.has_value();
}

}  // namespace kestrun::agent
