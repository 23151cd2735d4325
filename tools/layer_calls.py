#!/usr/bin/env python3
"""Checks that no layer's library calls a layer above it.

Usage: layer_calls.py NM STAMP LAYER=LIBRARY...

The LAYER=LIBRARY pairs name each layer's static library, bottom to top
(the build passes MOLVEN_LAYERS).  NM lists the symbols of every library
at once; a symbol that a library leaves undefined and that only a layer
above it defines is a call (or a use of data) pointing up.  Symbols that
no layer defines come from the C and C++ libraries and are left to the
linker.  Prints each fault and exits with status 1 when there is one;
writes STAMP when there is none.

Linking cannot catch such a call: a program that links every layer resolves
a symbol of any layer whose object it has loaded already, so the build runs
this check once the libraries are made.
"""

import os
import re
import shutil
import subprocess
import sys

# nm -A -P: "LIBRARY[MEMBER]: NAME TYPE [VALUE SIZE]".
SYMBOL = re.compile(r"^(.*)\[(.*)\]: (\S+) (\S)")
# Undefined, weak undefined, weak undefined object.
UNDEFINED = {"U", "w", "v"}


def symbols(nm, layers):
    """Per layer, the symbols its library defines, and the (member, symbol)
    pairs it leaves undefined."""
    layer_of = {library: layer for layer, library in layers}
    result = subprocess.run([nm, "-A", "-P", "-g"] + [library for _, library in layers],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        sys.exit(2)
    defined = {layer: set() for layer, _ in layers}
    undefined = {layer: [] for layer, _ in layers}
    for line in result.stdout.splitlines():
        match = SYMBOL.match(line)
        if not match:
            continue
        library, member, name, kind = match.groups()
        layer = layer_of[library]
        if kind in UNDEFINED:
            undefined[layer].append((member, name))
        else:
            defined[layer].add(name)
    return defined, undefined


def demangled(names):
    """NAMES as C++ reads them, where c++filt is at hand."""
    filt = shutil.which("c++filt")
    if filt is None:
        return dict(zip(names, names))
    result = subprocess.run([filt], input="\n".join(names) + "\n", capture_output=True, text=True)
    readable = result.stdout.splitlines()
    return dict(zip(names, readable if len(readable) == len(names) else names))


def faults(layers, defined, undefined):
    """(layer, member, symbol, lowest layer above that defines it) of each
    call pointing up."""
    order = [layer for layer, _ in layers]
    found = []
    below = set()
    for position, layer in enumerate(order):
        below |= defined[layer]
        for member, name in undefined[layer]:
            if name in below:
                continue
            above = [upper for upper in order[position + 1:] if name in defined[upper]]
            if above:
                found.append((layer, member, name, above[0]))
    return found


def main(arguments):
    if len(arguments) < 4 or not all("=" in pair for pair in arguments[3:]):
        sys.stderr.write("usage: layer_calls.py NM STAMP LAYER=LIBRARY...\n")
        return 2
    nm, stamp = arguments[1], arguments[2]
    layers = [tuple(pair.split("=", 1)) for pair in arguments[3:]]
    if os.path.exists(stamp):
        os.remove(stamp)
    defined, undefined = symbols(nm, layers)
    found = faults(layers, defined, undefined)
    if found:
        readable = demangled(sorted({name for _, _, name, _ in found}))
        for layer, member, name, above in found:
            print(f"{layer}: {member} uses {readable[name]}, defined in layer {above} above {layer}")
        print(f"calls pointing up: {len(found)}; layers, bottom to top: {' '.join(l for l, _ in layers)}")
        return 1
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("no call pointing up\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
