#!/usr/bin/env python3
"""Prints the last lines of each failed test's output from a ctest build folder's log.

CI keeps only the end of the test command's output; ctest prints a failed test's output where
it ended, far above. This digest, printed just before the summary, keeps the reasons in view.
  failed-tests-digest.py BUILD_DIR [LINES]
"""
import pathlib
import sys

build = pathlib.Path(sys.argv[1])
lines = int(sys.argv[2]) if len(sys.argv) > 2 else 6
temp = build / "Testing" / "Temporary"
failed_file = temp / "LastTestsFailed.log"
if not failed_file.exists():
    sys.exit(0)
failed = [line.split(":", 1)[1].strip() for line in failed_file.read_text(errors="replace").splitlines() if ":" in line]
log = (temp / "LastTest.log").read_text(errors="replace").splitlines()
# Each test's block: "N/M Test: NAME", ..., "Output:", a rule, the output, "<end of output>".
outputs = {}
name = None
body = None
for line in log:
    if body is None:
        if " Test: " in line and line.split(" Test: ", 1)[0].replace("/", "").isdigit():
            name = line.split(" Test: ", 1)[1].strip()
        elif line == "Output:" and name is not None:
            body = []
    elif line == "<end of output>":
        outputs[name] = body[1:] if body and body[0].startswith("-----") else body
        name, body = None, None
    else:
        body.append(line)
if failed:
    print("Why they failed (the last lines of each):")
for test in failed:
    tail = [l for l in outputs.get(test, []) if l.strip()][-lines:]
    print(f"- {test}:")
    for l in tail or ["(no output)"]:
        print(f"    {l[:200]}")
