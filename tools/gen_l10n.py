#!/usr/bin/env python3
"""Turns the English/Finnish text table (CSV: key, form, en, fi) into C++.

form is empty for a plain text, or "one"/"other" for the two plural forms of a counted text.
Every text needs both languages, a counted text needs both forms, and both languages must use the
same {placeholders}; anything else stops the build with a message naming the row.
"""
import csv
import re
import sys
from pathlib import Path

LANGS = ("en", "fi")
PLACEHOLDER = re.compile(r"\{(\w+)\}")


def fail(msg):
    sys.exit(f"gen_l10n: {msg}")


def load(path):
    entries = {}  # key -> {form -> {lang -> text}}
    order = []
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != ["key", "form", *LANGS]:
            fail(f"{path}: header must be key,form,{','.join(LANGS)}")
        for line, row in enumerate(reader, start=2):
            key, form = row["key"].strip(), row["form"].strip()
            if not re.fullmatch(r"[a-z][A-Za-z0-9]*", key):
                fail(f"{path}:{line}: bad key {key!r}")
            if form not in ("", "one", "other"):
                fail(f"{path}:{line}: form must be empty, one or other")
            texts = {lang: row[lang] for lang in LANGS}
            for lang, text in texts.items():
                if not text:
                    fail(f"{path}:{line}: {key} has no {lang} text")
            names = {lang: sorted(set(PLACEHOLDER.findall(t))) for lang, t in texts.items()}
            if len({tuple(v) for v in names.values()}) != 1:
                fail(f"{path}:{line}: {key} uses different placeholders per language")
            if key not in entries:
                entries[key] = {}
                order.append(key)
            if form in entries[key]:
                fail(f"{path}:{line}: {key} ({form or 'plain'}) appears twice")
            entries[key][form] = texts
    for key in order:
        forms = set(entries[key])
        if forms != {""} and forms != {"one", "other"}:
            fail(f"{key}: a text is either plain or has both forms one and other")
    return order, entries


def cpp_string(text):
    out = text.replace("\\", "\\\\").replace('"', '\\"')
    return f'"{out}"'


def main():
    src, out_dir = Path(sys.argv[1]), Path(sys.argv[2])
    order, entries = load(src)
    out_dir.mkdir(parents=True, exist_ok=True)
    header = [
        "#pragma once",
        "// Generated from app_localizations.csv by tools/gen_l10n.py; edit the CSV, not this file.",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace kestrun {",
        "",
        "enum class TextKey : uint16_t {",
        *[f"  {k}," for k in order],
        "};",
        f"inline constexpr size_t kTextKeyCount = {len(order)};",
        "",
        "}  // namespace kestrun",
        "",
    ]
    table = [
        "// Generated from app_localizations.csv by tools/gen_l10n.py; edit the CSV, not this file.",
        '#include "core/l10n/text_table.h"',
        "",
        "namespace kestrun::l10n_detail {",
        "",
        "const TextEntry kTextTable[kTextKeyCount] = {",
    ]
    for k in order:
        forms = entries[k]
        plural = "one" in forms
        cells = []
        for lang in LANGS:
            if plural:
                cells.append(f"{{{cpp_string(forms['one'][lang])}, {cpp_string(forms['other'][lang])}}}")
            else:
                cells.append(f"{{{cpp_string(forms[''][lang])}, nullptr}}")
        table.append(f'    {{"{k}", {"true" if plural else "false"}, {{{", ".join(cells)}}}}},')
    table += ["};", "", "}  // namespace kestrun::l10n_detail", ""]

    def write(path, lines):
        text = "\n".join(lines)
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")

    write(out_dir / "text_key.h", header)
    write(out_dir / "text_table.cpp", table)


if __name__ == "__main__":
    main()
