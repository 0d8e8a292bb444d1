#pragma once
// Static descriptors of the FIT profile: messages, fields and sub-fields. The profile tables are
// generated at build time from the data files under tools/fit_profile; a field descriptor stands for
// a per-field class and carries that class's name.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/features/training/fit/fields/fit_base_type.h"

namespace kestrun::fit {

class Field;

struct SubFieldReference {
  uint8_t fieldId;
  std::span<const int64_t> values;
};

// Another reading of a field, chosen by the value of a reference field of the same message.
struct SubField {
  std::string_view name;
  BaseType type;
  double scale = 1;
  double offset = 0;
  std::span<const SubFieldReference> references;

  // True when any reference field is present (size not 0) and its decoded value is one of the listed ones.
  bool isValid(std::span<const Field> fields) const;
};

struct FieldSpec {
  uint8_t id;
  BaseType type;
  std::string_view name;
  double scale = 1;
  double offset = 0;
  std::string_view units;
  std::string_view mainTypeName;
  std::span<const SubField> subFields;
  std::string_view className;  // e.g. "SessionTotalElapsedTimeField", "TimestampField"
};

struct MessageSpec {
  uint16_t globalId;
  std::string_view name;       // "session"
  std::string_view className;  // "SessionMessage"
  bool encodable;              // built without a definition by the workout export
  std::span<const FieldSpec> fields;

  const FieldSpec* find(uint8_t id) const {
    for (const FieldSpec& f : fields)
      if (f.id == id) return &f;
    return nullptr;
  }
  const FieldSpec* findByName(std::string_view fieldName) const {
    for (const FieldSpec& f : fields)
      if (f.name == fieldName) return &f;
    return nullptr;
  }
  size_t indexOf(const FieldSpec* f) const { return static_cast<size_t>(f - fields.data()); }
};

}  // namespace kestrun::fit
