#pragma once
// Developer fields are registered from field description messages (global number 206).
#include "core/features/training/fit/fit_data_message.h"
#include "core/features/training/fit/fit_definition_message.h"

namespace kestrun::fit {

// The developer field a field description defines, as a template of size 0.
DeveloperField developerFieldFromDescription(const DataMessage& description);
// Builds it and stores it under its developer data index and field number, replacing an earlier one.
void registerDeveloperField(const DataMessage& description, DeveloperFieldTable& table);

}  // namespace kestrun::fit
