#pragma once
// A data message: the fields of one data record, read through the profile of its global number.
//
// A message holds only the fields its definition carries (or, when built for writing, the fields
// that were set): a profile field the definition lacks takes no storage and reads as absent, just as
// a field of size 0 would. Fields stay in profile order.
//
// A decoded message is flat: the record's content bytes beside a pointer to the layout its definition
// shares with every record of that local type. Getters read values straight from those bytes; the Field
// objects are built only when asked for (fields(), getField(), any change), once per message.
#include <atomic>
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

struct DecodedLayout;

class DataMessage : public Message {
 public:
  // Decoding shape: every profile field the definition carries, sized from it. With no spec the
  // message is generic: one plain field per field definition.
  DataMessage(const MessageSpec* spec, std::shared_ptr<const DefinitionMessage> definition,
              std::vector<DeveloperField> developerFields);
  // Writing shape (profile messages the workout export builds): no fields yet, little-endian.
  explicit DataMessage(const MessageSpec& spec);
  // Decoded shape, built by the decoder in its arena: layout.contentSize content bytes follow the object.
  explicit DataMessage(const DecodedLayout& layout);
  // A copy owns its fields, whatever the shape of the original.
  DataMessage(const DataMessage& other);
  DataMessage& operator=(const DataMessage&) = delete;
  ~DataMessage() override;

  std::string_view fitName() const;  // "record"; "generic" for a number without a profile message
  const MessageSpec* spec() const;
  bool isGeneric() const { return spec() == nullptr; }

  std::span<const Field> fields() const;
  std::span<Field> fields();
  const std::vector<DeveloperField>& developerFields() const;
  std::vector<DeveloperField>& developerFields();
  const std::shared_ptr<const DefinitionMessage>& definitionMessage() const;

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

  // The layout and content bytes of a decoded message still read straight from its bytes, else null:
  // for readers that look their fields up once per layout (FlatFieldReader).
  const DecodedLayout* decodedLayout() const { return flatLayout(); }
  const uint8_t* decodedContent() const { return content(); }

  // Time rebuilt from a compressed-timestamp record header, in Unix milliseconds; none for normal
  // headers and for a compressed header before any full timestamp.
  std::optional<int64_t> headerTimestamp() const;
  void setHeaderTime(uint32_t fitSeconds) {
    headerTime_ = fitSeconds;
    flags_ |= kHasHeaderTime;
  }
  // Field 253 when present, else the rebuilt header time.
  std::optional<int64_t> timestampOrHeaderTime() const;

 protected:
  // The field `id` of the profile, created (size 0) in profile order when not held yet.
  Field& fieldForWriting(uint8_t id);
  // The integer value of field `id` read through the sub-field named `subFieldName`, only when that
  // sub-field is the valid one.
  std::optional<int64_t> fieldIntThroughSubField(uint8_t id, std::string_view subFieldName) const;

 private:
  struct State;
  static constexpr uint8_t kHasHeaderTime = 1, kGrowable = 2, kInlineContent = 4;
  static constexpr uintptr_t kOwnsState = 1;

  // The decoded layout while the message is flat, else null.
  const DecodedLayout* flatLayout() const {
    const uintptr_t c = context_.load(std::memory_order_acquire);
    return (c & kOwnsState) ? nullptr : reinterpret_cast<const DecodedLayout*>(c);
  }
  // The fields, built from the content bytes on first use (safe to race: one build wins).
  const State& state() const;
  State& mutableState() { return const_cast<State&>(state()); }
  // Fills the fields of `s` from a data record's content (decode phase).
  void readContent(State& s, std::span<const uint8_t> bytes) const;
  const uint8_t* content() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(DataMessage); }
  uint32_t contentSize() const;
  friend struct DecodedStore;

  // Packed into the tail of Message: a decoded record costs this object plus its content bytes.
  uint8_t flags_ = 0;
  uint32_t headerTime_ = 0;
  // A DecodedLayout* (flat), or a State* tagged with kOwnsState.
  mutable std::atomic<uintptr_t> context_{0};
};

// A message whose global number has no profile message.
class GenericMessage : public DataMessage {
 public:
  GenericMessage(std::shared_ptr<const DefinitionMessage> definition, std::vector<DeveloperField> developerFields)
      : DataMessage(nullptr, std::move(definition), std::move(developerFields)) {}
  explicit GenericMessage(const DecodedLayout& layout) : DataMessage(layout) {}
};

// Seconds since 1989-12-31T00:00:00Z <-> Unix milliseconds.
inline constexpr int64_t kFitEpochMs = 631065600000LL;

}  // namespace kestrun::fit
