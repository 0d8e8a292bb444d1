#!/usr/bin/env python3
"""Builds the licence registry of the app from the licence files of what it ships.

usage: gen_licenses.py <manifest> <output.json> <source dir> <duckdb dir>

Each manifest line names the packages of one entry and its licence file. The output is a JSON array of
{"packages": [...], "paragraphs": [...]}, paragraphs being the file's text split at blank lines.
"""
import json
import sys


def paragraphs(text):
    out, current = [], []
    for line in text.splitlines():
        # Debian copyright files write a blank line inside a field as " ."
        if line.strip() and line.strip() != ".":
            current.append(line.rstrip())
        elif current:
            out.append("\n".join(current))
            current = []
    if current:
        out.append("\n".join(current))
    return out


def main():
    manifest, output, source_dir, duckdb_dir = sys.argv[1:5]
    entries = []
    with open(manifest, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            names, sep, path = line.partition("|")
            if not sep:
                sys.exit(f"{manifest}:{number}: expected '<names> | <licence file>'")
            path = path.strip().replace("${SOURCE_DIR}", source_dir).replace("${DUCKDB_DIR}", duckdb_dir)
            try:
                with open(path, encoding="utf-8", errors="replace") as licence:
                    text = licence.read()
            except OSError as error:
                sys.exit(f"{manifest}:{number}: cannot read the licence file: {error}")
            entries.append({"packages": [n.strip() for n in names.split(",") if n.strip()],
                            "paragraphs": paragraphs(text)})
    with open(output, "w", encoding="utf-8") as f:
        json.dump(entries, f, ensure_ascii=False, indent=0)


if __name__ == "__main__":
    main()
