#include "core/features/planning/templates/template_tag_helpers.h"

#include <array>

#include "core/common/text.h"
#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/table_ref.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {

std::vector<TemplateTagWithAbstractTag> getTemplateTagsWithColors(KestrunDatabase& database, const std::string& templateId) {
  return getTemplateTagsWithAbstractTag(database, templateId);
}

std::string createAndAddTemplateTag(KestrunDatabase& database, const std::string& templateId, const std::string& tagName,
                                    const std::string& colorHex) {
  sql::Database& db = database;
  return db.transaction([&] {
    // Compared here rather than with SQL's lower(), which folds ASCII letters only.
    const std::string wanted = unicodeLower(tagName);
    std::vector<AbstractTag> matches;
    for (const auto& row : TableRef<AbstractTagsTable>(db).select())
      if (unicodeLower(row.tagTypeCode) == wanted || (row.customName && unicodeLower(*row.customName) == wanted))
        matches.push_back(row);
    if (matches.size() > 1) throw StateError("Too many elements");
    std::string id;
    if (matches.empty()) {
      std::string key = wanted;
      for (char& c : key)
        if (c == ' ') c = '_';
      AbstractTag entry;
      entry.id = "template_" + std::to_string(clock().now().millisecondsSinceEpoch()) + "_" + key;
      entry.tagTypeCode = tagName;
      entry.customName = tagName;
      entry.integration = "kestrun_template";
      entry.color = colorHex;
      TableRef<AbstractTagsTable>(db).upsert(entry.toCompanion());
      id = entry.id;
    } else {
      id = matches.front().id;
    }
    addTemplateTag(database, templateId, id);
    return id;
  });
}

std::string getDefaultTagColor() {
  static constexpr std::array<const char*, 8> kColors = {"0xFF3B82F6", "0xFF10B981", "0xFFF59E0B", "0xFFEF4444",
                                                         "0xFF8B5CF6", "0xFF06B6D4", "0xFFF97316", "0xFF84CC16"};
  const int64_t millis = clock().now().millisecondsSinceEpoch();
  return kColors[static_cast<size_t>(((millis % 8) + 8) % 8)];
}

}  // namespace kestrun
