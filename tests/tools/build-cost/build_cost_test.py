#!/usr/bin/env python3
"""build-cost's figures: a unit's trace scaled to the CPU seconds the
compile-times log gives it (front end, back end and headers alike), the
trace's own seconds for a unit the log does not name, the last of two
compiles of one file, and the compiler launcher's line in that log."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BUILD_COST = os.path.join(ROOT, "tools", "build-cost")
LAUNCH = os.path.join(ROOT, "cmake", "ccache-launch")


def trace(total, front, back, header_seconds):
    # Microseconds, as clang writes them: the unit reads one outside header.
    return {"traceEvents": [
        {"name": "Total ExecuteCompiler", "dur": total * 1e6},
        {"name": "Total Frontend", "dur": front * 1e6},
        {"name": "Total Backend", "dur": back * 1e6},
        {"name": "Source", "ph": "X", "ts": 0, "dur": header_seconds * 1e6,
         "args": {"detail": "/usr/include/heavy.h"}},
    ]}


class BuildCost(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.build = self.dir.name

    def unit(self, target, name, events):
        folder = os.path.join(self.build, "lib", "CMakeFiles", target + ".dir")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(events, f)
        open(os.path.join(folder, name + ".o"), "w").close()
        return os.path.join(folder, name + ".o")

    def report(self):
        done = subprocess.run([sys.executable, BUILD_COST, self.build, "--root", self.build],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_figures_are_cpu_seconds_where_the_log_has_them(self):
        # Loaded: 40 s elapsed for 10 CPU-s. Idle: no log line, its trace stands.
        loaded = self.unit("slow", "a.cpp", trace(40, 8, 32, 20))
        self.unit("idle", "b.cpp", trace(6, 3, 3, 2))
        with open(os.path.join(self.build, "compile-times.log"), "w") as f:
            f.write("30.00 1.00 %s\n" % loaded)  # an earlier compile of the same file
            f.write("9.00 1.00 %s\n" % loaded)
            f.write("not a line\n")
        out = self.report()
        cases = [
            "total units=2 seconds=16.0 cpu-timed=1",
            "target slow seconds=10.0 front=2.0 back=8.0 units=1",
            "target idle seconds=6.0 front=3.0 back=3.0 units=1",
            "header /usr/include/heavy.h seconds=7.0 units=2",
        ]
        for line in cases:
            self.assertIn(line, out.splitlines(), out)

    def test_the_launcher_logs_each_compile(self):
        source = os.path.join(self.build, "unit.cpp")
        with open(source, "w") as f:
            f.write("int f() { return 1; }\n")
        log = os.path.join(self.build, "times.log")
        env = dict(os.environ, VANTOR_COMPILE_TIMES=log, CCACHE_DISABLE="1")
        done = subprocess.run([LAUNCH, ROOT, "c++", "-c", "unit.cpp", "-o", "unit.o"], cwd=self.build, env=env,
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        failed = subprocess.run([LAUNCH, ROOT, "c++", "-c", "missing.cpp", "-o", "missing.o"], cwd=self.build,
                                env=env, capture_output=True, text=True)
        self.assertNotEqual(failed.returncode, 0)
        with open(log) as f:
            lines = [line.split() for line in f]
        self.assertEqual([line[2] for line in lines],
                         [os.path.join(self.build, "unit.o"), os.path.join(self.build, "missing.o")])
        self.assertGreater(float(lines[0][0]) + float(lines[0][1]), 0.0)


if __name__ == "__main__":
    unittest.main()
