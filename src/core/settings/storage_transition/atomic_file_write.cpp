#include "core/settings/storage_transition/atomic_file_write.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kestrun {
namespace {

void writeText(const fs::path& path, const std::string& text, bool flushToDisk) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("Cannot open " + path.string() + " for writing");
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool flushed = std::fflush(f) == 0 && (!flushToDisk || ::fsync(fileno(f)) == 0);
  const bool closed = std::fclose(f) == 0;
  if (!written || !flushed || !closed) throw std::runtime_error("Cannot write " + path.string());
}

}  // namespace

void atomicWriteText(const std::string& target, const std::string& text) {
  const fs::path path(target);
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  const fs::path tmp = target + ".tmp";
  const fs::path bak = target + ".bak";

  // An earlier write was interrupted after the old file was moved aside.
  if (!fs::exists(path) && fs::exists(bak)) {
    fs::rename(bak, path);
  } else if (fs::exists(path) && fs::exists(bak)) {
    fs::remove(bak);
  }

  if (fs::exists(tmp)) fs::remove(tmp);
  writeText(tmp, text, true);

  try {
    if (fs::exists(path)) fs::rename(path, bak);
    fs::rename(tmp, path);
    if (fs::exists(bak)) fs::remove(bak);
  } catch (...) {
    std::error_code ec;
    if (fs::exists(tmp, ec)) fs::remove(tmp, ec);
    if (!fs::exists(path, ec) && fs::exists(bak, ec)) fs::rename(bak, path, ec);
    throw;
  }
}

void writeFileFlushedAndRename(const std::string& target, const std::string& text) {
  const fs::path path(target);
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  const fs::path tmp = target + ".tmp";
  writeText(tmp, text, true);
  fs::rename(tmp, path);
}

}  // namespace kestrun
