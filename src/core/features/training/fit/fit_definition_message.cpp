#include "core/features/training/fit/fit_definition_message.h"

#include <algorithm>

#include "core/features/training/fit/fields/fit_field_spec.h"
#include "core/features/training/fit/fit_data_message.h"

namespace kestrun::fit {

DefinitionMessage::DefinitionMessage(int64_t globalId, Endian endian, std::vector<FieldDefinition> fieldDefinitions,
                                     std::vector<DeveloperFieldDefinition> developerFieldDefinitions)
    : Message(globalId, endian),
      fieldDefinitions_(std::move(fieldDefinitions)),
      developerFieldDefinitions_(std::move(developerFieldDefinitions)) {
  for (const auto& d : fieldDefinitions_) definedDataSize_ += d.size;
  for (const auto& d : developerFieldDefinitions_) definedDataSize_ += d.size;
}

uint32_t DefinitionMessage::size() const {
  uint32_t size = 5 + 3 * static_cast<uint32_t>(fieldDefinitions_.size());
  if (!developerFieldDefinitions_.empty()) size += 1 + 3 * static_cast<uint32_t>(developerFieldDefinitions_.size());
  return size;
}

const FieldDefinition* DefinitionMessage::getFieldDefinition(uint8_t id) const {
  for (const auto& d : fieldDefinitions_)
    if (d.id == id) return &d;
  return nullptr;
}

const DeveloperFieldDefinition* DefinitionMessage::getDeveloperFieldDefinition(uint8_t id) const {
  for (const auto& d : developerFieldDefinitions_)
    if (d.id == id) return &d;
  return nullptr;
}

std::vector<DeveloperField> DefinitionMessage::getDeveloperFields(const DeveloperFieldTable& table) const {
  std::vector<DeveloperField> fields;
  for (const auto& d : developerFieldDefinitions_) {
    auto byIndex = table.find(d.developerDataIndex);
    if (byIndex == table.end()) continue;
    auto entry = byIndex->second.find(d.id);
    if (entry == byIndex->second.end()) continue;
    fields.push_back(entry->second.withSize(d.size));
  }
  return fields;
}

const DefinitionMessage::Layout& DefinitionMessage::layoutFor(const MessageSpec* spec) const {
  if (layout_ && layout_->spec == spec) return *layout_;
  auto layout = std::make_unique<Layout>();
  layout->spec = spec;
  if (spec) {
    for (size_t i = 0; i < spec->fields.size(); ++i) {
      if (const FieldDefinition* d = getFieldDefinition(spec->fields[i].id)) {
        layout->profileIndexes.push_back(static_cast<uint16_t>(i));
        layout->sizes.push_back(d->size);
      }
    }
    for (const auto& d : fieldDefinitions_) {
      int32_t found = -1;
      for (size_t k = 0; k < layout->profileIndexes.size(); ++k)
        if (spec->fields[layout->profileIndexes[k]].id == d.id) {
          found = static_cast<int32_t>(k);
          break;
        }
      layout->fieldOfDefinition.push_back(found);
    }
  }
  layout_ = std::move(layout);
  return *layout_;
}

namespace {
// Sizes past one byte are refused when the definition is written; keep them recognisably too large.
uint16_t clampedSize(uint32_t size) { return static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF)); }
}  // namespace

std::shared_ptr<DefinitionMessage> DefinitionMessage::fromDataMessage(const DataMessage& message) {
  std::vector<FieldDefinition> defs;
  for (const Field& f : message.fields())
    if (f.size() != 0) defs.push_back({f.id(), clampedSize(f.size()), f.type()});
  std::vector<DeveloperFieldDefinition> devDefs;
  for (const DeveloperField& f : message.developerFields())
    if (f.size() != 0) devDefs.push_back({f.id(), clampedSize(f.size()), f.developerDataIndex()});
  return std::make_shared<DefinitionMessage>(message.globalId(), message.endian(), std::move(defs),
                                             std::move(devDefs));
}

bool DefinitionMessage::supports(const DefinitionMessage& other) const {
  if (globalId() != other.globalId() || endian() != other.endian()) return false;
  if (fieldDefinitions_.size() != other.fieldDefinitions_.size()) return false;
  for (size_t i = 0; i < fieldDefinitions_.size(); ++i) {
    const auto& mine = fieldDefinitions_[i];
    const auto& theirs = other.fieldDefinitions_[i];
    if (mine.id != theirs.id || mine.type != theirs.type || mine.size < theirs.size) return false;
  }
  if (developerFieldDefinitions_.size() != other.developerFieldDefinitions_.size()) return false;
  for (size_t i = 0; i < developerFieldDefinitions_.size(); ++i) {
    const auto& mine = developerFieldDefinitions_[i];
    const auto& theirs = other.developerFieldDefinitions_[i];
    if (mine.id != theirs.id || mine.size < theirs.size) return false;
  }
  return true;
}

}  // namespace kestrun::fit
