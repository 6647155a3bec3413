#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Pass rate of the kana system's spelling (print text -> Braille kana
spelling with word spacing) on the public transcription-manual suite kept
beside the project in ../shared/conformance/kana/harness-dev.json.

Every case with a `text` or `_text` key is spelled by reading_spell_lines
(one process for the whole suite) and compared with its `input`. Prints
the rate overall and for each section of the manual; never fails on a
rate. Exits 0 with a message when the suite is absent (a user's clone).

    tests/reading/conformance_spelling.py --tool build/bin/reading_spell_lines
        [--failures] [--cases] [--sections] [--suite FILE] [--manual-over-suite FILE]
"""
import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_SUITE = os.path.join(ROOT, "..", "shared", "conformance", "kana", "harness-dev.json")
DEFAULT_DEPARTURES = os.path.join(ROOT, "reading", "manual-over-suite.txt")


def heading_level(note):
    """Coarse sections: the suite's own groups (+ … +), chapters (== … ==)
    and parts (=== … ===); finer notes are rules inside them."""
    note = note.strip()
    if note.startswith("+") or note.startswith("==") or note.startswith("点字表記辞典"):
        return True
    return False


def load_departures(path):
    """Texts whose expected spelling follows a display convention rather
    than the transcription manual: counted apart, one text per line."""
    texts = set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    texts.add(line.split("\t")[0])
    return texts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", required=True, help="path of reading_spell_lines")
    parser.add_argument("--suite", default=DEFAULT_SUITE)
    parser.add_argument("--dictionary", help="MeCab dictionary folder to use")
    parser.add_argument("--failures", action="store_true", help="list every failing case")
    parser.add_argument("--cases", action="store_true", help="list every case, passing ones marked with +")
    parser.add_argument("--rules", action="store_true", help="rates for each rule heading too")
    parser.add_argument("--manual-over-suite", default=DEFAULT_DEPARTURES)
    args = parser.parse_args()

    if not os.path.exists(args.suite):
        print(f"SKIPPED: the conformance suite {os.path.normpath(args.suite)} is absent "
              "(it lives beside the project in ../shared); nothing measured.")
        return 0
    with open(args.suite, encoding="utf-8") as f:
        entries = json.load(f)

    cases = []  # (section, rule, text, expected, known-failure-in-origin)
    section, rule = "(start)", "(start)"
    for entry in entries:
        if "note" in entry:
            note = entry["note"].strip()
            if heading_level(note):
                section = note
            rule = note
            continue
        key = "text" if "text" in entry else "_text" if "_text" in entry else None
        if key is None or not isinstance(entry[key], str) or not isinstance(entry.get("input"), str):
            continue
        cases.append((section, rule, entry[key], entry["input"], key == "_text"))

    # A line feed inside a case would split it in two for the tool.
    texts = [c[2].replace("\n", " ") for c in cases]
    command = [args.tool] + (["--dictionary", args.dictionary] if args.dictionary else [])
    run = subprocess.run(command, input="\n".join(texts) + "\n", capture_output=True, text=True)
    if run.returncode != 0:
        print(f"the spelling tool failed ({run.returncode}): {run.stderr.strip()}")
        return 1
    got = run.stdout.split("\n")[: len(cases)]
    departures = load_departures(args.manual_over_suite)

    order, totals = [], {}
    rule_order, rule_totals = [], {}
    passed = passed_text = total_text = 0
    failures = []
    listed = []
    for (sec, rul, text, expected, underscore), out in zip(cases, got):
        ok = out == expected
        if sec not in totals:
            order.append(sec)
            totals[sec] = [0, 0]
        if (sec, rul) not in rule_totals:
            rule_order.append((sec, rul))
            rule_totals[(sec, rul)] = [0, 0]
        totals[sec][1] += 1
        rule_totals[(sec, rul)][1] += 1
        if ok:
            passed += 1
            totals[sec][0] += 1
            rule_totals[(sec, rul)][0] += 1
        if not underscore:
            total_text += 1
            passed_text += ok
        if not ok:
            failures.append((sec, text, expected, out, text in departures))
        if args.cases:
            listed.append(("+" if ok else "-", text, expected, out))

    print(f"spelling: {passed}/{len(cases)} = {100.0 * passed / max(1, len(cases)):.1f}% of text and _text cases "
          f"(text: {passed_text}/{total_text}, _text: {passed - passed_text}/{len(cases) - total_text})")
    followed = sum(1 for f in failures if f[4])
    if followed:
        print(f"  of the failures, {followed} follow the manual over the suite ({os.path.relpath(args.manual_over_suite, ROOT)})")
    for sec in order:
        p, t = totals[sec]
        print(f"  {100.0 * p / t:5.1f}%  {p:4d}/{t:<4d} {sec}")
        if args.rules:
            for (s2, rul) in rule_order:
                if s2 == sec and rul != sec:
                    rp, rt = rule_totals[(s2, rul)]
                    print(f"           {rp:4d}/{rt:<4d}   {rul[:60]}")
    if args.failures:
        print("failures (text | expected | got):")
        for sec, text, expected, out, followed in failures:
            mark = " [manual]" if followed else ""
            print(f"  {text} | {expected} | {out}{mark}")
    if args.cases:
        print("cases (passed | text | expected | got):")
        for mark, text, expected, out in listed:
            print(f"{mark} {text} | {expected} | {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
