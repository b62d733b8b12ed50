#!/usr/bin/env python3
"""tools/check-headers on a small tree of two libraries (core, and world
above it): a tree whose headers each compile alone passes, and the
precompiled sets of project headers it loads are used; a table of broken
headers each fails and is named: a missing include of a standard header, of
a project header that a precompiled set holds, and an include that reaches
upward. A second run with nothing changed compiles nothing; a header broken
after a passing run fails again, and once mended passes from the cache. A
test source that compiles only after its unity-batch neighbour is named
with --sources --tests, and not with --sources alone."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

# A header many others include, big enough that a precompiled set of it
# pays for itself.
BASE = "#pragma once\n" + "".join("inline int base%d(int x) { return x + %d; }\n" % (i, i) for i in range(12000))

GOOD = {
    "core/Base.h": BASE,
    "core/Right.h": '#pragma once\n#include <string>\ninline std::string right() { return std::to_string(1); }\n',
    "core/Left.h": '#pragma once\n#include "core/Base.h"\ninline int left() { return base2(2); }\n',
    "world/World.h": '#pragma once\n#include "core/Base.h"\n#include "core/Right.h"\ninline int world() { return base3(3); }\n',
}
# Headers that include Base.h and Right.h: the users of a set.
for i in range(8):
    GOOD["core/User%d.h" % i] = '#pragma once\n#include "core/Base.h"\n#include "core/Right.h"\n#include <vector>\n' \
        'inline std::vector<std::string> user%d() { return {right()}; }\n' % i

BROKEN = [
    # name, text, what the message must say
    ("core/NoString.h",
     '#pragma once\n#include "core/Left.h"\n#include <vector>\ninline std::string noString() { return {}; }\n',
     "string"),
    ("core/NoRight.h",
     '#pragma once\n#include "core/Left.h"\ninline int noRight() { return right().size() + left(); }\n',
     "right"),
    ("core/NoBase.h",
     '#pragma once\ninline int noBase() { return base5(5); }\n',
     "base5"),
    ("core/Upward.h",
     '#pragma once\n#include "world/World.h"\ninline int upward() { return world(); }\n',
     "world/World.h"),
]


class CheckHeaders(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.cache = os.path.join(self.dir, "cache")
        os.makedirs(os.path.join(self.dir, "tools"))
        shutil.copy(os.path.join(ROOT, "tools", "check-headers"), os.path.join(self.dir, "tools"))
        build = os.path.join(self.dir, "build")
        commands = []
        for lib, shows in (("core", ["core"]), ("world", ["core", "world"])):
            view = os.path.join(build, "views", lib)
            os.makedirs(view)
            for shown in shows:
                os.symlink(os.path.join(self.dir, shown), os.path.join(view, shown))
            commands.append({"directory": build, "file": os.path.join(self.dir, lib, "a.cpp"),
                             "command": "clang++ -D%s_EXPORTS -I%s -std=c++17 -o %s/CMakeFiles/%s.dir/a.cpp.o -c %s/%s/a.cpp"
                                        % (lib, view, lib, lib, self.dir, lib)})
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        subprocess.run(["git", "init", "-q", self.dir], check=True)
        # The graph names each header's library.
        self.write("cmake/libraries.txt", "core | core | | | the base\nworld | world | core | | above it\n")
        for name, text in GOOD.items():
            self.write(name, text)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        subprocess.run(["git", "-C", self.dir, "add", "-A"], check=False, capture_output=True)

    def run_check(self, *switches, **more):
        env = dict(os.environ, VANTOR_HEADER_CACHE=self.cache, **more)
        result = subprocess.run([os.path.join(self.dir, "tools", "check-headers")] + list(switches) +
                                [os.path.join(self.dir, "build")], env=env, capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def command_of(self, name):
        with open(os.path.join(self.dir, "build", "header-check", name + ".cpp.cmd")) as f:
            return f.read()

    def test_good_tree_passes_with_a_project_set(self):
        status, said = self.run_check()
        self.assertEqual(status, 0, said)
        self.assertIn("every header compiles on its own", said)
        # The users load a set built for their library, and that set holds
        # the header they share.
        command = self.command_of("core/User0.h")
        self.assertIn("/pch/core/", command)
        pch = command.split("-include-pch ")[1].split()[0]
        with open(pch[:-len(".pch")]) as f:
            self.assertIn("core/Base.h", f.read())
        self.assertNotIn("/pch/core/", self.command_of("core/Base.h"))
        # A header that includes <string> alone loads a standard set: what
        # <string> brings with it counts as reached.
        self.assertIn("/pch/std", self.command_of("core/Right.h"))

    def test_profile_shows_where_the_seconds_went(self):
        status, said = self.run_check(VANTOR_HEADER_PROFILE="1")
        self.assertEqual(status, 0, said)
        for phase in ("reading the tree", "building the sets", "checking the headers", "writing the result cache"):
            self.assertRegex(said, r"profile: phase %s.* cpu +[0-9.]+ s" % phase)
        # The set the users load is among those built, and each header
        # checked is counted once.
        self.assertRegex(said, r"profile:   set core/\S+ +[0-9.]+ s")
        counted = sum(int(n) for n in re.findall(r"profile: headers by \w+ +with [\w ]+? +([0-9]+),", said))
        self.assertEqual(counted, len(GOOD), said)
        self.assertNotIn("profile:", self.run_check()[1])

    def test_each_broken_header_fails(self):
        for name, text, word in BROKEN:
            with self.subTest(name):
                self.write(name, text)
                status, said = self.run_check()
                self.assertEqual(status, 1, said)
                self.assertIn("%s does not compile on its own" % name, said)
                self.assertIn(word, said)
                # Only the broken header is named.
                self.assertEqual(said.count("does not compile on its own"), 1, said)
                os.remove(os.path.join(self.dir, name))
                subprocess.run(["git", "-C", self.dir, "add", "-A"], check=True)

    def test_a_header_in_a_set_that_breaks_fails_and_passes_once_mended(self):
        self.assertEqual(self.run_check()[0], 0)
        status, said = self.run_check()
        self.assertEqual(status, 0, said)
        self.assertIn("0 to check", said)
        self.write("core/Right.h", GOOD["core/Right.h"].replace("<string>", "<cstdint>"))
        status, said = self.run_check()
        self.assertEqual(status, 1, said)
        self.assertIn("core/Right.h does not compile on its own", said)
        self.write("core/Right.h", GOOD["core/Right.h"])
        shutil.rmtree(os.path.join(self.dir, "build", "header-check"))
        status, said = self.run_check()
        self.assertEqual(status, 0, said)
        self.assertIn("0 to check, 0 unchanged, %d known from the cache" % len(GOOD), said)

    def test_a_test_source_leaning_on_its_batch_neighbour_fails_with_tests(self):
        # A test executable's unity batch: the second source uses what the
        # first one includes and its using-directive.
        self.write("tests/core/First_test.cpp", '#include <string>\nusing namespace std;\n'
                   'string first() { return "1"; }\n')
        self.write("tests/core/Second_test.cpp", '#include "core/Left.h"\nstring second() { return to_string(left()); }\n')
        build = os.path.join(self.dir, "build")
        unity = os.path.join(build, "tests", "CMakeFiles", "core_tests.dir", "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))
        with open(unity, "w") as f:
            f.write("".join('#include "%s/tests/core/%s_test.cpp"\n' % (self.dir, n) for n in ("First", "Second")))
        with open(os.path.join(build, "compile_commands.json")) as f:
            commands = json.load(f)
        commands.append({"directory": build, "file": unity,
                         "command": "clang++ -I%s/views/core -std=c++17 -o tests/CMakeFiles/core_tests.dir/Unity/"
                                    "unity_0_cxx.cxx.o -c %s" % (build, unity)})
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        status, said = self.run_check("--sources")
        self.assertEqual(status, 0, said)
        self.assertNotIn("tests/core/", said)
        status, said = self.run_check("--sources", "--tests")
        self.assertEqual(status, 1, said)
        self.assertIn("sources/tests/core/Second_test.cpp does not compile on its own", said)
        self.assertEqual(said.count("does not compile on its own"), 1, said)
        self.write("tests/core/Second_test.cpp", '#include "core/Left.h"\n#include <string>\n'
                   'std::string second() { return std::to_string(left()); }\n')
        status, said = self.run_check("--sources", "--tests")
        self.assertEqual(status, 0, said)
        self.assertIn("the tests' too", said)
        # The tests' sources come only with the libraries' and programs'.
        self.assertEqual(self.run_check("--tests")[0], 2)


if __name__ == "__main__":
    unittest.main()
