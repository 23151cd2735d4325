#!/usr/bin/env python3
"""The layer rule in a build: a scratch project of three layers, low, middle
and high, made with tools/layers.cmake as the compiler's build makes its
own, with a program that links the top layer.  It builds as written, each
fault written into middle fails the build with the message that names it
(an include pointing up however it is written, one that the check cannot
follow, a call), and the build passes again once the faults are gone.  The upward call has
no include, and the program loads its symbol anyway, so the link alone
would let it through.

Usage: layers_build_test.py CMAKE GENERATOR CXX_COMPILER SCRATCH_DIRECTORY

SCRATCH_DIRECTORY is emptied first and removed after a success; nothing is
written outside it.
"""

import os
import shutil
import subprocess
import sys

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PROJECT = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.20)
project(layers_fixture LANGUAGES CXX)
include_directories(${PROJECT_SOURCE_DIR})
set(MOLVEN_PYTHON @PYTHON@)
set(MOLVEN_LAYERS low middle high)
include(@TOOLS@/layers.cmake)
add_library(molven_low STATIC low/low.cpp)
molven_add_layer(middle middle/middle.cpp)
molven_add_layer(high high/high.cpp)
molven_check_layers()
add_executable(program main.cpp)
target_link_libraries(program PRIVATE molven_high)
""",
    "low/low.h": "#include <string>\nstd::string low_name();\n",
    "low/low.cpp": '#include "low/low.h"\nstd::string low_name() { return "low"; }\n',
    "middle/middle.h": "#include <string>\nstd::string middle_name();\n",
    "middle/middle.cpp": '#include "middle/middle.h"\n#include <low/low.h>\n'
                         'std::string middle_name() { return low_name() + " middle"; }\n',
    "high/high.h": "#include <string>\nstd::string high_name();\nint high_depth();\n",
    "high/high.cpp": '#include "high/high.h"\n#include "middle/middle.h"\n'
                     'std::string high_name() { return middle_name() + " high"; }\n'
                     'int high_depth() { return 3; }\n',
    "main.cpp": '#include <cstdio>\n#include "high/high.h"\n'
                'int main() { std::puts(high_name().c_str()); }\n',
}

# (the fault, what is added to middle/middle.cpp, what the build prints)
FAULTS = [
    ("an include pointing up", '#include "high/high.h"\n',
     "middle/middle.cpp:4: includes high/high.h, of layer high above middle"),
    ("an include pointing up in angle brackets", "#include <high/high.h>\n",
     "middle/middle.cpp:4: includes high/high.h, of layer high above middle"),
    ("an include pointing up once normalised", '#include "low/../high/high.h"\n',
     "middle/middle.cpp:4: includes low/../high/high.h, of layer high above middle"),
    ("an include continued on the next line", '#include \\\n  "high/high.h"\n',
     "middle/middle.cpp:4: includes high/high.h, of layer high above middle"),
    ("an include through a macro", '#define UP_HEADER "high/high.h"\n#include UP_HEADER\n',
     "middle/middle.cpp:5: includes UP_HEADER, which is no literal path"),
    # the project's folder is named source: the path comes back into it
    ("an include through the folder above", '#include "middle/../../source/high/high.h"\n',
     "middle/middle.cpp:4: includes middle/../../source/high/high.h, which leads out of the source tree"),
    ("a call pointing up with no include",
     "int high_depth();\nint middle_depth() { return high_depth() - 1; }\n",
     "middle: middle.cpp.o uses high_depth(), defined in layer high above middle"),
]


def build(cmake, build_directory):
    result = subprocess.run([cmake, "--build", build_directory], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main(arguments):
    if len(arguments) != 5:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    cmake, generator, compiler, scratch = arguments[1:]
    shutil.rmtree(scratch, ignore_errors=True)
    source, build_directory = os.path.join(scratch, "source"), os.path.join(scratch, "build")
    for relative, text in PROJECT.items():
        path = os.path.join(source, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("@PYTHON@", sys.executable).replace("@TOOLS@", TOOLS))
    configured = subprocess.run([cmake, "-S", source, "-B", build_directory, "-G", generator,
                                 f"-DCMAKE_CXX_COMPILER={compiler}"], capture_output=True, text=True)
    if configured.returncode != 0:
        print(f"FAIL configuring the scratch project:\n{configured.stdout}{configured.stderr}")
        return 1
    status, output = build(cmake, build_directory)
    if status != 0:
        print(f"FAIL the project as written: status {status}\n{output}")
        return 1
    failures = 0
    middle = os.path.join(source, "middle", "middle.cpp")
    original = PROJECT["middle/middle.cpp"]
    for fault, line, message in FAULTS:
        with open(middle, "w", encoding="utf-8") as f:
            f.write(original + line)
        status, output = build(cmake, build_directory)
        if status == 0 or message not in output:
            failures += 1
            print(f"FAIL {fault}: status {status}, expected {message!r} in\n{output}")
    with open(middle, "w", encoding="utf-8") as f:
        f.write(original)
    status, output = build(cmake, build_directory)
    if status != 0:
        failures += 1
        print(f"FAIL once the faults are gone: status {status}\n{output}")
    print(f"{len(FAULTS) + 1 - failures} of {len(FAULTS) + 1} changed builds as expected")
    if not failures:
        shutil.rmtree(scratch)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
