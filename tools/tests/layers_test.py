#!/usr/bin/env python3
"""The build's check of one layer (layers.py --folder): on a small tree of
three layers, an include pointing up fails it and leaves no stamp, however
it is written; includes of the layer itself and of those below pass it and
write the stamp."""

import os
import subprocess
import sys
import tempfile

LAYERS_PY = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "layers.py")
LAYERS = ["low", "middle", "high"]

# (file of layer middle, its text, whether the check passes)
CASES = [
    ("middle/a.cpp", '#include "low/x.h"\n#include "middle/y.h"\n#include "z.h"\n', True),
    ("middle/tests/t.cpp", '#include "../../low/x.h"\n', True),
    ("middle/a.cpp", '#include "high/x.h"\n', False),
    ("middle/tests/t.cpp", '#include "high/x.h"\n', False),
    ("middle/a.h", '  #  include "../high/x.h"\n', False),
    ("middle/a.cpp", '#include <low/x.h>\n#include <sys/stat.h>\n#include <vector>\n', True),
    ("middle/a.cpp", '#include <high/x.h>\n', False),
]


def check(relative, text):
    with tempfile.TemporaryDirectory() as root:
        for layer in LAYERS:
            os.makedirs(os.path.join(root, layer))
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        stamp = os.path.join(root, "middle.checked")
        with open(stamp, "w") as f:
            f.write("stale\n")  # an earlier success
        result = subprocess.run([sys.executable, LAYERS_PY, "--folder", "middle", "--stamp", stamp, root] + LAYERS,
                                capture_output=True, text=True)
        return result.returncode, os.path.exists(stamp), result.stdout


def main():
    failures = 0
    for relative, text, passes in CASES:
        status, stamped, output = check(relative, text)
        if (status == 0) != passes or stamped != passes or (not passes and "above middle" not in output):
            failures += 1
            print(f"FAIL {relative} {text.strip()!r}: status {status}, stamp {stamped}, output {output!r}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
