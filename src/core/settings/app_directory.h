#pragma once
// The three folders every file of the app lies under, resolved from the stored settings at each call
// (nothing is cached, so a saved change of location reaches the next caller). The empty text means the
// folder could not be resolved; the failure is logged and callers test for it.
#include <string>

namespace kestrun {

struct SettingsModel;

// The data folder: the databases, logs and downloaded files. documents/kestrun, or the custom folder
// joined with "kestrun" (the custom folder is created, the subfolder is not).
std::string getKestrunAppDirectory();

// The folder of the configuration files; the local one is created. Without a record the stored one is read.
std::string getKestrunSettingsDirectory();
std::string getKestrunSettingsDirectory(const SettingsModel& settings);

// The settings folder inside the cloud documents folder (created), or "" when the cloud is unavailable.
std::string getKestrunICloudSettingsDirectory();

// documents/kestrun, created when missing; "" when the documents folder cannot be obtained.
std::string localDocumentsSettingsDirectory();

// The stored settings record as the folder resolvers read it: "{}" when nothing is stored, not
// normalised. Throws when the stored text does not read.
SettingsModel readStoredSettingsForFolders();

}  // namespace kestrun
