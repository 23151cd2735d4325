#!/usr/bin/python3
"""The C file under stress, and what the compilers make of an indented splice.

Runs the installed molven and molven_indent as a user's build would push
them: many runs at once on one module (every C file left must be a lone
run's, byte for byte, and no temporary file may stay), kills while the C
file is written and while it is indented or as the indenter starts, an
indenter that fails, a full disk, a C file or a folder that may not be
written, a deletion refused, a C file behind a symbolic link or with a mode of its own, a line of
hundreds of megabytes and millions of nested braces under a memory limit.
Then the indenter's splice fixtures (fixtures/indent/splices*.c) are built
with gcc and clang, with trigraphs and without, as they are and indented:
the programs must print the same.  With a molven built with the sanitizers,
the runs under a limit of address space and the signals of a fault, which
their runtime takes for itself, are skipped.

Usage: c_file_stress.py --install DIR
"""

import argparse
import fcntl
import hashlib
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fixture_runner import is_sanitized  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# A module of some tens of kilobytes of C.
MODULE = os.path.join(ROOT, "examples", "lists.kdr")
PROGRAM_NAME = "molven"
# Runs at once, and how many times, for each mode.
ROUNDS = ((2, 60), (8, 15))
MODES = ([], ["-noindent"])
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def ends_a_process(number):
    """Whether the default action of signal NUMBER ends a process, as the
    system acts on it in a child of this one."""
    child = os.fork()
    if child == 0:
        try:
            signal.signal(number, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            signal.pthread_sigmask(signal.SIG_UNBLOCK, {number})
            os.kill(os.getpid(), number)
        finally:
            os._exit(0)
    _, status = os.waitpid(child, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
        return False
    return os.WIFSIGNALED(status) and os.WTERMSIG(status) == number


# Every other signal whose default action ends the process, sent or of a
# fault, the real-time ones included (SIGKILL cannot be caught; SIGXFSZ is
# ignored: see file_size_limit).
ENDING = tuple(number for number in sorted(signal.valid_signals())
               if number not in SIGNALS + (signal.SIGKILL, signal.SIGXFSZ) and ends_a_process(number))


def ends_when_sent(number):
    """Whether signal NUMBER, sent to a child of this one that does nothing
    about it, ends the child: any number, those that the C library keeps for
    itself included.  The child has started a thread, as molven has: the C
    library then handles one of its own signals itself."""
    child = os.fork()
    if child == 0:
        try:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            thread = threading.Thread(target=lambda: None)
            thread.start()
            thread.join()
            os.kill(os.getpid(), number)
        finally:
            os._exit(0)
    _, status = os.waitpid(child, 0)
    return os.WIFSIGNALED(status) and os.WTERMSIG(status) == number


# The signals that end a process and for which no handler can be installed:
# SIGKILL, and those that the C library keeps for itself and leaves at their
# default action (32 with glibc), which are no valid signals to a program.
UNCATCHABLE = (signal.SIGKILL,) + tuple(number for number in range(1, signal.SIGRTMIN)
                                        if number not in signal.valid_signals() and ends_when_sent(number))


# A molven built with the sanitizers (the MOLVEN_SANITIZE build; set in
# main): their runtime handles the signals of a fault itself (its report,
# status 1) and maps shadow memory that no limit of address space leaves
# room for, so that the runs that need either are skipped or run without
# the limit there.
SANITIZER_FAULTS = (signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE)
sanitized = False


def sent_here(numbers):
    """NUMBERS, less the signals of a fault on a sanitized build."""
    return tuple(number for number in numbers if not (sanitized and number in SANITIZER_FAULTS))


def signal_name(number):
    if number in signal.Signals._value2member_map_:
        return signal.Signals(number).name
    if number < signal.SIGRTMIN:
        return f"signal {number}"
    return f"SIGRTMIN+{number - signal.SIGRTMIN}"
# The line of the memory test, and the limits of the address space under
# which it is refused (less than the line) and indented (the figure of a
# user's ulimit -v 700000: a little more than twice the line).
LONG_LINE = 300 << 20
TOO_LITTLE = 200 << 20
ENOUGH = 700000 << 10
TEMPORARY_SUFFIX_LENGTH = 7  # "." and six letters or digits

# Seconds after which a run or a wait is taken for a hang: bounds against a
# fault that never ends, far beyond what any step takes on a loaded machine
# (no case waits for a time).
HANG = 300

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def default_signals():
    """In the child: the signals of this test at their default action, as
    a user's shell leaves them (a background job may have them ignored),
    and no core file from those that dump one."""
    for number in SIGNALS + ENDING:
        signal.signal(number, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def molven(install, work, options, **more):
    env = dict(os.environ, KDRDIR=more.pop("kdrdir", install), LC_ALL="C")
    for name in ("VESK", "KDR_UPDATE"):
        env.pop(name, None)
    return subprocess.Popen([os.path.join(install, "bin", "molven"), "-silent", *options, "lists"],
                            cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=more.pop("preexec_fn", default_signals), **more)


def finish(process, timeout=HANG):
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        fail(f"{process.args}: still running after {timeout} seconds")
    return process.returncode, (out or b"").decode(errors="replace"), (err or b"").decode(errors="replace")


def left_over(work, expected):
    """The files of WORK other than EXPECTED: temporaries left behind."""
    return sorted(set(os.listdir(work)) - set(expected))


def remove_left(folder, names):
    """Removes the files NAMES that a case left in FOLDER, lest they count
    against the cases after it."""
    for name in names:
        os.remove(os.path.join(folder, name))


def read(path):
    """The bytes of PATH, None when it is absent."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def concurrent_runs(install, work):
    shutil.copy(MODULE, work)
    for options in MODES:
        status, out, _ = finish(molven(install, work, options))
        lone = read(os.path.join(work, "lists.c"))
        if status != 0 or out or lone is None or len(lone) < 20000:
            fail(f"a lone run {options}: status {status}, output {out!r}, no C file of some tens of KB")
            continue
        count = len(failures)
        for width, rounds in ROUNDS:
            wrong = 0
            for _ in range(rounds):
                results = [finish(p) for p in [molven(install, work, options) for _ in range(width)]]
                if any(r[:2] != (0, "") for r in results) or read(os.path.join(work, "lists.c")) != lone:
                    wrong += 1
            left = left_over(work, ["lists.kdr", "lists.c"])
            if wrong or left:
                fail(f"{width} runs at once {options}, {rounds} times: {wrong} wrong, left {left}")
        if len(failures) == count:
            print(f"ok   {sum(w * r for w, r in ROUNDS)} runs {options}, {ROUNDS} at once: each a lone run's C")


def full_disk(install, work):
    """A write that fails leaves the user's own C file as it was."""
    mine = b"int mine;\n"
    with open(os.path.join(work, "lists.c"), "wb") as f:
        f.write(mine)

    def small_files():
        default_signals()
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write fails instead
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    status, out, _ = finish(molven(install, work, [], preexec_fn=small_files))
    expected = 'molven: error: file "lists.c" is not writable\n'
    left = left_over(work, ["lists.kdr", "lists.c"])
    if (status, out) != (1, expected) or read(os.path.join(work, "lists.c")) != mine or left:
        fail(f"a full disk: status {status}, output {out!r}, left {left}")
    else:
        print("ok   a full disk: message, the C file as it was, no temporary")


def file_size_limit(install, work):
    """ulimit -f, SIGXFSZ at its default action: molven's write past the
    limit fails as on a full disk, an error like any other (the user's own C
    file stays, one that molven generated earlier is deleted); the
    indenter's (the indented text is longer) is a failed indentation: the C
    file as molven wrote it, a warning, status 0."""
    c_file = os.path.join(work, "lists.c")
    finish(molven(install, work, ["-noindent"]))
    written = read(c_file)
    mine = b"int mine;\n"
    refused = 'molven: error: file "lists.c" is not writable\n'
    for what, start, limit, status_wanted, out_wanted, c_wanted, said in (
            ("molven's write", mine, len(written) // 2, 1, refused, mine, "as it was"),
            ("molven's write over a C file it generated", written, len(written) // 2, 1, refused, None,
             "deleted"),
            ("the indenter's write", mine, len(written), 0, unindented("the indenter failed with status 1"),
             written, "as molven wrote it")):
        with open(c_file, "wb") as f:
            f.write(start)

        def limited():
            default_signals()
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        status, out, err = finish(molven(install, work, [], preexec_fn=limited))
        left = left_over(work, ["lists.kdr", "lists.c"])
        if (status, out) != (status_wanted, out_wanted) or read(c_file) != c_wanted or left:
            fail(f"a file size limit on {what}: status {status}, output {out!r}, {err!r}, left {left}")
        else:
            print(f"ok   a file size limit on {what}: status {status}, the C file {said}, no temporary")


def unindented(reason):
    """The warning of a failed indentation of lists.c."""
    return f'molven: warning: file "lists.c" is left unindented: {reason}\n'


def failed_indentation(install, work, scratch):
    """An indenter that fails: killed by SIGKILL, which leaves the temporary
    it made beside molven's (as the indenter does where the file system
    takes no unnamed file), or ending with status 1 (a full disk): the C as
    molven wrote it takes the C file's place, with a warning, status 0,
    and nothing is left beside it."""
    kdrdir = os.path.join(scratch, "kdrdir_failing")
    stand_in_indenter(install, kdrdir)
    finish(molven(install, work, ["-noindent"], kdrdir=kdrdir))
    written = read(os.path.join(work, "lists.c"))
    for what, script, reason in (
            ("killed by SIGKILL", 'touch "$1.AbCd12"\nkill -KILL $$\n', "the indenter was ended by signal 9"),
            ("ending with status 1", "exit 1\n", "the indenter failed with status 1")):
        with open(os.path.join(kdrdir, "com", "molven_indent"), "w") as f:
            f.write("#!/bin/sh\n" + script)
        with open(os.path.join(work, "lists.c"), "wb") as f:
            f.write(b"int mine;\n")
        status, out, _ = finish(molven(install, work, [], kdrdir=kdrdir))
        left = left_over(work, ["lists.kdr", "lists.c"])
        if (status, out) != (0, unindented(reason)) or read(os.path.join(work, "lists.c")) != written or left:
            fail(f"an indenter {what}: status {status}, output {out!r}, left {left}")
        else:
            print(f"ok   an indenter {what}: the C as written, a warning, status 0, nothing left")
        remove_left(work, left)


def installation_for(user, install, scratch):
    """An installation that USER can run: INSTALL itself for this user;
    for another, a copy in SCRATCH, which is reachable wherever the clone
    is (a private home, a folder of mode 0700), or None when USER cannot
    run even that (SCRATCH itself in a private folder)."""
    if user == os.geteuid():
        return install
    copy = os.path.join(scratch, "install")
    if os.path.isdir(copy):  # made for an earlier case
        return copy
    shutil.copytree(install, copy, symlinks=True)
    for folder, _, names in os.walk(copy):
        os.chmod(folder, 0o755)
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                os.chmod(path, os.stat(path).st_mode | 0o444)

    def as_user():
        os.setgid(user)
        os.setuid(user)

    run = subprocess.run([os.path.join(copy, "bin", "molven"), "-version"], capture_output=True,
                         preexec_fn=as_user)
    return copy if run.returncode == 0 else None


def other_user(install, scratch):
    """The user the refusals run as (nobody, when the test runs as root),
    the installation that user runs (installation_for, None when there is
    none) and the preexec function that makes a run that user's."""
    user = 65534 if os.geteuid() == 0 else os.geteuid()
    os.chmod(scratch, 0o755)

    def as_user():
        default_signals()
        if os.geteuid() != user:
            os.setgid(user)
            os.setuid(user)

    return user, installation_for(user, install, scratch), as_user


def not_writable(install, scratch):
    """As a user who may not write them (nobody, when the test runs as
    root): a read-only C file of the user's own, and a folder that takes no
    new file: message 8, the C file as it was, nothing left."""
    user, install, as_user = other_user(install, scratch)
    if install is None:
        print(f"skip files that user {user} may not write: that user cannot reach {scratch}, "
              f"which a folder above keeps private")
        return
    mine = b"int mine;\n"  # no marker: no deletion touches it
    generated = b"/* generated by molven 3.13 */\nint x;\n"  # made read-only to keep it
    for what, folder_mode, file_mode, text in (
            ("a read-only C file", 0o755, 0o444, mine),
            ("a read-only C file that molven generated", 0o755, 0o444, generated),
            ("a folder that takes no new file", 0o555, 0o644, mine)):
        work = os.path.join(scratch, "locked")
        os.mkdir(work)
        shutil.copy(MODULE, work)
        c_file = os.path.join(work, "lists.c")
        with open(c_file, "wb") as f:
            f.write(text)
        for path, mode in ((c_file, file_mode), (os.path.join(work, "lists.kdr"), 0o644), (work, folder_mode)):
            os.chown(path, user, -1)
            os.chmod(path, mode)
        status, out, _ = finish(molven(install, work, [], preexec_fn=as_user))
        left = left_over(work, ["lists.kdr", "lists.c"])
        if (status, out) != (1, 'molven: error: file "lists.c" is not writable\n') or read(c_file) != text or left:
            fail(f"{what}: status {status}, output {out!r}, left {left}")
        else:
            print(f"ok   {what}: message, the C file as it was")
        os.chmod(work, 0o755)
        shutil.rmtree(work)


def deletion_refused(install, scratch):
    """A stop on an error whose deletion of the C file molven generated is
    refused, as a user other than the folder's (nobody, when the test runs
    as root): in a sticky folder, the C file another user's (root's: only
    when the test runs as root); in a folder that takes no change.  The
    deletion command says why on standard output, after the run's messages
    and in their form; status 1, the C file as it was."""
    user, install, as_user = other_user(install, scratch)
    if install is None:
        print(f"skip deletions refused: user {user} cannot reach {scratch}")
        return
    generated = b"/* generated by molven 3.13 */\nint x;\n"
    error = "m.kdr:2: error: type T is not defined\n" * 2
    for what, folder_mode, owner, why in (
            *([("a sticky folder, the C file another user's", 0o1777, 0, "Operation not permitted")]
              if os.geteuid() == 0 else []),
            ("a folder that takes no change", 0o555, user, "Permission denied")):
        work = os.path.join(scratch, "refusing")
        os.mkdir(work)
        with open(os.path.join(work, "m.kdr"), "w") as f:
            f.write("module m is\n   function F (X : T) : T is return X end function\nend module\n")
        c_file = os.path.join(work, "m.c")
        with open(c_file, "wb") as f:
            f.write(generated)
        os.chmod(c_file, 0o666)  # the user may write it: the deletion is tried
        os.chown(c_file, owner, -1)
        os.chown(work, owner, -1)
        os.chmod(work, folder_mode)
        env = dict(os.environ, KDRDIR=install, LC_ALL="C")
        run = subprocess.run([os.path.join(install, "bin", "molven"), "-silent", "m"], cwd=work, env=env,
                             capture_output=True, text=True, preexec_fn=as_user)
        expected = error + f'vesk_delete: error: cannot delete "m.c": {why}\n'
        if (run.returncode, run.stdout, run.stderr) != (1, expected, "") or read(c_file) != generated:
            fail(f"a deletion refused in {what}: status {run.returncode}, {run.stdout!r}, {run.stderr!r}")
        else:
            print(f"ok   a deletion refused in {what}: said on standard output, the C file as it was")
        os.chmod(work, 0o755)
        shutil.rmtree(work)


def link_and_modes(install, work):
    """A symbolic link stays, an existing C file keeps its mode, a new one
    gets 0666 less the umask."""
    c_file = os.path.join(work, "lists.c")
    os.remove(c_file)
    os.mkdir(os.path.join(work, "out"))
    os.symlink("out/real.c", c_file)
    finish(molven(install, work, []))
    real = os.path.join(work, "out", "real.c")
    if not os.path.islink(c_file) or not os.path.isfile(real) or len(left_over(os.path.join(work, "out"), ["real.c"])):
        fail("a C file behind a symbolic link: the link or its target lost")
    os.chmod(real, 0o640)
    finish(molven(install, work, []))
    kept = stat.S_IMODE(os.stat(real).st_mode)
    os.remove(c_file)

    def umask_027():
        default_signals()
        os.umask(0o027)

    finish(molven(install, work, [], preexec_fn=umask_027))
    new = stat.S_IMODE(os.lstat(c_file).st_mode)
    if (kept, new) != (0o640, 0o640):
        fail(f"modes: an existing C file's 0640 became {kept:o}, a new one under umask 027 has {new:o}")
    else:
        print("ok   a symbolic link stays; an existing mode is kept; a new file's is 0666 less the umask")


def stand_in_indenter(install, where):
    """An installation whose indenter says it has started, then waits."""
    for folder in ("com", "src/com"):
        os.makedirs(os.path.join(where, folder))
    shutil.copytree(os.path.join(install, "lib"), os.path.join(where, "lib"))
    shutil.copy(os.path.join(install, "src/com/vesk_delete"), os.path.join(where, "src/com"))
    indenter = os.path.join(where, "com", "molven_indent")
    with open(indenter, "w") as f:
        f.write('#!/bin/sh\necho $$ > "$KDRDIR/started.new"\nmv "$KDRDIR/started.new" "$KDRDIR/started"\n'
                'exec sleep 60\n')
    os.chmod(indenter, 0o755)
    return os.path.join(where, "started")


def wait_for(condition, seconds=HANG):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.002)
    return True


def molven_indenting(install, work, kdrdir, started, how):
    """molven started with the stand-in indenter of KDRDIR, once that has
    said it started (in the file STARTED): the process and what the
    indenter said, or (None, None) when it did not start."""
    if os.path.exists(started):
        os.remove(started)
    process = molven(install, work, [], kdrdir=kdrdir)
    if not wait_for(lambda: os.path.exists(started)):
        fail(f"{how}: the indenter did not start")
        finish(process, timeout=0)
        return None, None
    with open(started) as f:
        return process, f.read()


def ended_if_running(indenter_number):
    """Whether the indenter INDENTER_NUMBER still runs once molven has ended
    (molven has collected it otherwise); ended here if so."""
    try:
        os.kill(indenter_number, 0)
    except ProcessLookupError:
        return False
    os.kill(indenter_number, signal.SIGKILL)
    return True


def killed_during_indentation(install, work, scratch):
    """molven killed while its indenter runs, or while it is stopped
    (SIGSTOP): the indenter is ended, the temporary removed, the C file as
    it was; molven ends by the signal.  SIGSEGV, which the compiler's
    stack guard handles, is sent too, and signals of no common use
    (SIGSTKFLT, the first and last real-time ones)."""
    kdrdir = os.path.join(scratch, "kdrdir")
    started = stand_in_indenter(install, kdrdir)
    finish(molven(install, work, ["-noindent"]))
    before = read(os.path.join(work, "lists.c"))
    rare = (signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMAX)
    for number, stopped in ([(number, False) for number in sent_here(SIGNALS + (signal.SIGSEGV,) + rare)]
                            + [(number, True) for number in (signal.SIGTERM, signal.SIGSTKFLT)]):
        how = f"{signal_name(number)}{' with the indenter stopped' if stopped else ''}"
        process, said = molven_indenting(install, work, kdrdir, started, how)
        if process is None:
            continue
        indenter_number = int(said)
        if stopped:
            os.kill(indenter_number, signal.SIGSTOP)
        process.send_signal(number)
        try:
            process.wait(timeout=HANG)
        except subprocess.TimeoutExpired:
            # molven waits for its indenter, which has not ended: ended
            # here, since it would hold molven's output open.
            fail(f"{how}: molven still running after {HANG} seconds")
            os.kill(indenter_number, signal.SIGKILL)
        indenter_runs = ended_if_running(indenter_number)
        status = finish(process)[0]
        left = left_over(work, ["lists.kdr", "lists.c", "out"])
        if status != -number or left or read(os.path.join(work, "lists.c")) != before or indenter_runs:
            fail(f"molven killed by {how} during indentation: status {status}, left {left}"
                 f"{', the indenter still runs' if indenter_runs else ''}")
        else:
            print(f"ok   molven killed by {how} during indentation: nothing left, the C file as it was")


# An indenter that says it has started, with its number and the signal it
# gets when its parent ends (0: none), then waits, its output closed so that
# it holds none of molven's.
WAITING_INDENTER = f"""#!{sys.executable}
import ctypes, os, signal
death = ctypes.c_int(0)
ctypes.CDLL(None).prctl(2, ctypes.byref(death))  # PR_GET_PDEATHSIG
null = os.open(os.devnull, os.O_WRONLY)
os.dup2(null, 1)
os.dup2(null, 2)
started = os.path.join(os.environ["KDRDIR"], "started")
with open(started + ".new", "w") as f:
    f.write(f"{{os.getpid()}} {{death.value}}")
os.rename(started + ".new", started)
while True:
    signal.pause()
"""


def running(number):
    """Whether process NUMBER runs (neither gone nor a zombie)."""
    try:
        with open(f"/proc/{number}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def uncatchable_during_indentation(install, work, scratch):
    """molven ended while its indenter runs by each signal that takes no
    handler (UNCATCHABLE): the indenter does not run on alone (molven has
    the system end it when molven ends), and what is left is what
    docs/c_file.md says: molven's temporary, named for the indenter, which
    holds the C as written; the C file as it was."""
    kdrdir = os.path.join(scratch, "kdrdir_orphan")
    started = stand_in_indenter(install, kdrdir)
    with open(os.path.join(kdrdir, "com", "molven_indent"), "w") as f:
        f.write(WAITING_INDENTER)
    c_file = os.path.join(work, "lists.c")
    finish(molven(install, work, ["-noindent"], kdrdir=kdrdir))
    before = read(c_file)
    for number in UNCATCHABLE:
        process, said = molven_indenting(install, work, kdrdir, started, signal_name(number))
        if process is None:
            continue
        indenter_number, death = map(int, said.split())
        process.send_signal(number)
        status = finish(process)[0]
        alone = death == 0 or not wait_for(lambda: not running(indenter_number))
        if alone:
            os.kill(indenter_number, signal.SIGKILL)
        left = left_over(work, ["lists.kdr", "lists.c"])
        temporary = read(os.path.join(work, left[0])) if len(left) == 1 else None
        if status != -number or alone or read(c_file) != before or temporary != before \
                or len(left[0]) != len("lists.c") + TEMPORARY_SUFFIX_LENGTH:
            fail(f"molven ended by {signal_name(number)} during indentation: status {status}, left {left}"
                 f"{', the indenter runs on alone' if alone else ''}")
        else:
            print(f"ok   molven ended by {signal_name(number)} during indentation: the indenter ended, "
                  "its temporary the C as written, the C file as it was")
        remove_left(work, left)


def realtime_on_one_cpu(cpu):
    """In the child: the one processor CPU, under the real-time FIFO
    policy.  A program that it starts then keeps that processor, from the
    moment its exec wakes the parent, until it blocks: whatever it does
    first is done before the parent runs another instruction."""
    os.sched_setaffinity(0, {cpu})
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))


def signalled_as_the_indenter_starts(install, work, scratch):
    """molven sent a signal by its indenter, the indenter's first act: the
    signal falls between the indenter's start and the moment molven has
    its number to stop it, every time, since molven runs on one CPU under
    the FIFO policy (realtime_on_one_cpu).  Every signal whose default
    action ends it, those of a fault too (a SIGSEGV sent by kill): the
    indenter is ended, the temporary removed, the C file as it was, molven
    ends by the signal."""
    cpu = max(os.sched_getaffinity(0))
    try:
        subprocess.run(["true"], preexec_fn=lambda: realtime_on_one_cpu(cpu), check=True)
    except (subprocess.SubprocessError, OSError) as error:
        print(f"skip signals sent as the indenter starts: the FIFO policy cannot be set here ({error})")
        return
    kdrdir = os.path.join(scratch, "kdrdir_signalling")
    stand_in_indenter(install, kdrdir)
    indenter, recorded = os.path.join(kdrdir, "com", "molven_indent"), os.path.join(kdrdir, "indenter")
    finish(molven(install, work, ["-noindent"]))
    before = read(os.path.join(work, "lists.c"))

    def realtime():
        default_signals()
        realtime_on_one_cpu(cpu)

    count = len(failures)
    for number in sent_here(SIGNALS + ENDING):
        # its number first, then the signal (a command of the shell: no
        # program started, which would let molven run)
        with open(indenter, "w") as f:
            f.write(f'#!/bin/sh\necho $$ > "$KDRDIR/indenter"\nkill -{number} $PPID\nexec sleep infinity\n')
        if os.path.exists(recorded):
            os.remove(recorded)
        process = molven(install, work, [], kdrdir=kdrdir, preexec_fn=realtime)
        # an indenter left running holds molven's output open: looked for
        # (and ended) once molven has ended, before its output is read
        process.wait()
        indenter_runs = False
        if os.path.exists(recorded):
            with open(recorded) as f:
                indenter_runs = ended_if_running(int(f.read()))
        status = finish(process)[0]
        left = left_over(work, ["lists.kdr", "lists.c"])
        if status != -number or left or read(os.path.join(work, "lists.c")) != before or indenter_runs \
                or not os.path.exists(recorded):
            fail(f"molven sent {signal_name(number)} as its indenter starts: status {status}, left {left}"
                 f"{', the indenter still runs' if indenter_runs else ''}"
                 f"{', the indenter did not start' if not os.path.exists(recorded) else ''}")
    if len(failures) == count:
        print(f"ok   molven sent each of {len(SIGNALS + ENDING)} signals as its indenter starts, SIGSEGV among "
              "them: the indenter ended, nothing left, the C file as it was")


def write_bench(folder, lines):
    sys.path.insert(0, os.path.join(ROOT, "tests", "bench"))
    import generation_bench
    with open(os.path.join(folder, "bench.kdr"), "w") as f:
        f.write(generation_bench.program(lines)[0])


def bench(install, folder, options=("-silent", "-noindent"), preexec_fn=default_signals, **more):
    streams = {"stdout": more.pop("stdout", subprocess.PIPE), "stderr": more.pop("stderr", subprocess.PIPE)}
    return subprocess.Popen([os.path.join(install, "bin", "molven"), *options, "bench"],
                            cwd=folder, env=dict(os.environ, KDRDIR=install), preexec_fn=preexec_fn,
                            **streams, **more)


# An empty file of external types under its older name, beside bench.kdr:
# its warning, "obsolete file bench.t", is printed while the C file is
# written, once the types are (some 2% of the C) and before the functions.
OLD_TYPES_FILE = "bench.t"


def held_temporaries(number, folder):
    """The files of FOLDER that process NUMBER holds open for writing and
    that have no name there (made unnamed, to be named once complete): the
    paths of their descriptors."""
    held = []
    try:
        for descriptor in os.listdir(f"/proc/{number}/fd"):
            path = f"/proc/{number}/fd/{descriptor}"
            with open(f"/proc/{number}/fdinfo/{descriptor}") as info:
                flags = int(next(line for line in info if line.startswith("flags:")).split()[1], 8)
            target = os.readlink(path)
            if flags & os.O_ACCMODE != os.O_RDONLY and os.path.dirname(target) == os.path.realpath(folder) \
                    and target.endswith(" (deleted)"):
                held.append(path)
    except (FileNotFoundError, ProcessLookupError):  # the process has ended
        pass
    return held


def has_temporary(number, folder, names):
    """Whether process NUMBER has a temporary in FOLDER: a file besides
    NAMES, or one held unnamed."""
    return len(left_over(folder, names)) == 1 or len(held_temporaries(number, folder)) == 1


def stopped_in_the_writing(install, folder, while_stopped):
    """Runs molven -silent -noindent on bench.kdr with OLD_TYPES_FILE
    beside it, in the background of a session of its own whose terminal
    stops a background process at its first write (TOSTOP): the system
    stops molven (SIGTTOU) at that warning, every time, with its temporary
    made and nearly all of the C still to write.  WHILE_STOPPED(number)
    then runs, and molven goes on, the terminal letting it write.  The
    status of molven, whether it was so stopped with its temporary, and
    what it printed."""
    with open(os.path.join(folder, OLD_TYPES_FILE), "w"):
        pass
    master, terminal = os.openpty()
    reports, report = os.pipe()
    go_on, go = os.pipe()
    leader = os.fork()
    if leader == 0:  # the session's leader, which holds the terminal
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
            modes = termios.tcgetattr(terminal)
            modes[3] |= termios.TOSTOP
            termios.tcsetattr(terminal, termios.TCSANOW, modes)
            process = bench(install, folder, stdout=terminal, stderr=terminal, process_group=0)
            _, status = os.waitpid(process.pid, os.WUNTRACED)
            os.write(report, f"{process.pid} {status}\n".encode())
            if os.WIFSTOPPED(status):
                os.read(go_on, 1)
                modes[3] &= ~termios.TOSTOP
                termios.tcsetattr(terminal, termios.TCSANOW, modes)
                os.kill(process.pid, signal.SIGCONT)
                _, status = os.waitpid(process.pid, 0)
                os.write(report, f"{status}\n".encode())
        finally:
            os._exit(0)
    for descriptor in (terminal, report, go_on):
        os.close(descriptor)
    status, stopped = None, False
    with os.fdopen(reports) as lines:
        started = lines.readline().split()  # none when the session could not be made
        if started:
            number, status = map(int, started)
            stopped = os.WIFSTOPPED(status) and os.WSTOPSIG(status) == signal.SIGTTOU and \
                has_temporary(number, folder, ["bench.kdr", "bench.c", OLD_TYPES_FILE])
            if os.WIFSTOPPED(status):
                if stopped:
                    while_stopped(number)
                os.write(go, b"g")
                status = int(lines.readline())
    os.close(go)
    os.waitpid(leader, 0)
    printed = b""
    try:
        while chunk := os.read(master, 65536):
            printed += chunk
    except OSError:  # the terminal closed by all its users
        pass
    os.close(master)
    os.remove(os.path.join(folder, OLD_TYPES_FILE))
    return (None if status is None else os.waitstatus_to_exitcode(status)), stopped, \
        printed.decode(errors="replace")


def killed_during_generation(install, folder):
    """molven killed while it writes 35 MB of C, by each signal whose
    default action ends it, those that take no handler (UNCATCHABLE)
    included: sent while molven is stopped in the writing
    (stopped_in_the_writing), so that it acts there.  No temporary left,
    the C file of a lone run as it was, the status that of the signal."""
    write_bench(folder, 100000)
    finish(bench(install, folder))
    c_file = os.path.join(folder, "bench.c")
    before = identity(c_file)
    count = len(failures)
    for number in sent_here(SIGNALS + ENDING + UNCATCHABLE):
        status, stopped, printed = stopped_in_the_writing(install, folder, lambda molven: os.kill(molven, number))
        left = left_over(folder, ["bench.kdr", "bench.c"])
        if not stopped or status != -number or left or identity(c_file) != before:
            fail(f"molven killed by {signal_name(number)} while it writes: "
                 f"{'' if stopped else 'not stopped in the writing, '}status {status}, left {left}, {printed!r}")
        elif number in SIGNALS:
            print(f"ok   molven killed by {number.name} while it writes the C file: nothing left, the C file as it was")
        remove_left(folder, left)
    if len(failures) == count:
        print(f"ok   and so by {', '.join(signal_name(number) for number in ENDING)}")
        print(f"ok   and by {', '.join(signal_name(number) for number in UNCATCHABLE)}, which take no handler")


def closed_pipe(install, folder):
    """Standard output a pipe that its reader has closed (molven -silent
    m.kdr | true): SIGPIPE at molven's first write, the warning of
    OLD_TYPES_FILE, which standard output holds in its buffer until the
    indenter is started, the C file written but not yet in place.  The
    temporary removed, the C file as it was."""
    c_file = os.path.join(folder, "bench.c")
    before = identity(c_file)
    with open(os.path.join(folder, OLD_TYPES_FILE), "w"):
        pass
    reader, writer = os.pipe()
    os.close(reader)
    process = bench(install, folder, options=("-silent",), stdout=writer)
    os.close(writer)
    status = finish(process)[0]
    os.remove(os.path.join(folder, OLD_TYPES_FILE))
    left = left_over(folder, ["bench.kdr", "bench.c"])
    if status != -signal.SIGPIPE or left or identity(c_file) != before:
        fail(f"standard output closed while the C file is written: status {status}, left {left}")
    else:
        print("ok   standard output closed while the C file is written: SIGPIPE, nothing left, the C file as it was")


def memory_limits(install, folder):
    """ulimit -v from too little for anything to enough for everything:
    each run succeeds, or ends in the one form of a memory shortage
    (message 190 after the progress lines, status 1), whatever phase ran
    short; no temporary is left, and the C file is a lone run's or gone."""
    if sanitized:
        print("skip ulimit -v from 20 to 400 MB: a sanitized build")
        return
    c_file = os.path.join(folder, "bench.c")
    lone = read(c_file)
    ends, count = {}, len(failures)
    for megabytes in range(20, 420, 20):
        def limited():
            default_signals()
            resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))

        status, out, err = finish(bench(install, folder, options=("-noindent",), preexec_fn=limited))
        lines = out.splitlines()
        progress = all(line.startswith(PROGRAM_NAME) and "error" not in line for line in lines[:-1])
        short = lines[-1:] == ["molven: error: shortage of allocated memory"] and progress
        left = left_over(folder, ["bench.kdr", "bench.c"])
        if (status, err) not in ((0, ""), (1, "")) or (status == 1 and not short) or left or \
                read(c_file) not in (lone, None):
            fail(f"ulimit -v {megabytes} MB: status {status}, last lines {lines[-2:]}, {err!r}, left {left}")
        elif status == 1:
            ends[lines[-2].split(": ", 1)[-1].strip(" -") if len(lines) > 1 else "start"] = megabytes
    if read(c_file) is None:  # deleted by a run that ran short: made again for the tests after
        finish(bench(install, folder))
    if len(failures) == count:
        print(f"ok   ulimit -v from 20 to 400 MB: a run or message 190, short in {', '.join(ends)}")


def cpu_limit(install, folder):
    """ulimit -S -t reached while the C file is written: SIGXCPU, the
    temporary removed, the C file as it was.  molven is stopped in the
    writing (stopped_in_the_writing) and its soft limit of processor time
    set below what it has used (0 seconds): the system sends it SIGXCPU
    at its next tick of running, a few milliseconds of the tens that the
    rest of the C takes, whatever the machine's speed or load."""
    c_file = os.path.join(folder, "bench.c")
    before = identity(c_file)

    def limited(molven):
        _, hard = resource.prlimit(molven, resource.RLIMIT_CPU)
        resource.prlimit(molven, resource.RLIMIT_CPU, (0, hard))

    status, stopped, printed = stopped_in_the_writing(install, folder, limited)
    left = left_over(folder, ["bench.kdr", "bench.c"])
    if not stopped or status != -signal.SIGXCPU or left or identity(c_file) != before:
        fail(f"ulimit -S -t reached while the C file is written: {'' if stopped else 'not stopped in the writing, '}"
             f"status {status}, left {left}, {printed!r}")
    else:
        print("ok   ulimit -S -t reached while the C file is written: SIGXCPU, nothing left, the C file as it was")
    for name in ("bench.kdr", "bench.c"):
        os.remove(os.path.join(folder, name))


def long_line_file(folder):
    """A file of one line of LONG_LINE bytes, and the digest of its text."""
    path = os.path.join(folder, "long.c")
    digest = hashlib.sha1()
    chunk = b"x" * (1 << 20)
    with open(path, "wb") as f:
        for _ in range(LONG_LINE // len(chunk)):
            f.write(chunk)
            digest.update(chunk)
        f.write(b"\n")
        digest.update(b"\n")
    return path, digest.hexdigest()


def identity(path):
    status = os.stat(path)
    return status.st_ino, status.st_size, status.st_mtime_ns


def indenter(install, path, limit=None):
    """molven_indent started on PATH under a limit of address space LIMIT
    (none on a sanitized build, whose runtime needs more)."""
    def prepare():
        default_signals()
        if limit is not None and not sanitized:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    return subprocess.Popen([os.path.join(install, "com", "molven_indent"), os.path.basename(path)],
                            cwd=os.path.dirname(path), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=prepare)


# Attempts at stopping the indenter in the middle of its work.  One misses
# only when this script, on a loaded machine, is kept from running for
# longer than the rest of the indenter's work (a few hundred milliseconds
# of it): then the indenter has ended, and is run again.
STOP_ATTEMPTS = 20


def indenter_stopped_in_its_work(install, path, written):
    """The indenter started on PATH and stopped (SIGSTOP) once its
    temporary holds WRITTEN bytes, its work not done, so that a signal
    sent now acts while it indents; and PATH's identity then.  (None, None)
    when every attempt ended before it was stopped."""
    folder, name = os.path.split(path)

    def temporary_size(number):
        temporaries = [os.path.join(folder, temporary) for temporary in left_over(folder, [name])]
        for temporary in temporaries + held_temporaries(number, folder):
            try:
                return os.stat(temporary).st_size
            except FileNotFoundError:  # renamed: the work done
                pass
        return 0

    for _ in range(STOP_ATTEMPTS):
        before = identity(path)
        process = indenter(install, path)
        wait_for(lambda: process.poll() is not None or temporary_size(process.pid) >= written)
        if process.poll() is None:
            process.send_signal(signal.SIGSTOP)
            stop = os.waitid(os.P_PID, process.pid, os.WSTOPPED | os.WEXITED | os.WNOWAIT)
            if stop.si_code == os.CLD_STOPPED and has_temporary(process.pid, folder, [name]):
                return process, before
            process.send_signal(signal.SIGCONT)
        finish(process)
    return None, None


def memory_and_kills(install, folder):
    path, digest = long_line_file(folder)
    before = identity(path)
    if sanitized:
        print(f"skip a line of {LONG_LINE >> 20} MB under {TOO_LITTLE >> 20} MB: a sanitized build")
    else:
        status, _, err = finish(indenter(install, path, TOO_LITTLE))
        expected = 'molven_indent: "long.c" is left as written: cannot indent it: Cannot allocate memory\n'
        left = left_over(folder, ["long.c"])
        if (status, err) != (1, expected) or identity(path) != before or left:
            fail(f"a line of {LONG_LINE >> 20} MB under {TOO_LITTLE >> 20} MB: status {status}, {err!r}, "
                 f"left {left}")
        else:
            print(f"ok   a line of {LONG_LINE >> 20} MB under {TOO_LITTLE >> 20} MB: message, the file as it was")

    for number, share in zip(SIGNALS + (signal.SIGKILL,), (8, 4, 2, 3)):
        process, before = indenter_stopped_in_its_work(install, path, LONG_LINE // share)
        if process is None:
            fail(f"molven_indent never stopped before the end of its work in {STOP_ATTEMPTS} attempts")
            continue
        process.send_signal(number)
        process.send_signal(signal.SIGCONT)
        status = finish(process)[0]
        left = left_over(folder, ["long.c"])
        if status != -number or left or identity(path) != before:
            fail(f"molven_indent killed by {number.name}: status {status}, left {left}")
        else:
            print(f"ok   molven_indent killed by {number.name} once it has written 1/{share} of the file: "
                  "nothing left, the file as it was")
        remove_left(folder, left)

    status, _, err = finish(indenter(install, path, ENOUGH))
    with open(path, "rb") as f:
        indented = hashlib.sha1()
        for chunk in iter(lambda: f.read(1 << 20), b""):
            indented.update(chunk)
    if status != 0 or err or indented.hexdigest() != digest or left_over(folder, ["long.c"]):
        fail(f"a line of {LONG_LINE >> 20} MB under {ENOUGH >> 20} MB: status {status}, {err!r}")
    else:
        print(f"ok   a line of {LONG_LINE >> 20} MB under {ENOUGH >> 20} MB is indented")


def deep_nesting(install, folder):
    """Five million nested braces, a line each, fit in a small address
    space: the nesting followed is bounded."""
    path = os.path.join(folder, "deep.c")
    with open(path, "w") as f:
        f.write("{\n" * 5000000)
    status, _, err = finish(indenter(install, path, 32 << 20))
    if status != 0 or err:
        fail(f"five million nested braces under 32 MB: status {status}, {err!r}")
    else:
        print("ok   five million nested braces are indented under 32 MB")


def splices_compiled(install, work):
    """Each splice fixture prints the same indented, with each compiler
    and each reading of trigraphs it is meant for."""
    builds = (("splices", ("-std=c99", "-std=gnu99")), ("splices_trigraphs", ("-std=c99",)))
    compilers = [c for c in ("gcc", "clang") if shutil.which(c)]
    count = len(failures)
    for name, standards in builds:
        source = os.path.join(HERE, "fixtures", "indent", name + ".c")
        indented = os.path.join(work, name + ".c")
        shutil.copy(source, indented)
        finish(indenter(install, indented))
        if read(indented) == read(source):
            fail(f"{name}.c: the indenter changed nothing, the test shows nothing")
        for compiler in compilers:
            for standard in standards:
                outputs = []
                for c_file in (source, indented):
                    program = os.path.join(work, "program")
                    build = subprocess.run([compiler, "-w", standard, c_file, "-o", program],
                                           capture_output=True, text=True)
                    run = subprocess.run([program], capture_output=True) if build.returncode == 0 else None
                    outputs.append(run.stdout if run is not None else build.stderr)
                if outputs[0] != outputs[1]:
                    fail(f"{name}.c, {compiler} {standard}: prints {outputs[0]!r} as written, "
                         f"{outputs[1]!r} indented")
    if len(failures) == count:
        print(f"ok   the splice fixtures print the same indented, with {', '.join(compilers)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation tree (bin/molven ...)")
    install = os.path.abspath(parser.parse_args().install)
    global sanitized
    sanitized = is_sanitized(os.path.join(install, "bin", "molven"))
    scratch = tempfile.mkdtemp(prefix="molven_c_file_")
    try:
        work = os.path.join(scratch, "run")
        os.mkdir(work)
        concurrent_runs(install, work)
        full_disk(install, work)
        file_size_limit(install, work)
        failed_indentation(install, work, scratch)
        killed_during_indentation(install, work, scratch)
        signalled_as_the_indenter_starts(install, work, scratch)
        uncatchable_during_indentation(install, work, scratch)
        link_and_modes(install, work)
        not_writable(install, scratch)
        deletion_refused(install, scratch)
        large = os.path.join(scratch, "large")
        os.mkdir(large)
        killed_during_generation(install, large)
        closed_pipe(install, large)
        memory_limits(install, large)
        cpu_limit(install, large)
        memory_and_kills(install, large)
        deep_nesting(install, large)
        splices_compiled(install, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
