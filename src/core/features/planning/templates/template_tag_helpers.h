#pragma once
// Tags of one workout template: read with their catalogue entries, added by name, and the colour offered for
// a new tag.
#include <string>
#include <vector>

#include "core/features/tags/sql_tag_repository.h"

namespace kestrun {

class KestrunDatabase;

// The template's links with their catalogue entries, in the order the database returns them.
std::vector<TemplateTagWithAbstractTag> getTemplateTagsWithColors(KestrunDatabase& database, const std::string& templateId);

// Links the catalogue entry whose type code or custom name matches `tagName` ignoring case, creating it
// ("template_<millis>_<name in lower case, blanks as underscores>", integration "kestrun_template", the given
// colour) when none does; one transaction. Answers the entry's id. Throws StateError, creating nothing, when
// several entries match.
std::string createAndAddTemplateTag(KestrunDatabase& database, const std::string& templateId, const std::string& tagName,
                                    const std::string& colorHex);

// One of eight colours ("0xFF3B82F6", ...) picked by the current time in milliseconds.
std::string getDefaultTagColor();

}  // namespace kestrun
