"""The shape of an end-to-end case (rows of cases.py)."""

from dataclasses import dataclass, field
from typing import Optional, Union


@dataclass
class Text:
    """A file of the working directory with this content."""
    text: str


@dataclass
class Fixture:
    """A file of the working directory copied from tests/e2e/fixtures/NAME."""
    name: str


@dataclass
class Link:
    """A symbolic link of the working directory to TARGET (a link to nothing
    is an unreadable file, whoever runs the tests)."""
    target: str


@dataclass
class HardLink:
    """A second name of the working directory's file TARGET."""
    target: str


@dataclass
class Fifo:
    """A named pipe of the working directory, with no writer, or with one
    that waits to write WRITER into it from before the run to its end."""
    writer: Optional[str] = None


@dataclass
class AtMost:
    """Standard output of at most this many bytes, its text not compared:
    for inputs whose output is long, to bound it."""
    size: int


@dataclass
class Expected:
    """Expected output kept in tests/e2e/expected/NAME."""
    name: str


@dataclass
class Kdrdir:
    """KDRDIR points at a temporary installation directory.

    toolbox: "installed" (the installed molven_indent and vesk_delete),
    "record" (stand-ins that log each start, see Case.toolbox_log, print
    toolbox_output on standard output and exit with toolbox_status) or
    "absent" (neither program, so that neither can be started).
    predefined: whether lib/ holds the predefined library; the other
    installed libraries are always there."""
    toolbox: str = "installed"
    predefined: bool = True
    toolbox_status: int = 0
    toolbox_output: str = ""


@dataclass
class CProgram:
    """The C file molven wrote, compiled with `cc -Wall` (no diagnostic
    allowed) against the installation tree and run."""
    c_file: str
    stdout: str = ""
    status: int = 0
    # Run it with SIGTERM ignored, as a parent may have left it.
    ignore_sigterm: bool = False
    # The C compilers that build it, each giving the same output and status
    # as the first; those other than cc that the machine lacks are skipped.
    compilers: tuple = ("cc",)
    # stdout is a regular expression that the whole output matches.
    stdout_pattern: bool = False
    # Standard output goes to this file (/dev/full), or is closed
    # (cases.CLOSED), rather than being read: stdout is then "".
    stdout_file: Optional[str] = None
    # The exact standard error, when given (otherwise it is not compared).
    stderr: Optional[str] = None


@dataclass
class Case:
    """One run.  stdout is the exact standard output, in which @CWD@ stands
    for the working directory and @KDRDIR@ for the installation directory;
    status is the exit status, or minus the signal that ended the run."""
    name: str
    args: list
    stdout: Union[str, Expected, AtMost] = ""
    status: int = 0
    kdrdir: Optional[Kdrdir] = None
    # Without KDRDIR: ./lib holds the installed libraries (predefined one
    # included) unless lib is False.
    lib: bool = True
    files: dict = field(default_factory=dict)
    env: dict = field(default_factory=dict)
    # Program of the installation tree to run.
    program: str = "bin/molven"
    present: list = field(default_factory=list)
    absent: list = field(default_factory=list)
    # Files whose exact content (a text, or Expected) is compared after the run.
    contents: dict = field(default_factory=dict)
    # The exact standard error, when given (otherwise it is not compared).
    stderr: Optional[str] = None
    # Expected starts of "record" toolbox programs: [program, arguments...];
    # cases.TEMPORARY in an argument stands for a temporary file's suffix.
    toolbox_log: Optional[list] = None
    c_program: Optional[CProgram] = None
    # Limit of the run's address space in bytes (ulimit -v), when given.
    address_limit: Optional[int] = None
    # Limit of the run's open files (ulimit -n), when given: the run starts
    # with standard input, output and error open, and nothing else.
    open_file_limit: Optional[int] = None
    # Run with /tmp read-only: in a mount namespace of its own, where a bind
    # of /tmp is remounted read-only (the working directory, entered
    # before, stays writable).  Skipped where the system gives no user and
    # mount namespace to an ordinary process.
    read_only_tmp: bool = False
    # Standard output goes to this file (/dev/full), or is closed
    # (cases.CLOSED), rather than being read: stdout is then "".
    stdout_file: Optional[str] = None
