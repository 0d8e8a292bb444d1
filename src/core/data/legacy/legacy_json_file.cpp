#include "core/data/legacy/legacy_json_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/common/json_fields.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace fs = std::filesystem;

std::optional<Json> readLegacyJsonArray(const fs::path& path, const std::string& store, const std::string& file) {
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fs::filesystem_error("Cannot open the " + file, path, std::make_error_code(std::errc::io_error));
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw fs::filesystem_error("Cannot read the " + file, path, std::make_error_code(std::errc::io_error));
  const std::string text = buffer.str();
  if (trimmed(text).empty()) return std::nullopt;
  Json decoded;
  try {
    decoded = Json::parse(json_fields::jsonInputText(text));
  } catch (const Json::parse_error& e) {
    throw FormatError(store + " JSON is not valid JSON: " + e.what());
  }
  if (!decoded.is_array()) throw FormatError(store + " JSON must be an array");
  return decoded;
}

}  // namespace kestrun
