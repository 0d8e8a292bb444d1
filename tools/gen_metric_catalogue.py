#!/usr/bin/env python3
"""Turns the queryable-metric catalogue (two CSV tables) into C++.

metric_integration_sets.csv: set, integrations  (a letter; integration keys separated by blanks, in order)
metric_catalogue.csv:        variable, set, kind, produced, description  (one row per metric, in catalogue order)

kind is dimension, measure, sample or composite; produced is "yes" for values the app computes, else empty.
Anything else (an unknown set or kind, a repeated key, a key that is not "domain.metric", an empty
description) stops the build with a message naming the row.
"""
import csv
import re
import sys
from pathlib import Path

KINDS = ("dimension", "measure", "sample", "composite")
INTEGRATIONS = ("garmin", "polar", "intervals", "apple_health", "oura", "kestrun")


def fail(msg):
    sys.exit(f"gen_metric_catalogue: {msg}")


def rows(path, header):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != header:
            fail(f"{path}: header must be {','.join(header)}")
        for line, row in enumerate(reader, start=2):
            yield line, row


def load_sets(path):
    sets = {}
    for line, row in rows(path, ["set", "integrations"]):
        letter, members = row["set"].strip(), row["integrations"].split()
        if not re.fullmatch(r"[A-Z]", letter) or letter in sets:
            fail(f"{path}:{line}: bad or repeated set {letter!r}")
        if not members or len(set(members)) != len(members) or any(m not in INTEGRATIONS for m in members):
            fail(f"{path}:{line}: set {letter} needs distinct known integration keys")
        sets[letter] = members
    return sets


def load_metrics(path, sets):
    metrics, seen = [], set()
    for line, row in rows(path, ["variable", "set", "kind", "produced", "description"]):
        key = row["variable"]
        if not re.fullmatch(r"[a-z0-9_]+\.[a-z0-9_]+", key) or key in seen:
            fail(f"{path}:{line}: bad or repeated key {key!r}")
        if row["set"] not in sets:
            fail(f"{path}:{line}: unknown set {row['set']!r}")
        if row["kind"] not in KINDS:
            fail(f"{path}:{line}: unknown kind {row['kind']!r}")
        if row["produced"] not in ("", "yes"):
            fail(f"{path}:{line}: produced must be empty or yes")
        if not row["description"].strip():
            fail(f"{path}:{line}: {key} has no description")
        seen.add(key)
        metrics.append(row)
    return metrics


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    sets_csv, metrics_csv, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    sets = load_sets(sets_csv)
    metrics = load_metrics(metrics_csv, sets)
    lines = [
        "// Generated from metric_catalogue.csv and metric_integration_sets.csv by tools/gen_metric_catalogue.py;",
        "// edit the tables, not this file.",
        '#include "core/metric_catalogue/metric_catalogue_rows.h"',
        "",
        "namespace kestrun::catalogue_detail {",
        "namespace {",
    ]
    for letter, members in sets.items():
        lines.append(f"constexpr std::string_view kSet{letter}[] = {{{', '.join(cpp_string(m) for m in members)}}};")
    lines += ["}  // namespace", "", "const CatalogueRow kCatalogueRows[] = {"]
    for m in metrics:
        lines.append(
            f"    {{{cpp_string(m['variable'])}, kSet{m['set']}, MetricKind::{m['kind']}, "
            f"{'true' if m['produced'] else 'false'}, {cpp_string(m['description'])}}},")
    lines += ["};", f"const size_t kCatalogueRowCount = {len(metrics)};", "", "}  // namespace kestrun::catalogue_detail", ""]
    text = "\n".join(lines)
    out.parent.mkdir(parents=True, exist_ok=True)
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
