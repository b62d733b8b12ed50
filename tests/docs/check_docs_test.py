#!/usr/bin/env python3
"""check-docs.py's check of docs/limits.md: each line names the code that
holds it, and a symbol or test that the tree lacks fails the check."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("check_docs", os.path.join(HERE, "check-docs.py"))
spec = importlib.util.spec_from_loader("check_docs", loader)
check_docs = importlib.util.module_from_spec(spec)
loader.exec_module(check_docs)

# A small tree: a class with members declared in its header and one defined
# in its source, another class, a name only a comment mentions, one only a
# string holds, a GoogleTest case, a CTest
# test and a Python test method.
TREE = {
    "src/Widget.h": "#pragma once\nclass Widget {\npublic:\n    void paint();\n"
                    "    static const int kLimit = 3;\n};\n",
    "src/Widget.cpp": '#include "src/Widget.h"\n// ghostFunction is only talked about.\n'
                      'void Widget::draw() { const char* s = "phantomName"; }\n',
    "src/Gear.h": "#pragma once\nstruct Gear {\n    void spin();\n};\n",
    "tests/Widget_test.cpp": "TEST(Widget, Paints) {}\n",
    "tests/CMakeLists.txt": "add_test(NAME docs.Pages COMMAND check)\n",
    "tools/tool_test.py": "class Tool(unittest.TestCase):\n    def test_runs(self):\n        pass\n",
}


class Limits(unittest.TestCase):
    def faults_for(self, line):
        with tempfile.TemporaryDirectory() as root:
            for name, text in dict(TREE, **{"docs/limits.md": "# Limits\n\n" + line + "\n"}).items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(text)
            del check_docs.faults[:]
            check_docs.check_limits(root, None)
            return list(check_docs.faults)

    def test_each_line_names_code_the_tree_has(self):
        # (what, the line, what the one fault says, or None for none)
        cases = [
            ("symbols and tests that exist",
             "- Widgets do not fly (`Widget`, `Widget::paint`, `Widget::draw`, `Widget::kLimit`, "
             "`Widget.Paints`, `docs.Pages`, `Tool.test_runs`).", None),
            ("a class the tree lacks", "- Gadgets do not fly (`Gadget::paint`).",
             "docs/limits.md:3: `Gadget::paint` names no symbol in the tree"),
            ("a member of another class", "- Widgets do not spin (`Widget::spin`).",
             "`Widget::spin` names no symbol"),
            ("a name only a comment mentions", "- Ghosts do not exist (`ghostFunction`).",
             "`ghostFunction` names no symbol"),
            ("a name only a string holds", "- Phantoms do not exist (`phantomName`).",
             "`phantomName` names no symbol"),
            ("a test the tree lacks", "- Widgets do not fly (`Widget.Flies`).",
             "`Widget.Flies` names no test"),
            ("a line without its code", "- Widgets do not fly.",
             "docs/limits.md:3: no (`symbol`) or (`Suite.Case`) at the end"),
            ("a code span that is no name", "- Widgets do not fly (`widget --fly`).",
             "`widget --fly` is neither a symbol nor a test name"),
        ]
        for what, line, said in cases:
            with self.subTest(what):
                faults = self.faults_for(line)
                if said is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(said, faults[0])


if __name__ == "__main__":
    unittest.main()
