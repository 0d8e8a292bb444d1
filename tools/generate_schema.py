#!/usr/bin/env python3
"""Turns the relational store's table definitions (*.schema) into C++.

Input format (one statement per line, '#' starts a comment):

    order <table> <table> ...                 creation order of the tables (all versions)
    order <from>-<to> <table> ...             a different order for a range of versions
    index <from>-<to> <CREATE INDEX ...>      an index statement of those versions, verbatim
    table <name>
      record <RowRecordName>                  row record of the current version
      companion <CompanionName>               partial-row record of the current version
      accessor <accessorName>                 KestrunDatabase accessor
      layout <from>-<to> | layout <version>   one layout of the table, for those versions
        key <table constraint text>           verbatim, in order
        col <name> [@field] <kind> NULL|NOT NULL [constraint text]
    layout <from>-<to> from <version>         a layout written as the changes to the table's layout at
                                              <version> (older layouts are kept this way):
        add [first | after <name>] <column>   a column (same form as after "col"), appended by default
        drop <name> ...                       columns removed
        set <column>                          a column's definition replaced in place
        move <name> after <name>              a column moved
        key <table constraint text>           when present, these replace the constraints of <version>

kind is text, integer, real, bool, datetime or blob. The constraint text is everything after the
nullability word, kept verbatim. The field name defaults to the column name in camel case.

Outputs (into --out): generated/schema_data.h/.cpp with every layout, and for every group file
<group>.schema that holds current tables, generated/<group>_tables.h/.cpp with the row records,
Companion records and table descriptors of the current version.
"""
import argparse
import copy
import os
import re
import sys

CURRENT = 44
KINDS = {
    "text": ("ColumnKind::text", "std::string"),
    "integer": ("ColumnKind::integer", "int64_t"),
    "real": ("ColumnKind::real", "double"),
    "bool": ("ColumnKind::boolean", "bool"),
    "datetime": ("ColumnKind::dateTime", "DateTime"),
    "blob": ("ColumnKind::blob", "sql::Blob"),
}
READERS = {
    "text": "Text", "integer": "Int", "real": "Real", "bool": "Bool", "datetime": "DateTime", "blob": "Blob",
}


class Column:
    def __init__(self, name, field, kind, not_null, constraint, json_key=None):
        self.name, self.field, self.kind, self.not_null, self.constraint = name, field, kind, not_null, constraint
        self.default = default_expr(constraint)
        self.json_key = json_key or field
        self.enum = kind[5:] if kind.startswith("enum:") else None
        self.single_key = False  # set for a lone INTEGER primary key, which SQLite assigns

    @property
    def base(self):
        return "integer" if self.enum else self.kind

    @property
    def autoincrement(self):
        return "AUTOINCREMENT" in self.constraint

    @property
    def required(self):
        return self.not_null and not self.default and not self.autoincrement and not self.single_key


class Layout:
    def __init__(self, table, lo, hi, base=None):
        self.table, self.lo, self.hi = table, lo, hi
        self.columns, self.keys = [], []
        self.base, self.ops, self.resolved = base, [], base is None


class Table:
    def __init__(self, name, group):
        self.name, self.group = name, group
        self.enums = []
        self.record = self.companion = self.accessor = None
        self.layouts = []

    def layout_at(self, version):
        for l in self.layouts:
            if l.lo <= version <= l.hi:
                return l
        return None


def camel(name):
    parts = name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def default_expr(constraint):
    m = re.search(r"\bDEFAULT\s+", constraint)
    if not m:
        return ""
    rest = constraint[m.end():]
    if rest.startswith("("):
        depth = 0
        for i, ch in enumerate(rest):
            depth += ch == "("
            depth -= ch == ")"
            if depth == 0:
                return rest[: i + 1]
        raise ValueError("unbalanced DEFAULT in " + constraint)
    if rest.startswith("'"):
        end = rest.index("'", 1)
        return rest[: end + 1]
    return rest.split(" ")[0]


def parse_range(text):
    if "-" in text:
        lo, hi = text.split("-")
        return int(lo), int(hi)
    return int(text), int(text)


COLUMN_RE = re.compile(r"(\w+)\s+(?:@(\w+)\s+)?(?:json:(\S+)\s+)?([\w:]+)\s+(NOT NULL|NULL)\b\s*(.*)$")


def parse_column(rest, enums, where):
    m = COLUMN_RE.match(rest)
    if not m:
        sys.exit(f"{where}: bad column: {rest}")
    name, field, json_key, kind, nullness, constraint = m.groups()
    if kind not in KINDS and not (kind.startswith("enum:") and kind[5:] in enums):
        sys.exit(f"{where}: unknown kind {kind}")
    return Column(name, field or camel(name), kind, nullness == "NOT NULL", constraint.rstrip(), json_key)


def parse(paths):
    tables, orders, indexes = [], [], []
    enums = {}
    for path in paths:
        group = os.path.splitext(os.path.basename(path))[0]
        table = layout = None
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.rstrip("\n")
                stripped = line.strip()
                if not stripped or stripped.startswith("#"):
                    continue
                word, _, rest = stripped.partition(" ")
                where = f"{path}:{number}"
                if word == "order":
                    first = rest.split()[0]
                    if re.fullmatch(r"\d+(-\d+)?", first):
                        orders.append((parse_range(first), rest.split()[1:]))
                    else:
                        orders.append(((0, 10**6), rest.split()))
                elif word == "index":
                    rng, _, statement = rest.partition(" ")
                    indexes.append((parse_range(rng), statement.strip()))
                elif word == "enum":
                    parts = rest.split()
                    enums[parts[0]] = (group, parts[1:])
                elif word == "table":
                    table = Table(rest.strip(), group)
                    tables.append(table)
                    layout = None
                elif word in ("record", "companion", "accessor"):
                    setattr(table, word, rest.strip())
                elif word == "layout":
                    parts = rest.split()
                    lo, hi = parse_range(parts[0])
                    base = None
                    if len(parts) == 3 and parts[1] == "from":
                        base = int(parts[2])
                    elif len(parts) != 1:
                        sys.exit(f"{where}: bad layout line: {stripped}")
                    layout = Layout(table, lo, hi, base)
                    table.layouts.append(layout)
                elif word == "key":
                    layout.keys.append(rest.strip())
                elif word == "col":
                    if layout.base is not None:
                        sys.exit(f"{where}: a layout written as changes takes add/drop/set/move, not col")
                    layout.columns.append(parse_column(rest, enums, where))
                elif word in ("add", "drop", "set", "move"):
                    if layout is None or layout.base is None:
                        sys.exit(f"{where}: {word} belongs to a layout written as changes (layout ... from N)")
                    if word == "add":
                        anchor = None
                        if rest.startswith("first "):
                            anchor, rest = "", rest[len("first "):]
                        elif rest.startswith("after "):
                            anchor, _, rest = rest[len("after "):].partition(" ")
                        layout.ops.append(("add", anchor, parse_column(rest, enums, where), where))
                    elif word == "drop":
                        layout.ops.append(("drop", rest.split(), None, where))
                    elif word == "set":
                        layout.ops.append(("set", None, parse_column(rest, enums, where), where))
                    else:
                        m = re.fullmatch(r"(\w+) after (\w+)", rest.strip())
                        if not m:
                            sys.exit(f"{where}: bad move line: {stripped}")
                        layout.ops.append(("move", m.group(2), m.group(1), where))
                else:
                    sys.exit(f"{where}: unknown statement {word}")
    for t in tables:
        for l in t.layouts:
            resolve(t, l, [])
    check(tables)
    for t in tables:
        for l in t.layouts:
            key = primary_key(l)
            for c in l.columns:
                c.single_key = key == [c.name] and c.base == "integer"
        t.enums = sorted({c.enum for l in t.layouts for c in l.columns if c.enum})
    return tables, orders, indexes, enums


def resolve(table, layout, chain):
    """Turns a layout written as changes into its full column list."""
    if layout.resolved:
        return
    if layout in chain:
        sys.exit(f"table {table.name}: layouts derive from each other in a circle")
    base = table.layout_at(layout.base)
    if base is None or base is layout:
        sys.exit(f"table {table.name}: layout {layout.lo}-{layout.hi} derives from version {layout.base}, "
                 "which has no other layout")
    resolve(table, base, chain + [layout])
    columns = [copy.copy(c) for c in base.columns]
    if not layout.keys:
        layout.keys = list(base.keys)

    def position(name, where):
        for i, c in enumerate(columns):
            if c.name == name:
                return i
        sys.exit(f"{where}: table {table.name} has no column {name} at version {layout.base}")

    for op, anchor, value, where in layout.ops:
        if op == "add":
            if any(c.name == value.name for c in columns):
                sys.exit(f"{where}: column {value.name} is already there")
            at = len(columns) if anchor is None else 0 if anchor == "" else position(anchor, where) + 1
            columns.insert(at, value)
        elif op == "drop":
            for name in anchor:
                columns.pop(position(name, where))
        elif op == "set":
            columns[position(value.name, where)] = value
        else:
            moved = columns.pop(position(value, where))
            columns.insert(position(anchor, where) + 1, moved)
    layout.columns, layout.resolved = columns, True


def check(tables):
    names = set()
    for t in tables:
        if t.name in names:
            sys.exit(f"table {t.name} defined twice")
        names.add(t.name)
        spans = sorted((l.lo, l.hi) for l in t.layouts)
        for (a_lo, a_hi), (b_lo, b_hi) in zip(spans, spans[1:]):
            if b_lo <= a_hi:
                sys.exit(f"table {t.name}: layouts {a_lo}-{a_hi} and {b_lo}-{b_hi} overlap")
        for l in t.layouts:
            seen = set()
            for c in l.columns:
                if c.name in seen:
                    sys.exit(f"table {t.name} layout {l.lo}-{l.hi}: column {c.name} twice")
                seen.add(c.name)
        cur = t.layout_at(CURRENT)
        if cur and not (t.record and t.companion and t.accessor):
            sys.exit(f"table {t.name}: a current table needs record, companion and accessor")


def cstr(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def primary_key(layout):
    for k in layout.keys:
        m = re.match(r"PRIMARY KEY\s*\((.*)\)", k)
        if m:
            return [p.strip() for p in m.group(1).split(",")]
    return [c.name for c in layout.columns if "PRIMARY KEY" in c.constraint]


def emit_schema_data(out, tables, orders, indexes):
    h = [
        "#pragma once",
        "// Generated by tools/generate_schema.py from src/core/data/database/schema/*.schema. Do not edit.",
        "#include <span>",
        "#include <string_view>",
        '#include "core/data/database/schema/schema_catalog.h"',
        "namespace kestrun::schema::generated {",
        "struct IndexDef { std::string_view statement; int fromVersion; int toVersion; };",
        "std::span<const TableLayout> layouts();",
        "std::span<const std::string_view> tableOrder(int version);",
        "std::span<const IndexDef> indexes();",
        "}  // namespace kestrun::schema::generated",
    ]
    write(os.path.join(out, "schema_data.h"), h)
    c = [
        "// Generated by tools/generate_schema.py. Do not edit.",
        '#include "core/data/database/generated/schema_data.h"',
        "#include <array>",
        "namespace kestrun::schema::generated {",
        "namespace {",
    ]
    layout_entries = []
    n = 0
    for t in ordered_tables(tables, orders):
        for l in sorted(t.layouts, key=lambda l: l.lo):
            cols = ",\n    ".join(
                f"ColumnDef{{{cstr(col.name)}, {cstr(col.field)}, {KINDS[col.base][0]}, "
                f"{'true' if col.not_null else 'false'}, {cstr(col.constraint)}, {cstr(col.default)}}}"
                for col in l.columns)
            c.append(f"constexpr std::array<ColumnDef, {len(l.columns)}> kColumns{n} = {{{{\n    {cols}}}}};")
            if l.keys:
                c.append(f"constexpr std::array<std::string_view, {len(l.keys)}> kKeys{n} = {{{{"
                         + ", ".join(cstr(k) for k in l.keys) + "}};")
                keys = f"std::span<const std::string_view>(kKeys{n})"
            else:
                keys = "std::span<const std::string_view>()"
            layout_entries.append(f"TableLayout{{{cstr(t.name)}, {l.lo}, {l.hi}, kColumns{n}, {keys}}}")
            n += 1
    c.append(f"const std::array<TableLayout, {len(layout_entries)}> kLayouts = {{{{\n    "
             + ",\n    ".join(layout_entries) + "}};")
    for i, ((lo, hi), names) in enumerate(orders):
        c.append(f"constexpr std::array<std::string_view, {len(names)}> kOrder{i} = {{{{"
                 + ", ".join(cstr(x) for x in names) + "}};")
    c.append(f"constexpr std::array<IndexDef, {len(indexes)}> kIndexes = {{{{\n    "
             + ",\n    ".join(f"IndexDef{{{cstr(s)}, {lo}, {hi}}}" for (lo, hi), s in indexes) + "}};")
    c.append("}  // namespace")
    c.append("std::span<const TableLayout> layouts() { return kLayouts; }")
    c.append("std::span<const std::string_view> tableOrder(int version) {")
    # The most specific range wins, so a general order can be overridden for some versions.
    for i, ((lo, hi), names) in sorted(enumerate(orders), key=lambda e: e[1][0][1] - e[1][0][0]):
        c.append(f"  if (version >= {lo} && version <= {hi}) return kOrder{i};")
    c.append("  return {};")
    c.append("}")
    c.append("std::span<const IndexDef> indexes() { return kIndexes; }")
    c.append("}  // namespace kestrun::schema::generated")
    write(os.path.join(out, "schema_data.cpp"), c)


def ordered_tables(tables, orders):
    general = next((names for (lo, hi), names in orders if lo == 0), [])
    rank = {name: i for i, name in enumerate(general)}
    missing = [t.name for t in tables if t.name not in rank]
    if missing:
        sys.exit("tables missing from the order: " + ", ".join(missing))
    return sorted(tables, key=lambda t: rank[t.name])


def table_type(t):
    return t.accessor[:1].upper() + t.accessor[1:] + "Table"


def index_name(statement):
    return re.match(r"CREATE INDEX (?:IF NOT EXISTS )?(\w+)", statement).group(1)


def emit_accessors(out, tables, orders, indexes):
    current = [t for t in ordered_tables(tables, orders) if t.layout_at(CURRENT)]
    f = ["#pragma once", "// Generated by tools/generate_schema.py. Do not edit.", "namespace kestrun {"]
    f += [f"struct {table_type(t)};" for t in current]
    f.append("}  // namespace kestrun")
    write(os.path.join(out, "table_forward.h"), f)
    a = ["// Generated by tools/generate_schema.py. Included inside KestrunDatabase. Do not edit."]
    for t in current:
        a.append(f"TableRef<{table_type(t)}> {t.accessor}() {{ return TableRef<{table_type(t)}>(*this); }}")
    for (lo, hi), statement in indexes:
        if lo <= CURRENT <= hi:
            name = index_name(statement)
            a.append(f"static constexpr IndexEntity {camel(name)}() {{ return {{{cstr(name)}, {cstr(statement)}}}; }}")
    write(os.path.join(out, "database_accessors.inc"), a)


def member_type(col):
    base = col.enum or KINDS[col.kind][1]
    return base if col.not_null else f"std::optional<{base}>"


def has_rowid(layout):
    key = primary_key(layout)
    return not (len(key) == 1 and layout.columns and any(c.name == key[0] and c.base == "integer" for c in layout.columns))


def emit_group(out, group, tables, enums):
    current = [(t, t.layout_at(CURRENT)) for t in tables if t.layout_at(CURRENT)]
    if not current:
        return
    h = [
        "#pragma once",
        f"// Generated by tools/generate_schema.py from schema/{group}.schema. Do not edit.",
        "// Row records (one member per column), Companion records (one optional value per column) and",
        "// table descriptors of the current schema version.",
        "#include <array>",
        "#include <cstdint>",
        "#include <functional>",
        "#include <optional>",
        "#include <string>",
        "#include <string_view>",
        '#include "core/data/database/schema/schema_catalog.h"',
        '#include "core/data/database/sqlite/field.h"',
        '#include "core/data/database/sqlite/result_row.h"',
        '#include "core/kernel/date_time.h"',
        '#include "core/kernel/json.h"',
        "namespace kestrun {",
    ]
    for name, (egroup, values) in enums.items():
        if egroup != group:
            continue
        h.append(f"\n// Stored by position in its declared order.")
        h.append(f"enum class {name} {{ " + ", ".join(values) + " };")
        h.append(f"inline constexpr std::array<std::string_view, {len(values)}> k{name}Names = {{"
                 + ", ".join(cstr(v) for v in values) + "};")
        h.append(f"inline std::string_view enumTypeName({name}) {{ return {cstr(name)}; }}")
        h.append(f"inline std::string_view toName({name} v) {{ return k{name}Names.at(static_cast<size_t>(v)); }}")
        h.append(f"// The value at a stored position; a position outside the declaration throws RangeError.")
        h.append(f"{name} {name[0].lower() + name[1:]}FromPosition(int64_t position);")
        h.append(f"// The value named `name`, or nullopt.")
        h.append(f"std::optional<{name}> {name[0].lower() + name[1:]}FromName(std::string_view name);")
    for t, l in current:
        h.append(f"struct {t.companion};")
    for t, l in current:
        h.append(f"\n// Row of `{t.name}`.")
        h.append(f"struct {t.record} {{")
        for col in l.columns:
            init = "{}" if col.not_null and (col.kind in ("integer", "real", "bool") or col.enum) else ""
            h.append(f"  {member_type(col)} {col.field}{init};")
        h.append("")
        h.append(f"  // Reads every column by name (\"prefix.column\" with a prefix); NULL in a NOT NULL column")
        h.append("  // throws sql::NullCheckError.")
        h.append(f"  static {t.record} fromRow(const sql::Row& row, std::string_view prefix = {{}});")
        h.append("  // Column map for inserts: every member that is not null, in column order.")
        h.append("  sql::ColumnValues toColumns() const;")
        h.append(f"  {t.companion} toCompanion() const;")
        h.append("  Json toJson() const;  // field names in column order; date-times as milliseconds")
        h.append("  std::string toString() const;")
        h.append("  size_t hash() const;")
        h.append(f"  bool operator==(const {t.record}&) const = default;")
        h.append("};")
        h.append(f"\n// Partial row of `{t.name}`: an absent value leaves its column out of the statement.")
        h.append(f"struct {t.companion} {{")
        for col in l.columns:
            h.append(f"  sql::Field<{member_type(col)}> {col.field};")
        if has_rowid(l):
            h.append("  sql::Field<int64_t> rowid;  // SQLite's row id; absent unless set")
        h.append("")
        h.append("  sql::ColumnValues toColumns() const;  // present values, in column order")
        h.append("  // Throws sql::MissingFieldError naming the first required field that is absent.")
        h.append("  void checkInsert() const;")
        h.append("  std::string toString() const;")
        h.append(f"  bool operator==(const {t.companion}&) const = default;")
        h.append("};")
        pk = primary_key(l)
        h.append(f"\nstruct {table_type(t)} {{")
        h.append(f"  using Record = {t.record};")
        h.append(f"  using Companion = {t.companion};")
        h.append(f"  static constexpr std::string_view name = {cstr(t.name)};")
        h.append(f"  static constexpr std::string_view accessor = {cstr(t.accessor)};")
        h.append(f"  static constexpr std::array<std::string_view, {len(pk)}> primaryKey = {{"
                 + ", ".join(cstr(k) for k in pk) + "};")
        h.append(f"  static constexpr std::array<std::string_view, {len(l.columns)}> columns = {{"
                 + ", ".join(cstr(c.name) for c in l.columns) + "};")
        h.append("  static const schema::TableLayout& layout() { return *schema::currentLayout(name); }")
        h.append("};")
    h.append("\n}  // namespace kestrun")
    for t, l in current:
        h.append(f"template <> struct std::hash<kestrun::{t.record}> {{")
        h.append(f"  size_t operator()(const kestrun::{t.record}& r) const noexcept {{ return r.hash(); }}")
        h.append("};")
    write(os.path.join(out, f"{group}_tables.h"), h)

    c = [
        f"// Generated by tools/generate_schema.py from schema/{group}.schema. Do not edit.",
        f'#include "core/data/database/generated/{group}_tables.h"',
        "#include <nlohmann/json.hpp>",
        '#include "core/data/database/sqlite/record_support.h"',
        '#include "core/kernel/errors.h"',
        "namespace kestrun {",
        "using namespace kestrun::sql::records;",
    ]
    for name, (egroup, values) in enums.items():
        if egroup != group:
            continue
        fn = name[0].lower() + name[1:]
        c.append(f"{name} {fn}FromPosition(int64_t position) {{")
        c.append(f"  if (position < 0 || position >= {len(values)})")
        c.append(f"    throw RangeError(\"{name}: no value at position \" + std::to_string(position));")
        c.append(f"  return static_cast<{name}>(position);")
        c.append("}")
        c.append(f"std::optional<{name}> {fn}FromName(std::string_view name) {{")
        c.append(f"  for (size_t i = 0; i < k{name}Names.size(); ++i)")
        c.append(f"    if (k{name}Names[i] == name) return static_cast<{name}>(i);")
        c.append("  return std::nullopt;")
        c.append("}")
    for t, l in current:
        r, comp = t.record, t.companion
        c.append(f"{r} {r}::fromRow(const sql::Row& row, std::string_view prefix) {{")
        c.append(f"  {r} r;")
        for col in l.columns:
            fn = ("require" if col.not_null else "read") + READERS[col.base]
            read = f"row.{fn}(sql::prefixed(prefix, {cstr(col.name)}))"
            if col.enum:
                conv = col.enum[0].lower() + col.enum[1:] + "FromPosition"
                if col.not_null:
                    read = f"{conv}({read})"
                else:
                    read = f"mapOptional({read}, {conv})"
            c.append(f"  r.{col.field} = {read};")
        c.append("  return r;")
        c.append("}")
        c.append(f"sql::ColumnValues {r}::toColumns() const {{")
        c.append("  sql::ColumnValues out;")
        for col in l.columns:
            if col.not_null:
                c.append(f"  out.emplace_back({cstr(col.name)}, bindValue({col.field}));")
            else:
                c.append(f"  if ({col.field}) out.emplace_back({cstr(col.name)}, bindValue({col.field}));")
        c.append("  return out;")
        c.append("}")
        c.append(f"{comp} {r}::toCompanion() const {{")
        c.append(f"  {comp} c;")
        for col in l.columns:
            c.append(f"  c.{col.field} = {col.field};")
        c.append("  return c;")
        c.append("}")
        c.append(f"Json {r}::toJson() const {{")
        c.append("  Json j = Json::object();")
        for col in l.columns:
            c.append(f"  j[{cstr(col.json_key)}] = jsonValue({col.field});")
        c.append("  return j;")
        c.append("}")
        c.append(f"std::string {r}::toString() const {{")
        c.append(f"  TextForm t({cstr(r)});")
        for col in l.columns:
            c.append(f"  t.add({cstr(col.field)}, {col.field});")
        c.append("  return t.finish();")
        c.append("}")
        c.append(f"size_t {r}::hash() const {{")
        c.append("  size_t h = 0;")
        for col in l.columns:
            c.append(f"  hashInto(h, {col.field});")
        c.append("  return h;")
        c.append("}")
        c.append(f"sql::ColumnValues {comp}::toColumns() const {{")
        c.append("  sql::ColumnValues out;")
        for col in l.columns:
            c.append(f"  if ({col.field}.present()) out.emplace_back({cstr(col.name)}, bindValue({col.field}.get()));")
        if has_rowid(l):
            c.append('  if (rowid.present()) out.emplace_back("rowid", bindValue(rowid.get()));')
        c.append("  return out;")
        c.append("}")
        c.append(f"void {comp}::checkInsert() const {{")
        c.append("  std::vector<std::string> missing;")
        for col in l.columns:
            if col.required:
                c.append(f"  if (!{col.field}.present()) missing.emplace_back({cstr(col.field)});")
        c.append("  if (!missing.empty()) throw sql::MissingFieldError(missing, toString());")
        c.append("}")
        c.append(f"std::string {comp}::toString() const {{")
        c.append(f"  TextForm t({cstr(comp)});")
        for col in l.columns:
            c.append(f"  t.addField({cstr(col.field)}, {col.field});")
        if has_rowid(l):
            c.append('  t.addField("rowid", rowid);')
        c.append("  return t.finish();")
        c.append("}")
    c.append("}  // namespace kestrun")
    write(os.path.join(out, f"{group}_tables.cpp"), c)


def write(path, lines):
    text = "\n".join(lines) + "\n"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("schemas", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    tables, orders, indexes, enums = parse(args.schemas)
    emit_schema_data(args.out, tables, orders, indexes)
    emit_accessors(args.out, tables, orders, indexes)
    groups = {}
    for t in tables:
        groups.setdefault(t.group, []).append(t)
    for group, members in groups.items():
        emit_group(args.out, group, members, enums)


if __name__ == "__main__":
    main()
