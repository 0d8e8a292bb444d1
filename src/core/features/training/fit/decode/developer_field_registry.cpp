#include "core/features/training/fit/decode/developer_field_registry.h"

#include <string>

#include "core/features/training/fit/fields/fit_field_spec.h"

namespace kestrun::fit {

namespace {
// Owns the texts a developer field's descriptor points to.
struct OwnedFieldSpec {
  std::string name;
  std::string units;
  FieldSpec spec;
};
}  // namespace

DeveloperField developerFieldFromDescription(const DataMessage& description) {
  const uint8_t index = static_cast<uint8_t>(description.fieldInt(0).value_or(0));
  const uint8_t id = static_cast<uint8_t>(description.fieldInt(1).value_or(0));
  const BaseType type = BaseTypeExtension::fromValue(static_cast<int>(description.fieldInt(2).value_or(0)));
  auto owned = std::make_shared<OwnedFieldSpec>();
  owned->name = description.fieldText(3).value_or("");
  owned->units = description.fieldText(8).value_or("");
  owned->spec = FieldSpec{id, type, owned->name, 1, 0, {}, {}, {}, {}};
  owned->spec.units = owned->units;
  if (auto scale = description.fieldReal(6)) owned->spec.scale = *scale;
  if (auto offset = description.fieldReal(7)) owned->spec.offset = *offset;
  std::shared_ptr<const FieldSpec> spec(owned, &owned->spec);
  return DeveloperField(std::move(spec), index, 0, true);
}

void registerDeveloperField(const DataMessage& description, DeveloperFieldTable& table) {
  DeveloperField field = developerFieldFromDescription(description);
  auto& byNumber = table[field.developerDataIndex()];
  byNumber.erase(field.id());
  byNumber.emplace(field.id(), std::move(field));
}

}  // namespace kestrun::fit
