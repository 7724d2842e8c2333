#!/usr/bin/env python3
"""Checks that the includes of the sources follow the layers' graph, and that
no two modules (a header with its source file) include each other in a loop.

usage: check_layers.py REPOSITORY     check src/, tools/ and web/
       check_layers.py --self-test    check that the rules catch what they must

Each folder of src/ is one layer; a file may include files of its own folder
and of the folders LAYERS lets its folder use, never another. The programs
(src/main.cpp, tools/, web/) may include any layer but the test fakes of testing/.
Prints one line per broken rule and exits 1 when there is any.
"""
import os
import re
import sys
import tempfile

# Each layer and the layers it may use. The flow of one tune runs down this
# list: the ABC read (abc), notes, bar lines and texts placed on a staff
# (notes, scan), the staff finished once the tune's staves are known (finish),
# the whole body on the page (convert); the page model is written and read by
# nwfile and read as music or drawn by inspect, played by play; system is the operating
# system's, driver the programs' shell; testing holds the test fakes.
LAYERS = {
    "core": [],
    "abc": ["core"],
    "notes": ["core", "abc"],
    "scan": ["core", "abc", "notes"],
    "finish": ["core", "abc", "notes"],
    "convert": ["core", "abc", "notes", "scan", "finish"],
    "nwfile": ["core"],
    "inspect": ["core"],
    "play": ["core", "inspect"],
    "system": ["core"],
    "driver": ["core", "abc", "scan", "convert", "nwfile", "system"],
    "testing": ["core", "abc", "notes", "scan", "finish", "convert", "nwfile", "inspect", "play", "system", "driver"],
}
TEST_ONLY = "testing"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(folder):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(root, name)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def module_of(relative):
    """src-relative path without its extension: abc/meter.h and abc/meter.cpp are one module."""
    return os.path.splitext(relative)[0]


def loops(edges):
    """The strongly connected groups of more than one module (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def check(repository):
    src = os.path.join(repository, "src")
    problems = []
    edges = {}
    for path in sources(src):
        relative = os.path.relpath(path, src)
        parts = relative.split(os.sep)
        layer = parts[0] if len(parts) > 1 else None
        if layer is not None and layer not in LAYERS:
            problems.append(f"src/{relative}: folder {layer} is no layer; add it to LAYERS in its place")
            continue
        for included in includes(path):
            target_layer = included.split("/")[0]
            if not os.path.isfile(os.path.join(src, included)):
                problems.append(f"src/{relative}: includes {included}, which is not in src/")
                continue
            if target_layer not in LAYERS:
                continue
            if layer is None:
                if target_layer == TEST_ONLY:
                    problems.append(f"src/{relative}: a program includes the test fake {included}")
            elif target_layer != layer and target_layer not in LAYERS[layer]:
                problems.append(f"src/{relative}: includes {included} of {target_layer}, which {layer} may not use")
            source, target = module_of(relative.replace(os.sep, "/")), module_of(included)
            if source != target:
                edges.setdefault(source, set()).add(target)
    for group in loops(edges):
        problems.append("modules that include each other in a loop: " + ", ".join(group))
    for folder in ("tools", "web"):
        for path in sources(os.path.join(repository, folder)):
            for included in includes(path):
                if included.split("/")[0] == TEST_ONLY:
                    problems.append(f"{os.path.relpath(path, repository)}: a program includes the test fake {included}")
    return problems


def self_test():
    """Small trees that break each rule once; every one must be reported."""
    cases = [
        ("sound", {"core/a.h": "", "abc/b.h": '#include "core/a.h"', "abc/b.cpp": '#include "abc/b.h"'}, []),
        ("upward", {"core/a.h": '#include "abc/b.h"', "abc/b.h": ""}, ["abc, which core may not use"]),
        ("sideways", {"finish/a.h": '#include "scan/b.h"', "scan/b.h": ""}, ["scan, which finish may not use"]),
        ("loop", {"abc/a.h": "", "abc/a.cpp": '#include "abc/b.h"', "abc/b.h": "",
                  "abc/b.cpp": '#include "abc/a.h"'}, ["in a loop: abc/a, abc/b"]),
        ("test fake", {"main.cpp": '#include "testing/f.h"', "testing/f.h": ""}, ["test fake"]),
        ("unknown folder", {"misc/a.h": ""}, ["no layer"]),
        ("missing file", {"core/a.h": '#include "core/gone.h"'}, ["not in src/"]),
    ]
    failures = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                path = os.path.join(root, "src", relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text + "\n")
            found = check(root)
            sound = not expected and not found
            caught = expected and all(any(e in p for p in found) for e in expected) and len(found) == len(expected)
            if not (sound or caught):
                failures += 1
                print(f"self-test {name}: expected {expected}, found {found}")
    return failures


def main(arguments):
    if arguments == ["--self-test"]:
        return 1 if self_test() else 0
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(arguments[0])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
