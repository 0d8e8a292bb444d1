#pragma once
// Runs a shell command of a test (an oracle under node, a tool probe); its standard error is dropped.
#include <cstdio>
#include <string>

namespace kestrun::test {

inline bool runShellCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = std::move(text);
  return status == 0;
}

}  // namespace kestrun::test
