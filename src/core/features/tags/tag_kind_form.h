#pragma once
// The create/edit form of a tag kind without its widgets: texts, the colour text and the save.
#include <cstdint>
#include <optional>
#include <string>

#include "core/data/database/generated/planning_tables.h"

namespace kestrun {

class AbstractTagRepository;
class SaveAbstractTagUseCase;
class UpdateAbstractTagUseCase;

struct TagKindFormTexts {
  std::string title, nameLabel, nameHint, otherIntegrationNote, colorHeading, cancel, save, emptyName;
  bool finnish = false;
  std::string nameTaken(const std::string& name) const;
  std::string saveFailed(const std::string& reason) const;
  static TagKindFormTexts forLanguage(bool finnish, bool editing);
};

constexpr uint32_t kDefaultTagKindColor = 0xFF2196F3;

// "#" and the eight lower-case hexadecimal digits of the ARGB value.
std::string tagColorText(uint32_t argb);
// The colour a form starts from: the kind's colour when it parses, blue otherwise.
uint32_t tagKindStartColor(const std::optional<AbstractTag>& editing);

struct TagKindFormDeps {
  AbstractTagRepository& repository;
  const SaveAbstractTagUseCase& save;
  const UpdateAbstractTagUseCase& update;
};

// Saves the form; absent on success, else the text shown under the name field. Never throws. A new kind
// whose derived id "custom_<name>" is already taken counts as a taken name, so no other kind is overwritten.
std::optional<std::string> saveTagKind(const TagKindFormDeps& deps, const std::optional<AbstractTag>& editing,
                                       const std::string& nameText, uint32_t argb, const TagKindFormTexts& texts);

}  // namespace kestrun
