#pragma once
// The value kind of a training_sessions column, answered from the current table definition.
#include <string_view>

#include "core/data/database/schema/schema_catalog.h"

namespace kestrun {

class KestrunDatabase;

// text, integer, real, dateTime or boolean; a column the table does not have (or of another storage type)
// answers text. Reads only the definition, never rows, and does not fail.
schema::ColumnKind getColumnType(const KestrunDatabase& db, std::string_view column);
schema::ColumnKind getColumnType(std::string_view column);

}  // namespace kestrun
