#!/usr/bin/env python3
"""Plays one stored run of castle and compares what it printed with the run's expected.txt.

    run.py CASTLE RUN_FOLDER OUT_FOLDER

The run plays in a fresh temporary folder holding a copy of RUN_FOLDER's files
(so `args` can name input.jsonl, and data/ is the starting data folder), with
castle's options from `args` and `--data-dir data`. An optional `mask` file
lists patterns (one a line) of what the run cannot repeat; their matches are
compared as "<masked>". On a difference the output goes to
OUT_FOLDER/actual.txt. With CASTLE_REFRESH=1 it replaces expected.txt.
"""
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# What real time and the machine's speed decide; the rest of a line is the game's.
WALL_FIGURES = re.compile(r", [0-9.]+ wall seconds \([0-9]+x\)")
DIFF_LINES = 30


def lines_of(path):
    """The file's lines, without blank ones and "#" comments."""
    if not path.exists():
        return []
    return [l for l in path.read_text().splitlines() if l.strip() and not l.lstrip().startswith("#")]


def play(castle, run_folder):
    args = shlex.split(" ".join(lines_of(run_folder / "args")))
    # Every save is synced to disk; a folder in memory, where there is one, keeps a run to seconds.
    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(prefix="castle-run-", dir=shm) as folder:
        shutil.copytree(run_folder, folder, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("expected.txt"))
        # Headless whatever display the tests run beside.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([str(castle), *args, "--data-dir", "data"], cwd=folder, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    text = WALL_FIGURES.sub("", done.stdout)
    for pattern in lines_of(run_folder / "mask"):
        text = re.sub(pattern, "<masked>", text, flags=re.MULTILINE)
    return done.returncode, text


def main():
    castle, run_folder, out_folder = (Path(a).resolve() for a in sys.argv[1:4])
    expected_path = run_folder / "expected.txt"
    actual_path = out_folder / "actual.txt"
    code, actual = play(castle, run_folder)
    if code != 0:
        out_folder.mkdir(parents=True, exist_ok=True)
        actual_path.write_text(actual)
        print(f"castle ended with exit code {code}; its output: {actual_path}\n{actual[-2000:]}")
        return 1
    if os.environ.get("CASTLE_REFRESH") == "1":
        expected_path.write_text(actual)
        print(f"refreshed {expected_path}")
        return 0
    expected = expected_path.read_text() if expected_path.exists() else ""
    if actual == expected:
        actual_path.unlink(missing_ok=True)
        return 0
    out_folder.mkdir(parents=True, exist_ok=True)
    actual_path.write_text(actual)
    diff = list(difflib.unified_diff(expected.splitlines(), actual.splitlines(),
                                     str(expected_path), str(actual_path), n=1, lineterm=""))
    print(f"the output differs from {expected_path}; actual output: {actual_path}")
    print("\n".join(diff[:DIFF_LINES]) + ("\n..." if len(diff) > DIFF_LINES else ""))
    print("if the change is meant: CASTLE_REFRESH=1 ctest --preset release -L regression")
    return 1


if __name__ == "__main__":
    sys.exit(main())
