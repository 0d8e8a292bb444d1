#include "core/data/database/column_types.h"

namespace kestrun {

schema::ColumnKind getColumnType(std::string_view column) {
  const auto* layout = schema::currentLayout("training_sessions");
  const auto* def = layout ? layout->column(column) : nullptr;
  if (!def || def->kind == schema::ColumnKind::blob) return schema::ColumnKind::text;
  return def->kind;
}

schema::ColumnKind getColumnType(const KestrunDatabase&, std::string_view column) { return getColumnType(column); }

}  // namespace kestrun
