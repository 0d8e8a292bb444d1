#pragma once
// A data message: the fields of one data record, read through the profile of its global number.
//
// A message holds only the fields its definition carries (or, when built for writing, the fields
// that were set): a profile field the definition lacks takes no storage and reads as absent, just as
// a field of size 0 would. Fields stay in profile order.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/training/fit/fields/fit_field.h"
#include "core/features/training/fit/fit_definition_message.h"
#include "core/features/training/fit/fit_message.h"

namespace kestrun::fit {

class DataMessage : public Message {
 public:
  // Decoding shape: every profile field the definition carries, sized from it. With no spec the
  // message is generic: one plain field per field definition.
  DataMessage(const MessageSpec* spec, std::shared_ptr<const DefinitionMessage> definition,
              std::vector<DeveloperField> developerFields);
  // Writing shape (profile messages the workout export builds): no fields yet, little-endian.
  explicit DataMessage(const MessageSpec& spec);
  ~DataMessage() override;

  std::string_view fitName() const;  // "record"; "generic" for a number without a profile message
  const MessageSpec* spec() const { return spec_; }
  bool isGeneric() const { return spec_ == nullptr; }

  std::span<const Field> fields() const { return fields_; }
  std::span<Field> fields() { return fields_; }
  const std::vector<DeveloperField>& developerFields() const { return developerFields_; }
  std::vector<DeveloperField>& developerFields() { return developerFields_; }
  const std::shared_ptr<const DefinitionMessage>& definitionMessage() const { return definition_; }

  // Sum of the sizes of all fields and developer fields.
  uint32_t size() const override;

  const Field* getField(uint8_t id) const;
  Field* getField(uint8_t id);
  const DeveloperField* getDeveloperField(uint8_t developerDataIndex, uint8_t id) const;
  DeveloperField* getDeveloperField(uint8_t developerDataIndex, uint8_t id);

  // Decode phase: fills the fields from a data record's content.
  void readFromBytes(std::span<const uint8_t> bytes);
  // Encode phase.
  void toBytes(std::vector<uint8_t>& out) const;
  void setDefinitionMessage(std::shared_ptr<const DefinitionMessage> definition);

  // Accessor rules: none when the field is missing or empty, else getValue through the valid sub-field.
  std::optional<FitValue> fieldValue(uint8_t id) const;
  std::optional<int64_t> fieldInt(uint8_t id) const;
  std::optional<double> fieldReal(uint8_t id) const;
  std::optional<std::string> fieldText(uint8_t id) const;
  // Every value of the field (invalid ones kept), or none when the field is missing or empty.
  std::optional<std::vector<std::optional<FitValue>>> fieldValues(uint8_t id) const;
  std::optional<std::vector<int64_t>> fieldInts(uint8_t id) const;
  std::optional<std::vector<double>> fieldReals(uint8_t id) const;
  std::optional<std::vector<std::string>> fieldTexts(uint8_t id) const;
  // The value of the profile field with this name ("timestamp", "id", "value"), by the accessor rule.
  std::optional<FitValue> valueByName(std::string_view name) const;

  // Setter rule: the value goes through the sub-field valid at the time of the call.
  void setFieldValue(uint8_t id, const FitValue& value);
  void clearField(uint8_t id);

  // Time rebuilt from a compressed-timestamp record header, in Unix milliseconds; none for normal
  // headers and for a compressed header before any full timestamp.
  std::optional<int64_t> headerTimestamp() const;
  void setHeaderTime(uint32_t fitSeconds) { headerTime_ = fitSeconds; }
  // Field 253 when present, else the rebuilt header time.
  std::optional<int64_t> timestampOrHeaderTime() const;

 protected:
  // The field `id` of the profile, created (size 0) in profile order when not held yet.
  Field& fieldForWriting(uint8_t id);

 private:
  const MessageSpec* spec_;
  std::shared_ptr<const DefinitionMessage> definition_;
  std::vector<Field> fields_;
  std::vector<DeveloperField> developerFields_;
  std::optional<uint32_t> headerTime_;
  bool growable_ = false;
};

// A message whose global number has no profile message.
class GenericMessage : public DataMessage {
 public:
  GenericMessage(std::shared_ptr<const DefinitionMessage> definition, std::vector<DeveloperField> developerFields)
      : DataMessage(nullptr, std::move(definition), std::move(developerFields)) {}
};

// Seconds since 1989-12-31T00:00:00Z <-> Unix milliseconds.
inline constexpr int64_t kFitEpochMs = 631065600000LL;

}  // namespace kestrun::fit
