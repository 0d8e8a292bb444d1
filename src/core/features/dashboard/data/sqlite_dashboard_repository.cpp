#include "core/features/dashboard/data/sqlite_dashboard_repository.h"

#include <QString>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/common/text.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kColumns = "id, name, layout_type, widgets_json, is_public, file_version, updated_at, created_at";

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw fs::filesystem_error("Cannot open the file", path, std::make_error_code(std::errc::io_error));
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw fs::filesystem_error("Cannot read the file", path, std::make_error_code(std::errc::io_error));
  return buffer.str();
}

bool isLegacyFile(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_regular_file(ec) && entry.path().string().ends_with(".json");
}

std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

sql::Args rowArgs(const Dashboard& d) {
  Json widgets = Json::array();
  for (const auto& w : d.widgets) widgets.push_back(w.toMap());
  return {d.id,
          d.name,
          std::string(toName(d.layoutType)),
          jsonText(widgets),
          sql::toSql(d.isPublic),
          sql::toSql(d.fileVersion),
          sql::toSql(d.updatedAt),
          sql::toSql(d.createdAt)};
}

// The stored row in the record's map form; stamps come back as UTC.
Dashboard fromRow(const sql::Row& row) {
  Json map = Json::object();
  map["id"] = row.requireText("id");
  map["name"] = row.requireText("name");
  map["layoutType"] = row.requireText("layout_type");
  map["widgets"] = Json::parse(row.requireText("widgets_json"));
  map["isPublic"] = row.requireBool("is_public");
  map["fileVersion"] = row.readText("file_version") ? Json(*row.readText("file_version")) : Json(nullptr);
  for (const auto& [column, key] : {std::pair{"updated_at", "updatedAt"}, std::pair{"created_at", "createdAt"}}) {
    const auto stamp = row.readDateTime(column);
    map[key] = stamp ? Json(stamp->toUtc().toIso8601String()) : Json(nullptr);
  }
  return Dashboard::fromMap(map);
}

std::optional<Dashboard> readRow(const sql::Row& row) {
  try {
    return fromRow(row);
  } catch (const std::exception& e) {
    getLogger().error("Skipping unreadable stored dashboard " + row.readText("id").value_or("?"), e.what());
    return std::nullopt;
  }
}

// Rows that read, in row order; one that does not is logged by its id and left untouched. Decoding the
// widget JSON is most of a load, so several rows are decoded on a few threads at once.
std::vector<Dashboard> readableRows(const std::vector<sql::Row>& rows) {
  std::vector<std::optional<Dashboard>> decoded(rows.size());
  const size_t threads = std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), rows.size() / 2});
  auto decode = [&](size_t first) {
    for (size_t i = first; i < rows.size(); i += std::max<size_t>(threads, 1)) decoded[i] = readRow(rows[i]);
  };
  if (threads <= 1) {
    decode(0);
  } else {
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(decode, t);
    decode(0);
    for (auto& h : helpers) h.join();
  }
  std::vector<Dashboard> out;
  out.reserve(rows.size());
  for (auto& d : decoded)
    if (d) out.push_back(std::move(*d));
  return out;
}

}  // namespace

SqliteDashboardRepository::SqliteDashboardRepository(const std::string& settingsFolder,
                                                     std::shared_ptr<sql::Database> database, FileReader readFile)
    : database_(database),
      legacyFolder_(settingsFolder.empty() ? std::string() : (fs::path(settingsFolder) / "dashboards").string()),
      readFile_(readFile ? std::move(readFile) : FileReader(readWholeFile)),
      importer_(
          database, kMigrationKey, [this] { return legacySourceHasData(); }, [this] { return readLegacyDashboards(); },
          [this](const std::vector<Dashboard>& dashboards) {
            for (const auto& d : dashboards) writeRow(d, true);
            if (!dashboards.empty())
              getLogger().info("Imported " + std::to_string(dashboards.size()) + " dashboards from JSON to SQLite");
          }) {}

void SqliteDashboardRepository::ensureImported() {
  try {
    importer_.ensureImported();
  } catch (const std::exception& e) {
    // The stored dashboards stay usable; the next operation tries the import again.
    getLogger().error("Legacy dashboard import failed; continuing with the stored dashboards", e.what());
  }
}

bool SqliteDashboardRepository::legacySourceHasData() const {
  if (legacyFolder_.empty()) return false;
  std::error_code ec;
  if (!fs::is_directory(legacyFolder_, ec)) return false;
  for (fs::directory_iterator it(legacyFolder_, ec), end; !ec && it != end; it.increment(ec))
    if (isLegacyFile(*it)) return true;
  return false;
}

std::vector<Dashboard> SqliteDashboardRepository::readLegacyDashboards() const {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(legacyFolder_))
    if (isLegacyFile(entry)) files.push_back(entry.path());

  std::vector<Dashboard> out;
  for (const auto& file : files) {
    std::string text;
    try {
      text = readFile_(file);
    } catch (const std::exception& e) {
      getLogger().warning("Could not read legacy dashboard " + file.string() + "; leaving it in place", e.what());
      throw;
    }
    if (trimmed(text).empty()) continue;
    try {
      const Json decoded = Json::parse(text);
      if (!decoded.is_object()) throw FormatError("A legacy dashboard must be a JSON object");
      out.push_back(Dashboard::fromMap(decoded));
    } catch (const std::exception& e) {
      getLogger().error("Failed to decode legacy dashboard " + file.string(), e.what());
      try {
        fs::path quarantined = file;
        quarantined += ".corrupt";
        if (fs::exists(quarantined)) fs::remove(quarantined);
        fs::rename(file, quarantined);
      } catch (const std::exception& q) {
        getLogger().warning("Could not quarantine corrupt legacy dashboard " + file.string(), q.what());
      }
    }
  }
  return out;
}

void SqliteDashboardRepository::writeRow(const Dashboard& dashboard, bool orIgnore) {
  const std::string columns(kColumns);
  if (orIgnore) {
    database_->execute("INSERT OR IGNORE INTO dashboards (" + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       rowArgs(dashboard));
    return;
  }
  database_->execute("INSERT INTO dashboards (" + columns +
                         ") VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
                         "layout_type = excluded.layout_type, widgets_json = excluded.widgets_json, "
                         "is_public = excluded.is_public, file_version = excluded.file_version, "
                         "updated_at = excluded.updated_at, created_at = excluded.created_at",
                     rowArgs(dashboard));
}

std::vector<Dashboard> SqliteDashboardRepository::loadDashboards() {
  ensureImported();
  auto dashboards = readableRows(database_->select(std::string("SELECT ") + kColumns + " FROM dashboards"));
  // Lower-cased names in UTF-16 code-unit order.
  std::vector<std::pair<QString, size_t>> order;
  order.reserve(dashboards.size());
  for (size_t i = 0; i < dashboards.size(); ++i) order.emplace_back(QString::fromStdString(dashboards[i].name).toLower(), i);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Dashboard> sorted;
  sorted.reserve(dashboards.size());
  for (const auto& [key, index] : order) sorted.push_back(std::move(dashboards[index]));
  return sorted;
}

std::optional<Dashboard> SqliteDashboardRepository::getDashboardByName(const std::string& name) {
  ensureImported();
  auto found = readableRows(database_->select(std::string("SELECT ") + kColumns + " FROM dashboards WHERE name = ?", {name}));
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

void SqliteDashboardRepository::saveSingleDashboard(const Dashboard& dashboard) {
  ensureImported();
  writeRow(dashboard, false);
}

bool SqliteDashboardRepository::deleteDashboard(const std::string& id) {
  ensureImported();
  return database_->execute("DELETE FROM dashboards WHERE id = ?", {id}) > 0;
}

void SqliteDashboardRepository::replaceDashboard(const std::string& oldId, const Dashboard& dashboard) {
  ensureImported();
  database_->transaction([&] {
    database_->execute("DELETE FROM dashboards WHERE id = ?", {oldId});
    writeRow(dashboard, false);
  });
}

}  // namespace kestrun
