#!/usr/bin/env python3
"""The resources' art scripts answer a command line before they draw:
--help prints the usage and a bad command line is refused, and neither
writes a file."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "res", "art")
SCRIPTS = ["generate.py", "class_images.py"]


def snapshot(folder):
    """Every file under FOLDER with its size and time of change."""
    found = {}
    for d, _, fs in os.walk(folder):
        for f in fs:
            info = os.stat(os.path.join(d, f))
            found[os.path.relpath(os.path.join(d, f), folder)] = (info.st_size, info.st_mtime_ns)
    return found


class CommandLine(unittest.TestCase):
    def test_help_and_refusals_write_nothing(self):
        # (arguments, status, the usage on standard output or on standard error)
        cases = [(["--help"], 0, "stdout"), (["--no-such-option"], 2, "stderr"), (["extra"], 2, "stderr"),
                 (["--help", "extra"], 2, "stderr")]
        with tempfile.TemporaryDirectory() as folder:
            # The scripts write beside themselves: copies in a folder of
            # their own, with one map each would otherwise rewrite.
            for name in SCRIPTS + ["class_images.pxm", "tb_standard.pxm"]:
                shutil.copy(os.path.join(ART, name), folder)
            before = snapshot(folder)
            for script in SCRIPTS:
                for args, status, stream in cases:
                    with self.subTest(script=script, args=args):
                        done = subprocess.run([sys.executable, os.path.join(folder, script)] + args,
                                              capture_output=True, text=True, env=dict(os.environ,
                                              PYTHONDONTWRITEBYTECODE="1"))
                        self.assertEqual(done.returncode, status, done.stderr)
                        shown = done.stdout if stream == "stdout" else done.stderr
                        other = done.stderr if stream == "stdout" else done.stdout
                        self.assertTrue(shown.startswith("usage: python3 res/art/" + script + "\n"), shown)
                        self.assertEqual(other, "")
                        self.assertEqual(snapshot(folder), before)


if __name__ == "__main__":
    unittest.main()
