#pragma once
// Configuration files are replaced atomically: the text goes to "<file>.tmp", the old file moves to
// "<file>.bak", the temporary file moves into place and the backup is deleted. A backup left by an
// interrupted write is restored before the next write to the same file.
#include <string>

namespace kestrun {

// Throws std::filesystem::filesystem_error (or std::runtime_error) when the file cannot be written; the
// previous content is then still in place (or under the backup name).
void atomicWriteText(const std::string& path, const std::string& text);

// Temporary file written and flushed to disk, then renamed over the target.
void writeFileFlushedAndRename(const std::string& path, const std::string& text);

}  // namespace kestrun
