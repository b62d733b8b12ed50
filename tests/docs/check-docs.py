#!/usr/bin/env python3
"""Checks that the pages under docs/ and the README stay true to the tree:

  - every top-level folder has its row in docs/layout.md;
  - the library table of docs/layout.md has a row for every library the
    build declares, with the folder and the libraries it stands on that the
    build gives it, and no row for any other;
  - every program of tools/ and programs/ has a page docs/tools/<program>.md,
    and every page there a line in docs/tools/README.md;
  - for each program of the table below, the first code block under the
    page's "## Synopsis" is exactly what `PROGRAM --help` prints (standard
    output, status 0), each further help command's text (a vntprobe
    family's) appears verbatim in the page, and an unknown option ends the
    program with status 2 and its usage on standard error;
  - every relative link of README.md and docs/ names a file or folder that
    exists, and an anchor names a heading of that page;
  - every line of docs/limits.md ends with the code that holds it, in
    parentheses: symbols (`Class`, `Class::member`, `function`, `CONSTANT`)
    that the tracked C++ or Python sources define or use outside comments
    and strings, or tests (`Suite.Case`: a GoogleTest case, a Python test
    method, or a CTest test the CMake files register).

    check-docs.py ROOT LIBRARIES NAME=PATH...

LIBRARIES is the build's list of its libraries (vantor-libraries.txt in the
build folder: a line "name|folder|deps" each, cmake/VantorLibraries.cmake).
NAME=PATH gives the built program NAME (vantor, vnthost, ...). Prints one
line per fault and exits 1 when there is any."""

import concurrent.futures
import os
import re
import subprocess
import sys
import threading

# The programs whose --help is checked: (page, command, extra help commands).
# A command's first word is a built program's NAME or a path in the tree.
PROGRAMS = [
    ("vantor", ["vantor"], []),
    ("vantor_versionblock", ["vantor_versionblock"], []),
    ("vnthost", ["vnthost"], []),
    ("vntprobe", ["vntprobe"],
     [["vntprobe", family] for family in ("ui", "mfc", "edit", "gl-caps", "texture", "device", "mesh",
                                          "scenegraph", "chunks", "snapshot", "gui")]),
    ("vntui", ["vntui"], []),
    ("vntpeer", ["vntpeer"], []),
    ("physicsbench", ["physicsbench"], []),
    ("transportbench", ["transportbench"], []),
    ("gdibench", ["gdibench"], []),
    ("uibench", ["uibench"], []),
    ("studiobench", ["studiobench"], []),
    ("scriptbench", ["scriptbench"], []),
    ("automationbench", ["automationbench"], []),
    ("placebench", ["placebench"], []),
    ("renderbench", ["renderbench"], []),
    ("make-content", ["make-content"], []),
    ("run", ["tools/run"], []),
    ("check-headers", ["tools/check-headers"], []),
    ("check-release", ["tools/check-release"], []),
    ("test", ["tools/test"], []),
    ("x11-session", ["tools/x11-session"], []),
    ("fuzz", ["tools/fuzz"], []),
    ("ci-cost", ["tools/ci-cost"], []),
    ("check-layers", ["tools/check-layers"], []),
    ("lint", ["tools/lint"], []),
    ("install-deps", ["tools/install-deps"], []),
    ("physicspeerbench", ["tools/physicspeerbench"], []),
    ("physicsthreadbench", ["tools/physicsthreadbench"], []),
    ("placepeerbench", ["tools/placepeerbench"], []),
    ("studiostartbench", ["tools/studiostartbench"], []),
    ("studioplacebench", ["tools/studioplacebench"], []),
    ("webmemorybench", ["tools/webmemorybench"], []),
    ("serverbench", ["tools/serverbench/serverbench"], []),
    ("chatflood", ["tools/chatflood/run.sh"], []),
    ("attackbench", ["tools/attackbench/run.sh"], []),
    ("make-layout-doc", ["tools/make-layout-doc"], []),
    ("joinbench", ["tools/joinbench/joinbench"], []),
    ("relay", ["tools/joinbench/relay.py"], []),
    ("rescomp", ["tools/rescomp/rescomp.py"], []),
    ("make-effect-textures", ["tools/content/make-effect-textures.py"], []),
    ("make-gui-images", ["tools/content/make-gui-images.py"], []),
    ("make-hud-assets", ["tools/content/make-hud-assets.py"], []),
    ("make-projectiles", ["tools/content/make-projectiles.py"], []),
    ("make-stock-sounds", ["tools/content/make-stock-sounds.py"], []),
    ("make-surface-textures", ["tools/content/make-surface-textures.py"], []),
    ("make-test-images", ["tools/content/make-test-images.py"], []),
    ("make-tool-cursors", ["tools/content/make-tool-cursors.py"], []),
    ("make-brick-on-plate", ["tools/fixtures/make-brick-on-plate.py"], []),
    ("make-image-set", ["tools/content/make-image-set.py"], []),
    ("make-ribbon-images", ["tools/content/make-ribbon-images.py"], []),
    ("make-theme-image-set", ["tools/content/make-theme-image-set.py"], []),
    ("vantor_installtext", ["vantor_installtext"], []),
    ("make-desktop-icons", ["tools/content/make-desktop-icons.py"], []),
    ("class-images", ["res/art/class_images.py"], []),
]

# Programs that pass unknown options on instead of refusing them: tools/run
# hands its arguments to vnthost after building it.
PASS_OPTIONS_ON = {"run"}

faults = []
_faults_lock = threading.Lock()


def fault(text):
    with _faults_lock:
        faults.append(text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def tracked(root):
    """Tracked files and untracked ones git does not ignore, or None
    outside a checkout."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return [line for line in out.stdout.splitlines() if line]


def check_folders(root, files):
    layout = read(os.path.join(root, "docs", "layout.md"))
    if files is not None:
        folders = sorted({f.split("/")[0] for f in files if "/" in f})
    else:
        folders = sorted(e for e in os.listdir(root)
                         if os.path.isdir(os.path.join(root, e)) and e not in (".git", "build", ".cache"))
    for folder in folders:
        if "| `%s/` |" % folder not in layout:
            fault("docs/layout.md: no row for the top-level folder %s/" % folder)


# The library table of docs/layout.md lies between these lines
# (tools/make-layout-doc writes it).
TABLE_BEGIN = "<!-- The rows below are written by tools/make-layout-doc from cmake/libraries.txt. -->"
TABLE_END = "<!-- End of the written rows. -->"


def check_libraries(root, declared_path):
    """The rows of the library table against the libraries the build
    declares: the same names, folders and dependencies (in any order)."""
    declared = {}
    try:
        listed = read(declared_path).splitlines()
    except OSError as e:
        fault("%s: %s (configure the build first)" % (declared_path, e.strerror))
        return
    for line in listed:
        name, folder, deps = line.split("|")
        declared[name] = (folder, set(deps.split()))
    layout = read(os.path.join(root, "docs", "layout.md"))
    if layout.count(TABLE_BEGIN) != 1 or layout.count(TABLE_END) != 1:
        fault("docs/layout.md: no library table between the lines tools/make-layout-doc writes it between")
        return
    rows = {}
    for line in layout.split(TABLE_BEGIN)[1].split(TABLE_END)[0].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue
        deps = set(re.findall(r"`([^`]+)`", cells[2]))
        rows[cells[0].strip("`")] = (cells[1].strip("`"), deps)
    for name, (folder, deps) in sorted(declared.items()):
        if name not in rows:
            fault("docs/layout.md: no row for the library %s (tools/make-layout-doc writes the table)" % name)
            continue
        shown_folder, shown_deps = rows[name]
        if shown_folder != folder:
            fault("docs/layout.md: the row of %s names the folder %s; the build's is %s" % (name, shown_folder, folder))
        if shown_deps != deps:
            fault("docs/layout.md: the row of %s says it stands on %s; the build says %s" %
                  (name, ", ".join(sorted(shown_deps)) or "nothing", ", ".join(sorted(deps)) or "nothing"))
    for name in sorted(set(rows) - set(declared)):
        fault("docs/layout.md: a row for %s, which the build does not declare" % name)


def programs_of_tree(root, files):
    """The program names of tools/ and programs/: executable files, Python
    files run as programs, and executables the build makes."""
    names = set()
    candidates = files if files is not None else [
        os.path.relpath(os.path.join(d, f), root)
        for top in ("tools", "programs") for d, _, fs in os.walk(os.path.join(root, top)) for f in fs]
    for rel in candidates:
        if not (rel.startswith("tools/") or rel.startswith("programs/")):
            continue
        path = os.path.join(root, rel)
        if not os.path.isfile(path):
            continue
        base = os.path.basename(rel)
        if base == "CMakeLists.txt":
            names.update(re.findall(r"^\s*add_executable\(\s*([\w.-]+)", read(path), re.M))
        elif base.endswith(".py"):
            if re.search(r"^if __name__ == ['\"]__main__['\"]", read(path), re.M):
                names.add(base[:-3])
        elif os.access(path, os.X_OK) and "." not in base:
            names.add(base)
    return names


def check_index(root):
    """Every page under docs/tools/ has its line in that folder's index."""
    pages = os.path.join(root, "docs", "tools")
    if not os.path.isfile(os.path.join(pages, "README.md")):
        fault("docs/tools/README.md: missing")
        return
    index = read(os.path.join(pages, "README.md"))
    linked = set(re.findall(r"\]\(([\w.-]+\.md)\)", index))
    for page in sorted(os.listdir(pages)):
        if page.endswith(".md") and page != "README.md" and page not in linked:
            fault("docs/tools/README.md: no line for %s" % page)


def synopsis(page_text):
    """The first fenced code block after "## Synopsis", or None."""
    m = re.search(r"^## Synopsis\n+```[^\n]*\n(.*?)^```", page_text, re.M | re.S)
    return m.group(1) if m else None


def run(root, built, command, option):
    """The finished process of command with option, or None after a fault."""
    first = command[0]
    if first in built:
        argv = [built[first]] + command[1:]
    else:
        path = os.path.join(root, first)
        argv = ([sys.executable, path] if first.endswith(".py") else [path]) + command[1:]
    env = dict(os.environ, COLUMNS="80")
    # No display and no session bus: --help must not need them.
    env.pop("DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    try:
        return subprocess.run(argv + [option], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              env=env, timeout=60, cwd=root)
    except (OSError, subprocess.TimeoutExpired) as e:
        fault("%s %s: %s" % (" ".join(command), option, e))
        return None


def run_help(root, built, command):
    out = run(root, built, command, "--help")
    if out is None:
        return None
    if out.returncode != 0:
        fault("%s --help: status %d, %s" % (" ".join(command), out.returncode, out.stderr.strip()[:200]))
        return None
    if not out.stdout.strip():
        fault("%s --help: printed nothing" % " ".join(command))
        return None
    return out.stdout


def check_refusal(command, helped, out):
    """The answer to an unknown option: status 2, nothing on standard
    output, and the usage's first line on standard error."""
    if out is None:
        return
    first = helped.splitlines()[0]
    if out.returncode != 2 or out.stdout or first not in out.stderr:
        fault("%s --no-such-option: status %d, %d characters on standard output; expected status 2, "
              "nothing there and the usage on standard error" % (" ".join(command), out.returncode, len(out.stdout)))


def check_programs(root, built, files):
    pages = os.path.join(root, "docs", "tools")
    for name in sorted(programs_of_tree(root, files)):
        if not os.path.isfile(os.path.join(pages, name + ".md")):
            fault("docs/tools/%s.md: no page for the program %s" % (name, name))
    # The programs run a few at a time: most of their time is start-up.
    commands = [tuple(c) for _, command, extra in PROGRAMS for c in [command] + extra]
    refusing = [tuple(command) for page, command, _ in PROGRAMS if page not in PASS_OPTIONS_ON]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        helps = pool.map(lambda c: run_help(root, built, list(c)), commands)
        refusals = pool.map(lambda c: run(root, built, list(c), "--no-such-option"), refusing)
        helps = dict(zip(commands, helps))
        refusals = dict(zip(refusing, refusals))
    for page, command, extra in PROGRAMS:
        path = os.path.join(pages, page + ".md")
        if not os.path.isfile(path):
            fault("docs/tools/%s.md: missing" % page)
            continue
        text = read(path)
        shown = synopsis(text)
        if shown is None:
            fault("docs/tools/%s.md: no code block under ## Synopsis" % page)
        helped = helps[tuple(command)]
        if shown is not None and helped is not None and shown != helped:
            fault("docs/tools/%s.md: the synopsis is not what %s --help prints:\n%s" %
                  (page, " ".join(command), helped))
        if helped is not None and page not in PASS_OPTIONS_ON:
            check_refusal(command, helped, refusals[tuple(command)])
        for more in extra:
            helped = helps[tuple(more)]
            if helped is not None and helped not in text:
                fault("docs/tools/%s.md: %s --help is not in the page:\n%s" % (page, " ".join(more), helped))


def anchors(text):
    """The anchors of a page's headings: lower case, punctuation dropped,
    blanks as dashes."""
    found = set()
    for title in re.findall(r"^#+\s+(.*?)\s*$", text, re.M):
        slug = re.sub(r"[^\w\- ]", "", title.lower().replace("`", "")).replace(" ", "-")
        found.add(slug)
    return found


def check_links(root):
    pages = [os.path.join(root, "README.md")]
    for d, _, fs in os.walk(os.path.join(root, "docs")):
        pages += [os.path.join(d, f) for f in fs if f.endswith(".md")]
    for page in sorted(pages):
        text = read(page)
        # Code spans and blocks hold commands, not links.
        prose = re.sub(r"```.*?```", "", text, flags=re.S)
        prose = re.sub(r"`[^`\n]*`", "", prose)
        for target in re.findall(r"\]\(([^)\s]+)\)", prose):
            if re.match(r"^[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), file_part)) if file_part else page
            where = os.path.relpath(page, root)
            if not os.path.exists(resolved):
                fault("%s: the link %s leads nowhere" % (where, target))
            elif anchor and resolved.endswith(".md") and anchor not in anchors(read(resolved)):
                fault("%s: the link %s names no heading" % (where, target))


# The code that holds a line of docs/limits.md: a parenthesis of code spans
# ending the line.
HOLDERS = re.compile(r"\(((?:`[^`\n]+`)(?:, `[^`\n]+`)*)\)\.?$")
SYMBOL = re.compile(r"^[A-Za-z_]\w*(?:::~?[A-Za-z_]\w*)*$")
TEST = re.compile(r"^[A-Za-z_]\w*\.[A-Za-z_]\w*$")
CODE_FILES = (".h", ".hpp", ".cpp", ".inl", ".py")
COMMENTS = {
    "c": re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S),
    "py": re.compile(r'#[^\n]*'),
}
DECLARES = re.compile(r"\b(?:class|struct|union|namespace|enum(?:\s+class)?)\s+(\w+)")
# Overlapping, so that A::B::c gives both (A, B) and (B, c).
QUALIFIED = re.compile(r"(?=\b(\w+)\s*::\s*(~?\w+))")
GTEST = re.compile(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)")
CTEST = re.compile(r"\b(?:add_test|vantor_x11_test)\(\s*NAME\s+([\w.-]+)")
PYTEST = re.compile(r"^class (\w+)\(.*?(?=^class |\Z)", re.M | re.S)


def code_of(text, python):
    """TEXT without its comments (and, for C++, its string literals)."""
    return COMMENTS["py" if python else "c"].sub(" ", text)


def limit_lines(root):
    """(line number, text) of each bullet of docs/limits.md."""
    text = read(os.path.join(root, "docs", "limits.md"))
    return [(n, line) for n, line in enumerate(text.splitlines(), 1) if line.startswith("- ")]


def limit_holders(root):
    """{name: [line numbers]} of the code each line of docs/limits.md names."""
    wanted = {}
    for n, line in limit_lines(root):
        m = HOLDERS.search(line)
        if not m:
            fault("docs/limits.md:%d: no (`symbol`) or (`Suite.Case`) at the end naming what holds it" % n)
            continue
        for name in re.findall(r"`([^`]+)`", m.group(1)):
            if SYMBOL.match(name) or TEST.match(name):
                wanted.setdefault(name, []).append(n)
            else:
                fault("docs/limits.md:%d: `%s` is neither a symbol nor a test name" % (n, name))
    return wanted


def code_names(root, files, pairs):
    """(identifiers, tests, pairs found) of the tree's code: the identifiers
    outside comments and strings, the test names, and those of PAIRS
    (scope, member) written together or found as the member in a file that
    declares the scope."""
    if files is None:
        files = [os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root)
                 if ".git" not in d.split(os.sep) for f in fs]
    identifiers, tests, found = set(), set(), set()
    for rel in files:
        path = os.path.join(root, rel)
        base = os.path.basename(rel)
        if not os.path.isfile(path):
            continue
        if base == "CMakeLists.txt" or base.endswith(".cmake"):
            tests.update(CTEST.findall(read(path)))
            continue
        if not rel.endswith(CODE_FILES):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            python = rel.endswith(".py")
            text = code_of(f.read(), python)
        words = set(re.findall(r"~?\b[A-Za-z_]\w*", text))
        identifiers |= words
        if python:
            for m in PYTEST.finditer(text):
                tests.update("%s.%s" % (m.group(1), t) for t in re.findall(r"^\s+def (test\w*)\(", m.group(0), re.M))
        else:
            tests.update("%s.%s" % t for t in GTEST.findall(text))
        if pairs:
            found |= set(QUALIFIED.findall(text)) & pairs
            declared = set(DECLARES.findall(text))
            found |= {p for p in pairs if p[0] in declared and p[1] in words}
    return identifiers, tests, found


def check_limits(root, files):
    """Each line of docs/limits.md names the code that holds it, and that
    code is in the tree."""
    wanted = limit_holders(root)
    pairs = {tuple(name.split("::")[-2:]) for name in wanted if "::" in name}
    identifiers, tests, found = code_names(root, files, pairs)
    for name, lines in sorted(wanted.items()):
        parts = name.split("::")
        if TEST.match(name):
            ok = name in tests
        else:
            ok = all(p in identifiers for p in parts) and (len(parts) == 1 or tuple(parts[-2:]) in found)
        if not ok:
            fault("docs/limits.md:%s: `%s` names no %s in the tree" %
                  (",".join(map(str, lines)), name, "test" if TEST.match(name) else "symbol"))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    built = {}
    for arg in sys.argv[3:]:
        name, _, path = arg.partition("=")
        built[name] = path
    files = tracked(root)
    check_folders(root, files)
    check_libraries(root, sys.argv[2])
    check_programs(root, built, files)
    check_index(root)
    check_links(root)
    check_limits(root, files)
    for line in faults:
        print(line)
    if faults:
        return 1
    print("docs: every folder, library, program page, link and limit checks out")
    return 0


if __name__ == "__main__":
    sys.exit(main())
