#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Pass rates of the kana system on the public kana suite.

The suite lives beside the project, in ../shared/conformance/kana/, and is
read in place (never copied). Two kinds of cases:

  spelling  print text (`text`, and `_text`: cases the suite's own
            translator fails) -> Braille kana spelling with spaces (`input`),
            through `sorelume-cli --system kana --view spelling`
  cells     Braille kana spelling (`input`) -> 6-dot Unicode Braille
            (`output`), through kana_cells_filter

It prints the rate overall and for each section of the transcription
manual the suite follows. It exits 77 (skipped) when the suite is absent,
1 when a program it runs fails, and 0 otherwise: a rate is a measurement,
not a test result.
"""

import argparse
import json
import os
import subprocess
import sys
from collections import OrderedDict

SKIPPED = 77


def load_cases(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    section = "(no section)"
    cases = []
    for entry in entries:
        if "note" in entry:
            section = entry["note"].strip()
            continue
        entry = dict(entry)
        entry["section"] = section
        cases.append(entry)
    return cases


def run_lines(command, lines):
    """Runs command once with one case a line on stdin; one line back each."""
    result = subprocess.run(command, input="".join(line + "\n" for line in lines),
                            capture_output=True, text=True, encoding="utf-8", errors="replace")
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        raise RuntimeError("%s exited with status %d" % (command[0], result.returncode))
    out = result.stdout.split("\n")
    if len(out) < len(lines):
        raise RuntimeError("%s gave %d lines for %d cases" % (command[0], len(out), len(lines)))
    return out[:len(lines)]


def cells_cases(cases, binary_dir):
    """(case, expected, got, positions agree or None) for every output case."""
    chosen = [c for c in cases if "input" in c and ("output" in c or "_output" in c)]
    lines = run_lines([os.path.join(binary_dir, "kana_cells_filter")], [c["input"] for c in chosen])
    results = []
    for case, line in zip(chosen, lines):
        cells, _, positions = line.partition("\t")
        got = cells.replace("\u2800", " ")
        expected = case.get("output", case.get("_output"))
        position_match = None
        if "inpos1" in case and positions:
            position_match = [int(p) for p in positions.split(",")] == case["inpos1"]
        results.append((case, expected, got, position_match))
    return results


def spell_cases(cases, binary_dir):
    """(case, expected, got, None) for every text case with a spelling."""
    chosen = [c for c in cases if "input" in c and ("text" in c or "_text" in c)]
    texts = [c.get("text", c.get("_text")) for c in chosen]
    command = [os.path.join(binary_dir, "reading_spell_lines")]
    results = []
    # A text with a line feed in it is spelled on its own.
    simple = [i for i, t in enumerate(texts) if "\n" not in t and "\r" not in t]
    got = {}
    for i, line in zip(simple, run_lines(command, [texts[i] for i in simple])):
        got[i] = line
    for i, text in enumerate(texts):
        if i not in got:
            result = subprocess.run(command, input=text, capture_output=True, text=True, encoding="utf-8")
            got[i] = result.stdout.rstrip("\n")
    for i, case in enumerate(chosen):
        results.append((case, case["input"], got[i], None))
    return results


def report(kind, results, show_failures):
    sections = OrderedDict()
    passed = 0
    known = [0, 0]  # the suite's known failures (`_text`, `_output`): passed, total
    positions = [0, 0]
    for case, expected, got, position_match in results:
        ok = expected == got
        passed += ok
        stats = sections.setdefault(case["section"], [0, 0])
        stats[0] += ok
        stats[1] += 1
        if "_text" in case if kind == "spelling" else "_output" in case:
            known[0] += ok
            known[1] += 1
        if position_match is not None:
            positions[0] += position_match
            positions[1] += 1
        if not ok and show_failures:
            print("FAIL [%s] %r\n  expected %r\n  got      %r" %
                  (case["section"], case.get("text", case.get("_text", case["input"])), expected, got))
    total = len(results)
    print("kana %s: %d/%d passed (%.1f %%)" % (kind, passed, total, 100.0 * passed / max(total, 1)))
    if known[1]:
        print("  of them marked as known failures in the suite: %d/%d passed" % tuple(known))
    if positions[1]:
        print("  position map equal to the suite's: %d/%d" % tuple(positions))
    for section, (ok, count) in sections.items():
        print("  %5.1f %%  %3d/%-3d  %s" % (100.0 * ok / count, ok, count, section))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", choices=["cells", "spelling", "both"], default="both")
    parser.add_argument("--bin", default="build/bin", help="folder of reading_spell_lines and kana_cells_filter")
    here = os.path.dirname(os.path.abspath(__file__))
    default_suite = os.path.join(here, "..", "..", "..", "shared", "conformance", "kana", "harness-dev.json")
    parser.add_argument("--suite", default=default_suite)
    parser.add_argument("--failures", action="store_true", help="list every failing case")
    args = parser.parse_args()

    if not os.path.exists(args.suite):
        print("SKIPPED: the kana suite is not here (%s); it lives in ../shared beside the project"
              % os.path.normpath(args.suite))
        return SKIPPED
    cases = load_cases(args.suite)
    try:
        if args.kind in ("cells", "both"):
            report("cells", cells_cases(cases, args.bin), args.failures)
        if args.kind in ("spelling", "both"):
            report("spelling", spell_cases(cases, args.bin), args.failures)
    except (OSError, RuntimeError) as error:
        print("runner failed: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
