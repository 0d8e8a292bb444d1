#pragma once
// The layout of the data records of one local message type.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "core/features/training/fit/fields/fit_field.h"
#include "core/features/training/fit/fit_message.h"

namespace kestrun::fit {

class DataMessage;
struct MessageSpec;

struct FieldDefinition {
  uint8_t id = 0;
  uint16_t size = 0;  // one byte in the file; wider only while a written message's text outgrows it
  BaseType type = BaseType::ENUM;
  bool operator==(const FieldDefinition&) const = default;
};

struct DeveloperFieldDefinition {
  uint8_t id = 0;
  uint16_t size = 0;
  uint8_t developerDataIndex = 0;
  bool operator==(const DeveloperFieldDefinition&) const = default;
};

// Developer fields registered from field descriptions: developer data index -> field number -> template.
using DeveloperFieldTable = std::map<uint8_t, std::map<uint8_t, DeveloperField>>;

class DefinitionMessage : public Message {
 public:
  DefinitionMessage(int64_t globalId, Endian endian, std::vector<FieldDefinition> fieldDefinitions,
                    std::vector<DeveloperFieldDefinition> developerFieldDefinitions = {});

  // Decodes a definition record's content (after the record header byte).
  static std::shared_ptr<DefinitionMessage> fromBytes(std::span<const uint8_t> content, bool hasDeveloperFields);
  // A definition for the message's current fields (those of size not 0).
  static std::shared_ptr<DefinitionMessage> fromDataMessage(const DataMessage& message);

  const std::vector<FieldDefinition>& fieldDefinitions() const { return fieldDefinitions_; }
  const std::vector<DeveloperFieldDefinition>& developerFieldDefinitions() const { return developerFieldDefinitions_; }
  bool hasDeveloperFields() const { return !developerFieldDefinitions_.empty(); }
  const FieldDefinition* getFieldDefinition(uint8_t id) const;
  const DeveloperFieldDefinition* getDeveloperFieldDefinition(uint8_t id) const;
  std::vector<DeveloperField> getDeveloperFields(const DeveloperFieldTable& table) const;

  uint32_t size() const override;
  uint32_t definedDataSize() const { return definedDataSize_; }

  // Whether data messages laid out by `other` can be written under this definition.
  bool supports(const DefinitionMessage& other) const;
  void toBytes(std::vector<uint8_t>& out) const;

  // For profile messages: which profile fields a data record of this definition carries, in profile
  // order, and for each field definition the index of its field among them (-1: not in the profile).
  // Worked out once per definition, so each record only copies sizes.
  struct Layout {
    const MessageSpec* spec = nullptr;
    std::vector<uint16_t> profileIndexes;
    std::vector<uint32_t> sizes;
    std::vector<int32_t> fieldOfDefinition;
  };
  const Layout& layoutFor(const MessageSpec* spec) const;

 private:
  std::vector<FieldDefinition> fieldDefinitions_;
  std::vector<DeveloperFieldDefinition> developerFieldDefinitions_;
  uint32_t definedDataSize_ = 0;
  mutable std::unique_ptr<Layout> layout_;
};

}  // namespace kestrun::fit
