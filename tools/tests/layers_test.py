#!/usr/bin/env python3
"""The build's check of one layer (layers.py --folder): on a small tree of
three layers, an include pointing up fails it and leaves no stamp, however
it is written, with a message that names it; so does an include that the
check cannot follow (a macro, a path out of the tree).  Includes of the
layer itself and of those below pass it and write the stamp, and so does
text that only looks like an include (in a comment, in a raw string)."""

import os
import subprocess
import sys
import tempfile

LAYERS_PY = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "layers.py")
LAYERS = ["low", "middle", "high"]
# The files of the small tree, and a link in middle to the folder of high.
FILES = ["low/x.h", "middle/y.h", "high/x.h"]
LINKS = {"middle/up": "../high"}

UP = "includes high/x.h, of layer high above middle"

# (file of layer middle, its text, the fault printed or None where the
# check passes)
CASES = [
    ("middle/a.cpp", '#include "low/x.h"\n#include "middle/y.h"\n#include "z.h"\n', None),
    ("middle/tests/t.cpp", '#include "../../low/x.h"\n', None),
    ("middle/a.cpp", '#include <low/x.h>\n#include <sys/stat.h>\n#include <vector>\n', None),
    ("middle/a.cpp", '#include "high/x.h"\n', f"middle/a.cpp:1: {UP}"),
    ("middle/tests/t.cpp", '#include "high/x.h"\n', f"middle/tests/t.cpp:1: {UP}"),
    ("middle/a.h", '  #  include "../high/x.h"\n', "includes ../high/x.h, of layer high above middle"),
    ("middle/a.cpp", '#include <high/x.h>\n', f"middle/a.cpp:1: {UP}"),
    # paths that reach high once normalised or followed
    ("middle/a.cpp", '#include "low/../high/x.h"\n', "includes low/../high/x.h, of layer high above middle"),
    ("middle/a.cpp", '#include <low/../high/./x.h>\n', "includes low/../high/./x.h, of layer high above middle"),
    ("middle/a.cpp", '#include "./low//../../middle/../high/x.h"\n', "of layer high above middle"),
    ("middle/a.cpp", '#include "middle/up/x.h"\n', "includes middle/up/x.h, of layer high above middle"),
    # what the check cannot follow
    ("middle/a.cpp", '#define UP_HEADER "high/x.h"\n#include UP_HEADER\n',
     "middle/a.cpp:2: includes UP_HEADER, which is no literal path"),
    ("middle/a.cpp", '#include "middle/../../elsewhere/high/x.h"\n',
     "includes middle/../../elsewhere/high/x.h, which leads out of the source tree"),
    ("middle/a.cpp", '#include </usr/include/stdio.h>\n', "which leads out of the source tree"),
    # directives as the preprocessor reads them; lines counted in the file
    ("middle/a.cpp", '#include"high/x.h"\n', f"middle/a.cpp:1: {UP}"),
    ("middle/a.cpp", '\n\n#include \\\n  "low/x.h"\n#inc\\\nlude \\ \n"high/x.h"\n', f"middle/a.cpp:5: {UP}"),
    ("middle/a.cpp", '# /* a */ include /* b\n */ "high/x.h"\n', f"middle/a.cpp:1: {UP}"),
    ("middle/a.cpp", '%:include "high/x.h"\n', f"middle/a.cpp:1: {UP}"),
    ("middle/a.cpp", '#include_next <high/x.h>\n', f"middle/a.cpp:1: {UP}"),
    ("middle/a.c", '??=include "high/x.h"\n', f"middle/a.c:1: {UP}"),
    ("middle/a.cpp", '??=include "high/x.h"\n', None),  # C++ has no trigraphs
    ("middle/a.cpp", 'const char *s = "/*";\n#include "high/x.h"\n// */\n', f"middle/a.cpp:2: {UP}"),
    # text that is no include
    ("middle/a.cpp", '/*\n#include "high/x.h"\n*/\n// #include "high/x.h"\n', None),
    ("middle/a.cpp", 'int a; /*\n*/ #include "high/x.h"\n', None),
    ("middle/a.cpp", 'const char *s = R"x(\n#include "high/x.h"\n)x";\n', None),
]


def check(relative, text):
    with tempfile.TemporaryDirectory() as root:
        for name in FILES + [relative]:
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text if name == relative else "")
        for link, target in LINKS.items():
            os.symlink(target, os.path.join(root, link))
        stamp = os.path.join(root, "middle.checked")
        with open(stamp, "w") as f:
            f.write("stale\n")  # an earlier success
        result = subprocess.run([sys.executable, LAYERS_PY, "--folder", "middle", "--stamp", stamp, root] + LAYERS,
                                capture_output=True, text=True)
        return result.returncode, os.path.exists(stamp), result.stdout


def main():
    failures = 0
    for relative, text, fault in CASES:
        status, stamped, output = check(relative, text)
        passes = fault is None
        if (status == 0) != passes or stamped != passes or (not passes and fault not in output):
            failures += 1
            print(f"FAIL {relative} {text!r}: status {status}, stamp {stamped}, output {output!r}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
