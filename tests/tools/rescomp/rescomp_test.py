#!/usr/bin/env python3
"""rescomp's build-time checks: a (type, id) defined in two modules, a text
file whose last line has no carriage return, and a required id that is
missing, and a tool bar whose bitmap does not match it each fail with a
line that names what and where; a good
description compiles, and a failed run leaves an earlier output as it was."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
RESCOMP = os.path.join(ROOT, "tools", "rescomp", "rescomp.py")


class Rescomp(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return path

    @staticmethod
    def read(path):
        with open(path) as f:
            return f.read()

    def run_rescomp(self, source, *extra):
        out = os.path.join(self.dir.name, "out.cpp")
        args = [sys.executable, RESCOMP, source, "--module", "m", "--function", "registerM",
                "--out", out, "--header", os.path.join(self.dir.name, "out.h")] + list(extra)
        done = subprocess.run(args, capture_output=True, text=True)
        return done.returncode, done.stderr, out

    def test_a_string_defined_in_two_modules_fails_naming_type_id_and_files(self):
        toolkit = self.write("toolkit.vres", 'STRING 9172 "x"\nSTRING 9173 "Are you sure?"\n')
        second = self.write("second.vres", 'STRING 100 "fine"\n\nSTRING 9173 "again"\n')
        status, errors, out = self.run_rescomp(second, "--against", toolkit)
        self.assertNotEqual(status, 0)
        lines = [l for l in errors.splitlines() if "9173" in l]
        self.assertEqual(len(lines), 1, errors)
        self.assertIn("STRING 9173", lines[0])
        self.assertIn("second.vres:3", lines[0])
        self.assertIn(toolkit, lines[0])
        self.assertIn("toolkit.vres:2", lines[0])
        self.assertFalse(os.path.exists(out), "no output after a failed check")

    def test_a_textfile_whose_last_line_lacks_a_carriage_return_fails(self):
        cases = [(b"[A]\r\nKEY=1\r\n", True), (b"[A]\r\nKEY=1\r", True), (b"[A]\r\nKEY=1", False),
                 (b"[A]\nKEY=1\n", False), (b"", True)]
        for data, good in cases:
            self.write("theme.ini", data)
            source = self.write("t.vres", 'TEXTFILE "THEME_INI" "theme.ini"\n')
            status, errors, _ = self.run_rescomp(source)
            self.assertEqual(status == 0, good, (data, errors))
            if not good:
                self.assertIn("TEXTFILE \"THEME_INI\"", errors)
                self.assertIn("carriage return", errors)

    def test_a_duplicate_within_one_file_and_a_missing_required_id_fail(self):
        source = self.write("d.vres", 'MENU 5 { ITEM 1 "a" }\nMENU 5 { ITEM 2 "b" }\n')
        status, errors, _ = self.run_rescomp(source)
        self.assertNotEqual(status, 0)
        self.assertIn("MENU 5 is defined twice", errors)
        self.write("b.pxm", "size 32 15\npalette\n. 0 0 0\npixels\n" + ("." * 32 + "\n") * 15)
        source = self.write("r.vres", 'STRING 1 "one"\nTOOLBAR 128 16 15 { 1, SEPARATOR, 2 }\nBITMAP 128 "b.pxm"\n')
        required = self.write("required.txt", "STRING 1-2\nTOOLBAR 128\n")
        status, errors, _ = self.run_rescomp(source, "--require", required)
        self.assertNotEqual(status, 0)
        self.assertIn("STRING 2 is required", errors)
        self.assertNotIn("TOOLBAR", errors)

    def test_a_tool_bar_needs_a_bitmap_of_one_cell_per_button(self):
        self.write("two.pxm", "size 32 15\npalette\n. 0 0 0\npixels\n" + ("." * 32 + "\n") * 15)
        cases = [('TOOLBAR 7 16 15 { 1, SEPARATOR, 2 }\nBITMAP 7 "two.pxm"\n', None),
                 ('TOOLBAR 7 16 15 { 1, 2, 3 }\nBITMAP 7 "two.pxm"\n', "needs 48x15 (3 buttons of 16x15)"),
                 ('TOOLBAR 7 16 16 { 1, 2 }\nBITMAP 7 "two.pxm"\n', "is 32x15"),
                 ('TOOLBAR 7 16 15 { 1, 2 }\nBITMAP 8 "two.pxm"\n', "TOOLBAR 7 has no BITMAP 7")]
        for text, fault in cases:
            status, errors, _ = self.run_rescomp(self.write("tb.vres", text))
            self.assertEqual(status == 0, fault is None, (text, errors))
            if fault:
                self.assertIn(fault, errors)

    def test_a_menu_like_another_repeats_its_bytes_and_needs_it_defined_first(self):
        source = self.write("l.vres", 'MENU 1 { POPUP "&File" { ITEM 5 "&New" CHECKED } }\nMENU 2 LIKE 1\n')
        status, errors, out = self.run_rescomp(source)
        self.assertEqual(status, 0, errors)
        text = self.read(out)
        arrays = [a.split("};")[0] for a in text.split("const unsigned char ")[1:]]
        self.assertEqual(len(arrays), 2, text)
        self.assertEqual(arrays[0].split("=", 1)[1], arrays[1].split("=", 1)[1])
        self.assertIn(", 2, nullptr, 1033, r1,", text)
        for text in ['MENU 2 LIKE 1\nMENU 1 { ITEM 5 "a" }\n', 'MENU 2 LIKE 3\n']:
            status, errors, _ = self.run_rescomp(self.write("l.vres", text))
            self.assertEqual(status, 1, text)
            self.assertIn("is not defined before it", errors)

    def test_bad_input_gets_a_clear_line_not_a_trace(self):
        cases = ['STRING 9173 "unterminated\n', 'BITMAP 1 "missing.pxm"\n', 'FROB 1\n',
                 'STRING 0 "zero id"\n', 'CURSOR 1 "c.pxm" HOTSPOT 40 0\n']
        self.write("c.pxm", "size 2 1\npalette\n. 0 0 0 0\npixels\n..\n")
        for text in cases:
            status, errors, _ = self.run_rescomp(self.write("bad.vres", text))
            self.assertEqual(status, 1, text)
            self.assertTrue(errors.startswith("rescomp: "), errors)
            self.assertNotIn("Traceback", errors)

    def test_a_failed_run_keeps_the_previous_output(self):
        good = self.write("g.vres", 'STRING 1 "one"\n')
        status, errors, out = self.run_rescomp(good)
        self.assertEqual(status, 0, errors)
        before = self.read(out)
        self.assertIn("registerResourceModule", before)
        status, _, _ = self.run_rescomp(self.write("g.vres", 'STRING 1 "one"\nSTRING 1 "two"\n'))
        self.assertNotEqual(status, 0)
        self.assertEqual(self.read(out), before)
        self.assertEqual([n for n in os.listdir(self.dir.name) if ".tmp" in n], [])


if __name__ == "__main__":
    unittest.main()
