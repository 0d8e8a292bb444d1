#pragma once
// Picks the profile message class for a definition's global number; other numbers give a
// GenericMessage. The switch and the profile tables are generated from tools/fit_profile.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/features/training/fit/fit_data_message.h"

namespace kestrun::fit {

struct MessageFactory {
  static std::shared_ptr<DataMessage> fromDefinition(std::shared_ptr<const DefinitionMessage> definition,
                                                     std::vector<DeveloperField> developerFields);
  // The decoder's flat message of the layout's class, built in place at `slot` (sizeof(DataMessage) bytes).
  static DataMessage* placeDecoded(void* slot, const DecodedLayout& layout);
};

// The profile message of a global number, or null.
const MessageSpec* findMessageSpec(uint16_t globalId);
// Every profile message, by ascending global number.
std::span<const MessageSpec* const> allMessageSpecs();

}  // namespace kestrun::fit
