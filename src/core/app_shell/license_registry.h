#pragma once
// The licences of every component the app ships (libraries, fonts, the icon font), gathered from their
// licence files when the app is built, and the text form the licences page exports.
#include <string>
#include <vector>

namespace kestrun {

struct LicenseEntry {
  std::vector<std::string> packages;
  std::vector<std::string> paragraphs;
  bool operator==(const LicenseEntry&) const = default;
};

// The built-in registry, in page order. Throws StateError when the registry resource cannot be read.
std::vector<LicenseEntry> loadLicenseRegistry();

// Per entry: "Package: " and the names joined with ", ", a line of 40 "─", the paragraphs joined with line
// breaks, then an empty line, a line of 80 "═" and an empty line.
std::string formatLicensesExport(const std::vector<LicenseEntry>& entries);

// Writes the export to "<folder>/licenses.txt", replacing a file of that name. Throws with the reason.
void writeLicensesExport(const std::string& folder, const std::vector<LicenseEntry>& entries);

}  // namespace kestrun
