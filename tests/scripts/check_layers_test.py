#!/usr/bin/env python3
"""The include check on a small tree of its own: which include lines of a
layer it refuses, and that it is quiet on a clean tree.

usage: check_layers_test.py CHECK_LAYERS"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

script = sys.argv.pop(1) if len(sys.argv) > 1 else str(pathlib.Path(__file__).resolve().parents[2] / "scripts/check_layers")


def run(files):
    """Runs the check over a tree of engine, core, war and defence holding files; (exit code, lines)."""
    with tempfile.TemporaryDirectory() as d:
        root = pathlib.Path(d)
        (root / "layers.txt").write_text("# bottom up\nengine\ncore\nwar\ndefence\napp\n")
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        p = subprocess.run([sys.executable, script, str(root)], capture_output=True, text=True)
        return p.returncode, p.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_allowed_includes_leave_it_quiet(self):
        code, lines = run({
            "war/waves/spawner.cpp": '#include "war/waves/spawner.h"\n#include "core/x.h"\n#include "engine/y.h"\n'
                                     '#include "../siege/ram.h"\n#include "./spawner.h"\n#include <vector>\n',
            "war/waves/spawner.h": '#include "spawner_parts.h"\n',
            "defence/a.h": '#include "war/waves/spawner.h"\n',
            # The window front end sees every layer below the top one, and the top layer sees it.
            "window/w.cpp": '#include "defence/a.h"\n#include "window/w.h"\n',
            "app/main.cpp": '#include "window/w.h"\n#include "defence/a.h"\n',
        })
        self.assertEqual((code, lines), (0, []))

    def test_refused_includes_are_each_named_with_their_line(self):
        cases = [  # (file, include, what the line says)
            ("war/a.cpp", "defence/x.h", "war may not include defence: it comes later in layers.txt"),
            ("war/a.cpp", "tests/support/x.h", "war may not include tests"),
            ("war/a.cpp", "../defence/x.h", "war may not climb out of its folder by a relative include (it reaches defence)"),
            ("war/waves/a.cpp", "../../defence/x.h", "(it reaches defence)"),
            # A climb to a lower layer is refused too: that layer is reached by its own name.
            ("war/waves/a.h", "../../core/x.h", "(it reaches core)"),
            ("war/waves/a.h", "../../../outside.h", "(it reaches outside the tree)"),
            ("war/waves/a.h", "sub/../../../defence/x.h", "(it reaches defence)"),
            ("defence/a.cpp", "window/w.h", "defence may not include window: it comes later in layers.txt"),
            ("window/a.cpp", "app/x.h", "window may not include app: it comes later in layers.txt"),
            ("window/a.cpp", "tests/support/x.h", "window may not include tests"),
            ("window/a.cpp", "../defence/x.h", "window may not climb out of its folder"),
        ]
        for file, target, says in cases:
            with self.subTest(file=file, include=target):
                code, lines = run({file: f'// first\n#include "{target}"\n'})
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f'{file}:2: #include "{target}"'), lines[0])
                self.assertIn(says, lines[0])


if __name__ == "__main__":
    unittest.main()
