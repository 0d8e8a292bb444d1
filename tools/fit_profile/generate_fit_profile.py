#!/usr/bin/env python3
"""Turns the FIT profile data files into C++: descriptor tables, one class per message, the message
factory and the profile enumerations.

usage: generate_fit_profile.py DATA_DIR OUT_DIR SPEC_UNITS
Writes OUT_DIR/core/features/training/fit/profile/... Files are rewritten only when their text changes,
so an untouched profile does not rebuild anything.
"""
import csv
import os
import sys
from collections import OrderedDict

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
    "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual",
    "void", "volatile", "while", "xor", "concept", "requires",
}
# Members of DataMessage/Message that a generated accessor must not hide.
BASE_MEMBERS = {
    "globalId", "endian", "size", "fitName", "spec", "isGeneric", "fields", "developerFields",
    "definitionMessage", "getField", "getDeveloperField", "readFromBytes", "toBytes", "setDefinitionMessage",
    "fieldValue", "fieldInt", "fieldReal", "fieldText", "fieldValues", "fieldInts", "fieldReals", "fieldTexts",
    "valueByName", "setFieldValue", "clearField", "headerTimestamp", "setHeaderTime", "timestampOrHeaderTime",
    "fieldForWriting", "setEndian", "fieldIntThroughSubField",
}
BASE_TYPES = {"ENUM", "SINT8", "UINT8", "SINT16", "UINT16", "SINT32", "UINT32", "STRING", "FLOAT32", "FLOAT64",
              "UINT8Z", "UINT16Z", "UINT32Z", "BYTE", "SINT64", "UINT64", "UINT64Z"}
TYPE_NAMES = {"", "uint8", "uint16", "uint32", "sint8", "sint16", "sint32", "float32", "byte",
              "date_time", "local_date_time", "swim_stroke", "weight"}


def fail(message):
    sys.exit("fit profile: " + message)


def accessor_name(name):
    """Getter/setter name; one that would hide a DataMessage member takes "Value" (user_profile global_id)."""
    acc = camel(name, upper=False)
    return acc + "Value" if acc in BASE_MEMBERS else acc


def camel(name, upper=True):
    pieces = ["Workout" if p == "wkt" else (p[:1].upper() + p[1:]) for p in name.split("_") if p]
    text = "".join(pieces)
    return text if upper else text[:1].lower() + text[1:]


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_double(text):
    value = float(text)
    if value == int(value) and abs(value) < 1e15:
        return str(int(value)) + ".0"
    return repr(value)


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def load(data_dir):
    messages = OrderedDict()
    for row in read_csv(os.path.join(data_dir, "profile_fields.csv")):
        num = int(row["message_number"])
        msg = messages.setdefault(num, {"number": num, "name": row["message_name"], "shape": row["shape"], "fields": []})
        if msg["name"] != row["message_name"] or msg["shape"] != row["shape"]:
            fail("message %d has rows with different names or shapes" % num)
        if int(row["order"]) != len(msg["fields"]):
            fail("rows of %s are out of order" % msg["name"])
        if row["base_type"] not in BASE_TYPES:
            fail("unknown base type %s" % row["base_type"])
        if row["type_name"] not in TYPE_NAMES:
            fail("unknown type name %s" % row["type_name"])
        if bool(row["units"]) != bool(row["type_name"]):
            fail("%s.%s: units and type name come together" % (msg["name"], row["field_name"]))
        if row["type_name"] == "date_time" and (row["base_type"], row["scale"], row["offset"]) != ("UINT32", "0.001", "-631065600000"):
            fail("%s.%s: date_time fields are UINT32 / 0.001 / -631065600000" % (msg["name"], row["field_name"]))
        fnum = int(row["field_number"])
        if any(f["number"] == fnum for f in msg["fields"]):
            fail("%s: field %d repeats" % (msg["name"], fnum))
        msg["fields"].append({
            "number": fnum, "name": row["field_name"], "type": row["base_type"], "scale": row["scale"] or "1",
            "offset": row["offset"] or "0", "units": row["units"], "type_name": row["type_name"], "subfields": [],
            "accessor": None,
        })
    for row in read_csv(os.path.join(data_dir, "profile_subfields.csv")):
        msg = messages[int(row["message_number"])]
        field = next((f for f in msg["fields"] if f["number"] == int(row["field_number"])), None)
        if field is None:
            fail("sub-field %s names a missing field" % row["name"])
        if int(row["order"]) != len(field["subfields"]):
            fail("sub-fields of %s.%s are out of order" % (msg["name"], field["name"]))
        refs = []
        for ref in row["references"].split():
            number, values = ref.split("=")
            if not any(f["number"] == int(number) for f in msg["fields"]):
                fail("sub-field %s refers to field %s that %s lacks" % (row["name"], number, msg["name"]))
            refs.append((int(number), [int(v) for v in values.split("|")]))
        if not refs:
            fail("sub-field %s has no reference" % row["name"])
        field["subfields"].append({"name": row["name"], "type": row["base_type"], "scale": row["scale"] or "1",
                                   "offset": row["offset"] or "0", "refs": refs})
    for row in read_csv(os.path.join(data_dir, "profile_accessors.csv")):
        msg = messages[int(row["message_number"])]
        field = next(f for f in msg["fields"] if f["number"] == int(row["field_number"]))
        field["accessor"] = (row["kind"], row["argument"])
    types = OrderedDict()
    for row in read_csv(os.path.join(data_dir, "profile_types.csv")):
        types.setdefault(row["type"], []).append((int(row["value"]), row["name"]))
    for name, values in types.items():
        numbers = [v for v, _ in values]
        if len(set(numbers)) != len(numbers):
            fail("type %s repeats a number" % name)
    return messages, types


def is_real(field):
    if field["type"] in ("FLOAT32", "FLOAT64"):
        return True
    if field["type_name"] == "date_time":
        return False
    scaled = lambda x: float(x["scale"]) != 1 or float(x["offset"]) != 0
    return scaled(field) or any(scaled(s) for s in field["subfields"])


def field_class(msg, field):
    if field["number"] == 253 and field["name"] == "timestamp":
        return "TimestampField"
    if field["number"] == 254 and field["name"] == "message_index":
        return "MessageIndexField"
    name = camel(field["name"])
    if not name.endswith("Field"):
        name += "Field"
    return camel(msg["name"]) + name


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


HEADER_NOTE = "// Generated by tools/fit_profile/generate_fit_profile.py from the profile data files. Do not edit.\n"


def spec_var(msg):
    return "k%sSpec" % camel(msg["name"])


def gen_specs_header(messages):
    out = [HEADER_NOTE, "#pragma once\n", '#include "core/features/training/fit/fields/fit_field_spec.h"\n\n',
           "namespace kestrun::fit::profile {\n\n"]
    for msg in messages.values():
        out.append("extern const MessageSpec %s;  // %d %s\n" % (spec_var(msg), msg["number"], msg["name"]))
    out.append("\n}  // namespace kestrun::fit::profile\n")
    return "".join(out)


def gen_specs_unit(group):
    out = [HEADER_NOTE, '#include "core/features/training/fit/profile/fit_profile_specs.h"\n\n',
           "namespace kestrun::fit::profile {\nnamespace {\n\n"]
    defs = []
    for msg in group:
        m = msg["number"]
        for field in msg["fields"]:
            if not field["subfields"]:
                continue
            f = field["number"]
            entries = []
            for si, sub in enumerate(field["subfields"]):
                refs = []
                for ri, (ref, values) in enumerate(sub["refs"]):
                    vname = "kValues_%d_%d_%d_%d" % (m, f, si, ri)
                    out.append("constexpr int64_t %s[] = {%s};\n" % (vname, ", ".join(str(v) for v in values)))
                    refs.append("{%d, %s}" % (ref, vname))
                rname = "kRefs_%d_%d_%d" % (m, f, si)
                out.append("constexpr SubFieldReference %s[] = {%s};\n" % (rname, ", ".join(refs)))
                entries.append("    {%s, BaseType::%s, %s, %s, %s}" % (cpp_string(sub["name"]), sub["type"],
                                                                      cpp_double(sub["scale"]), cpp_double(sub["offset"]), rname))
            out.append("constexpr SubField kSubFields_%d_%d[] = {\n%s,\n};\n" % (m, f, ",\n".join(entries)))
        rows = []
        for field in msg["fields"]:
            subs = ("kSubFields_%d_%d" % (m, field["number"])) if field["subfields"] else "{}"
            rows.append("    {%d, BaseType::%s, %s, %s, %s, %s, %s, %s, %s}" % (
                field["number"], field["type"], cpp_string(field["name"]), cpp_double(field["scale"]),
                cpp_double(field["offset"]), cpp_string(field["units"]), cpp_string(field["type_name"]), subs,
                cpp_string(field_class(msg, field))))
        out.append("constexpr FieldSpec kFields_%d[] = {\n%s,\n};\n\n" % (m, ",\n".join(rows)))
        defs.append("constexpr MessageSpec %s{%d, %s, %s, %s, kFields_%d};\n" % (
            spec_var(msg), m, cpp_string(msg["name"]), cpp_string(camel(msg["name"]) + "Message"),
            "true" if msg["shape"] == "encode" else "false", m))
    out.append("}  // namespace\n\n")
    out.extend(defs)
    out.append("\n}  // namespace kestrun::fit::profile\n")
    return "".join(out)


def getter_lines(msg, field):
    n = field["number"]
    name = accessor_name(field["name"])
    kind, arg = field["accessor"] or (None, None)
    if kind == "list_getter":
        ctype = {"int": "int64_t", "real": "double", "text": "std::string"}[arg]
        fn = {"int": "fieldInts", "real": "fieldReals", "text": "fieldTexts"}[arg]
        return ["  // Every value, invalid ones included.\n",
                "  std::optional<std::vector<%s>> %s() const { return %s(%d); }\n" % (ctype, name, fn, n)]
    if kind == "getter_through_subfield":
        return ["  // Only when the \"%s\" sub-field is the valid one.\n" % arg,
                "  std::optional<int64_t> %s() const { return fieldIntThroughSubField(%d, %s); }\n" % (
                    camel(arg, upper=False), n, cpp_string(arg)),
                "  std::optional<%s> %s() const { return %s(%d); }\n" % (
                    "double" if is_real(field) else "int64_t", name, "fieldReal" if is_real(field) else "fieldInt", n)]
    if n == 253 and field["name"] == "timestamp":
        return ["  // Field 253, or the time a compressed-timestamp header gives.\n",
                "  std::optional<int64_t> %s() const { return timestampOrHeaderTime(); }\n" % name]
    if field["type"] == "STRING":
        return ["  std::optional<std::string> %s() const { return fieldText(%d); }\n" % (name, n)]
    if is_real(field):
        return ["  std::optional<double> %s() const { return fieldReal(%d); }\n" % (name, n)]
    return ["  std::optional<int64_t> %s() const { return fieldInt(%d); }\n" % (name, n)]


def setter_lines(msg, field):
    n = field["number"]
    name = accessor_name(field["name"])
    kind, _ = field["accessor"] or (None, None)
    if field["number"] == 253:
        return []
    if kind == "optional_text_setter":
        return ["  // No text clears the field.\n",
                "  void %s(const std::optional<std::string>& value) {\n" % name,
                "    if (value) setFieldValue(%d, *value); else clearField(%d);\n  }\n" % (n, n)]
    if field["type"] == "STRING":
        return ["  void %s(const std::string& value) { setFieldValue(%d, value); }\n" % (name, n)]
    ctype = "double" if is_real(field) else "int64_t"
    return ["  void %s(%s value) { setFieldValue(%d, value); }\n" % (name, ctype, n)]


def gen_message_header(msg):
    cls = camel(msg["name"]) + "Message"
    encode = msg["shape"] == "encode"
    names = set()
    for field in msg["fields"]:
        acc = accessor_name(field["name"])
        if acc in CPP_KEYWORDS or acc in BASE_MEMBERS:
            fail("accessor %s of %s clashes with a keyword or a base member" % (acc, msg["name"]))
        if acc in names:
            fail("accessor %s repeats in %s" % (acc, msg["name"]))
        names.add(acc)
    out = [HEADER_NOTE, "#pragma once\n", "#include <cstdint>\n#include <optional>\n#include <string>\n#include <vector>\n\n",
           '#include "core/features/training/fit/fit_data_message.h"\n',
           '#include "core/features/training/fit/profile/fit_profile_specs.h"\n\n',
           "namespace kestrun::fit {\n\n",
           "// FIT message \"%s\", global number %d, %d fields.\n" % (msg["name"], msg["number"], len(msg["fields"])),
           "class %s : public DataMessage {\n public:\n" % cls,
           "  static constexpr uint16_t kGlobalId = %d;\n" % msg["number"],
           "  static constexpr const MessageSpec& kSpec = profile::%s;\n\n" % spec_var(msg),
           "  %s(std::shared_ptr<const DefinitionMessage> definitionMessage, std::vector<DeveloperField> developerFields)\n" % cls,
           "      : DataMessage(&kSpec, std::move(definitionMessage), std::move(developerFields)) {}\n",
           "  explicit %s(const DecodedLayout& layout) : DataMessage(layout) {}\n" % cls]
    if encode:
        out.append("  // Built for writing: no definition, every field growable and empty.\n")
        out.append("  %s() : DataMessage(kSpec) {}\n" % cls)
    out.append("\n")
    for field in msg["fields"]:
        out.extend(getter_lines(msg, field))
    if encode:
        out.append("\n")
        for field in msg["fields"]:
            out.extend(setter_lines(msg, field))
    out.append("};\n\n}  // namespace kestrun::fit\n")
    return "".join(out)


def gen_factory(messages):
    out = [HEADER_NOTE, "#include <algorithm>\n#include <array>\n#include <new>\n\n",
           '#include "core/features/training/fit/profile/message_factory.h"\n',
           '#include "core/features/training/fit/decode/decoded_layout.h"\n',
           '#include "core/features/training/fit/profile/fit_messages.h"\n\n',
           "namespace kestrun::fit {\n\n",
           "std::shared_ptr<DataMessage> MessageFactory::fromDefinition(std::shared_ptr<const DefinitionMessage> definition,\n",
           "                                                            std::vector<DeveloperField> developerFields) {\n",
           "  switch (definition->globalId()) {\n"]
    for msg in messages.values():
        cls = camel(msg["name"]) + "Message"
        out.append("    case %d:\n      return std::make_shared<%s>(std::move(definition), std::move(developerFields));\n" % (msg["number"], cls))
    out.append("    default:\n      return std::make_shared<GenericMessage>(std::move(definition), std::move(developerFields));\n  }\n}\n\n")
    out.append("DataMessage* MessageFactory::placeDecoded(void* slot, const DecodedLayout& layout) {\n"
               "  switch (layout.globalId) {\n")
    for msg in messages.values():
        cls = camel(msg["name"]) + "Message"
        out.append("    case %d:\n      static_assert(sizeof(%s) == sizeof(DataMessage));\n      return new (slot) %s(layout);\n" % (msg["number"], cls, cls))
    out.append("    default:\n      return new (slot) GenericMessage(layout);\n  }\n}\n\n")
    out.append("namespace {\nconstexpr std::array<const MessageSpec*, %d> kAllSpecs = {\n" % len(messages))
    for msg in sorted(messages.values(), key=lambda m: m["number"]):
        out.append("    &profile::%s,\n" % spec_var(msg))
    out.append("};\n}  // namespace\n\n")
    out.append("const MessageSpec* findMessageSpec(uint16_t globalId) {\n"
               "  auto it = std::lower_bound(kAllSpecs.begin(), kAllSpecs.end(), globalId,\n"
               "                             [](const MessageSpec* s, uint16_t id) { return s->globalId < id; });\n"
               "  return it != kAllSpecs.end() && (*it)->globalId == globalId ? *it : nullptr;\n}\n\n"
               "std::span<const MessageSpec* const> allMessageSpecs() { return kAllSpecs; }\n\n"
               "}  // namespace kestrun::fit\n")
    return "".join(out)


ENUM_INFO = {
    # data type -> (C++ enum, lookup struct, text prefix, value naming)
    "file": ("FileType", "FileTypeExt", "FileType."),
    "manufacturer": ("Manufacturer", "ManufacturerExt", "Manufacturer."),
    "garmin_product": ("GarminProduct", "GarminProductExt", "GarminProduct."),
    "sport": ("Sport", "SportExt", "Sport."),
}


def enum_member(name):
    return name if name not in CPP_KEYWORDS else name + "_"


def gen_types(types):
    h = [HEADER_NOTE, "#pragma once\n// Enumerations of the FIT profile: numbers a file stores and their names.\n",
         "#include <cstdint>\n#include <optional>\n#include <string>\n#include <string_view>\n\n",
         "namespace kestrun::fit {\n\n"]
    c = [HEADER_NOTE, '#include "core/features/training/fit/profile/fit_types.h"\n\n#include <algorithm>\n#include <iterator>\n\n',
         '#include "core/features/training/fit/fit_errors.h"\n\n', "namespace kestrun::fit {\n\n"]
    for key, values in types.items():
        enum, ext, prefix = ENUM_INFO[key]
        h.append("enum class %s : uint16_t {\n" % enum)
        for number, name in values:
            h.append("  %s = %d,\n" % (enum_member(name), number))
        h.append("};\n\n")
        h.append("struct %s {\n" % ext)
        h.append("  // The value of that number; an unknown number fails with FitArgumentError carrying it.\n")
        h.append("  static %s fromValue(int64_t number);\n" % enum)
        h.append("  static std::optional<%s> tryFromValue(int64_t number);\n" % enum)
        h.append("  static std::string_view name(%s value);\n" % enum)
        h.append("};\n")
        h.append("// \"%s\" followed by the value's name.\n" % prefix)
        h.append("std::string toString(%s value);\n\n" % enum)
        table = "k%sNames" % enum
        c.append("namespace {\nstruct %sEntry {\n  uint16_t number;\n  std::string_view name;\n};\n" % enum)
        c.append("constexpr %sEntry %s[] = {\n" % (enum, table))
        for number, name in sorted(values):
            c.append("    {%d, %s},\n" % (number, cpp_string(name)))
        c.append("};\nconst %sEntry* find%s(int64_t number) {\n" % (enum, enum))
        c.append("  auto it = std::lower_bound(std::begin(%s), std::end(%s), number,\n" % (table, table))
        c.append("                             [](const %sEntry& e, int64_t n) { return e.number < n; });\n" % enum)
        c.append("  return it != std::end(%s) && it->number == number ? &*it : nullptr;\n}\n}  // namespace\n\n" % table)
        c.append("%s %s::fromValue(int64_t number) {\n" % (enum, ext))
        c.append("  if (!find%s(number)) throw FitArgumentError(\"\", \"\", std::to_string(number));\n" % enum)
        c.append("  return static_cast<%s>(number);\n}\n" % enum)
        c.append("std::optional<%s> %s::tryFromValue(int64_t number) {\n" % (enum, ext))
        c.append("  if (!find%s(number)) return std::nullopt;\n  return static_cast<%s>(number);\n}\n" % (enum, enum))
        c.append("std::string_view %s::name(%s value) {\n" % (ext, enum))
        c.append("  const auto* e = find%s(static_cast<int64_t>(value));\n  return e ? e->name : std::string_view();\n}\n" % enum)
        c.append("std::string toString(%s value) { return %s + std::string(%s::name(value)); }\n\n" % (enum, cpp_string(prefix), ext))
    h.append("}  // namespace kestrun::fit\n")
    c.append("}  // namespace kestrun::fit\n")
    return "".join(h), "".join(c)


def main():
    if len(sys.argv) != 4:
        fail(__doc__)
    data_dir, out_dir, units = sys.argv[1], sys.argv[2], int(sys.argv[3])
    messages, types = load(data_dir)
    base = os.path.join(out_dir, "core", "features", "training", "fit", "profile")
    write_if_changed(os.path.join(base, "fit_profile_specs.h"), gen_specs_header(messages))
    ordered = list(messages.values())
    # Spread the tables over several units by row count so parallel builds stay balanced.
    groups = [[] for _ in range(units)]
    weights = [0] * units
    for msg in sorted(ordered, key=lambda m: -len(m["fields"])):
        k = weights.index(min(weights))
        groups[k].append(msg)
        weights[k] += len(msg["fields"])
    for k, group in enumerate(groups):
        group.sort(key=lambda m: m["number"])
        write_if_changed(os.path.join(base, "fit_profile_specs_%d.cpp" % k), gen_specs_unit(group))
    umbrella = [HEADER_NOTE, "#pragma once\n// Every profile message class.\n"]
    for msg in ordered:
        fname = "%s_message.h" % msg["name"]
        write_if_changed(os.path.join(base, "messages", fname), gen_message_header(msg))
        umbrella.append('#include "core/features/training/fit/profile/messages/%s"\n' % fname)
    write_if_changed(os.path.join(base, "fit_messages.h"), "".join(umbrella))
    write_if_changed(os.path.join(base, "message_factory.cpp"), gen_factory(messages))
    th, tc = gen_types(types)
    write_if_changed(os.path.join(base, "fit_types.h"), th)
    write_if_changed(os.path.join(base, "fit_types.cpp"), tc)


if __name__ == "__main__":
    main()
