#include "core/features/tags/tag_kind_form.h"

#include <QString>
#include <cstdio>

#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/kernel/errors.h"
#include "core/ui_rules/color_utils.h"

namespace kestrun {

TagKindFormTexts TagKindFormTexts::forLanguage(bool finnish, bool editing) {
  TagKindFormTexts t;
  t.finnish = finnish;
  if (finnish) {
    t.title = editing ? "Muokkaa tunnistetta" : "Lisää tunniste";
    t.nameLabel = "Tunnisteen nimi";
    t.nameHint = "Anna tunnisteelle yksilöllinen nimi";
    t.otherIntegrationNote = "Muiden integraatioiden tunnisteiden tyyppikoodia ei voi muokata";
    t.colorHeading = "Tunnisteen väri";
    t.cancel = "Peruuta";
    t.save = editing ? "Päivitä" : "Luo";
    t.emptyName = "Tunnisteen nimi ei voi olla tyhjä";
  } else {
    t.title = editing ? "Edit tag" : "Add tag";
    t.nameLabel = "Tag name";
    t.nameHint = "Enter a unique name for the tag";
    t.otherIntegrationNote = "Can't edit the tag type code for tags from other integrations";
    t.colorHeading = "Tag color";
    t.cancel = "Cancel";
    t.save = editing ? "Update" : "Create";
    t.emptyName = "Tag name cannot be empty";
  }
  return t;
}

std::string TagKindFormTexts::nameTaken(const std::string& name) const {
  return finnish ? "Tunniste nimellä \"" + name + "\" on jo olemassa" : "A tag with the name \"" + name + "\" already exists";
}

std::string TagKindFormTexts::saveFailed(const std::string& reason) const {
  const std::string verb = QString::fromStdString(save).toLower().toStdString();
  return finnish ? "Tunnisteen " + verb + " epäonnistui: " + reason : "Failed to " + verb + " tag: " + reason;
}

std::string tagColorText(uint32_t argb) {
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%08x", argb);
  return buf;
}

uint32_t tagKindStartColor(const std::optional<AbstractTag>& editing) {
  if (!editing) return kDefaultTagKindColor;
  return parseColor(editing->color).value_or(kDefaultTagKindColor);
}

std::optional<std::string> saveTagKind(const TagKindFormDeps& deps, const std::optional<AbstractTag>& editing,
                                       const std::string& nameText, uint32_t argb, const TagKindFormTexts& texts) {
  const std::string name = QString::fromStdString(nameText).trimmed().toStdString();
  if (name.empty()) return texts.emptyName;
  try {
    AbstractTag row;
    if (editing) {
      row = *editing;
      if (editing->integration == "kestrun") row.tagTypeCode = name;
    } else {
      if (deps.repository.findAbstractTagByName(name)) return texts.nameTaken(name);
      row.id = "custom_" + name;
      // A kind renamed since keeps its old id; saving over it would replace that kind.
      for (const auto& existing : deps.repository.getAbstractTags())
        if (existing.id == row.id) return texts.nameTaken(name);
      row.tagTypeCode = name;
      row.integration = "kestrun";
    }
    row.customName = name;
    row.color = tagColorText(argb);
    const TagResult r = editing ? deps.update.call({editing->id, row}) : deps.save.call({row});
    if (r.isFailure()) return texts.saveFailed(r.failure().message);
    return std::nullopt;
  } catch (...) {
    return texts.saveFailed(exceptionMessage(std::current_exception()));
  }
}

}  // namespace kestrun
