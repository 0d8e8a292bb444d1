#pragma once
// One lock per file for the whole process. Whoever reads a list file, changes it and writes it back (the
// custom script store, the configuration mirror's merge) holds the file's lock for the whole cycle, so no
// cycle writes over another's change. Writes alone need no lock: they are already queued per file.
#include <memory>
#include <mutex>
#include <string>

namespace kestrun {

// The same mutex for every spelling of one path (relative, with "..", through a symbolic link).
std::shared_ptr<std::mutex> fileLockFor(const std::string& path);

}  // namespace kestrun
