// Replacing a file whole: its new text goes into a temporary file beside
// it, which takes its place by rename once complete.
//
// molven writes its C file so, and molven_indent (which compiles this file
// into itself) indents it so.  A rename within one folder is atomic: a
// reader, or a second run writing the same file at the same time, sees the
// old file or a new one whole, never a file cut off or emptied.  The
// temporary is written unnamed where the file system takes such a file
// (O_TMPFILE), so that nothing of it outlives the process, whatever ends
// it, and given a name only to be renamed; elsewhere it is named from the
// start.  A name is the file's own with a random suffix, created
// exclusively, so two runs never share one; it is published (an atomic
// pointer) before it is created, so that a signal handler can remove it
// the moment it exists.  Behind symbolic links the file replaced is the
// one they lead to, and the links stay.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <string>

// The file that PATH leads to through its symbolic links: PATH itself when
// it is no link; a relative link is read from the link's folder.  A link to
// nothing leads to the name it holds (writing through the link creates the
// file there).  Empty, with errno set, on a loop or a link that cannot be
// read.
std::string LINK_TARGET(const char *path);

// Creates a new empty file for writing beside TARGET, in its folder, named
// after its base name (shortened to fit the longest name a folder takes)
// with a random suffix, with MODE less the umask, as an open for writing
// creates a file.  NAME receives its name and PUBLISHED points at it from
// just before the file is created until a failed creation; the caller
// clears PUBLISHED when the file is gone or renamed.  The descriptor, or -1
// with errno set.
int CREATE_BESIDE(const std::string &target, mode_t mode, std::string &name,
                  std::atomic<const char *> &published);

// The same, but unnamed where the folder's file system takes an unnamed
// file and the system can name it later (through /proc/self/fd): NAME is
// then empty, PUBLISHED null, until NAME_BESIDE.  Elsewhere CREATE_BESIDE's
// named file.
int CREATE_UNNAMED_BESIDE(const std::string &target, mode_t mode, std::string &name,
                          std::atomic<const char *> &published);

// Gives the file DESCRIPTOR, made by CREATE_UNNAMED_BESIDE beside TARGET, a
// name as CREATE_BESIDE names one, published as it publishes it, so that it
// can be renamed; a file that has a name (NAME not empty) keeps it.  False,
// with errno set and nothing published, when no name could be given.
bool NAME_BESIDE(int descriptor, const std::string &target, std::string &name,
                 std::atomic<const char *> &published);

// Removes what CREATE_BESIDE made beside FILE and a program left behind
// (one that a signal it cannot catch ended): the files named after FILE, a
// dot and a random suffix.  Only where such a name holds FILE's whole name:
// one shortened to fit the folder might be another file's temporary.
void REMOVE_TEMPORARIES_BESIDE(const std::string &file);

// From now on every signal whose default action ends the process (all but
// SIGCHLD, SIGURG, SIGWINCH, SIGCONT and the four that stop it: SIGTERM,
// SIGINT, SIGHUP, SIGPIPE, SIGXCPU, SIGSTKFLT, the real-time signals, a
// fault ...) runs STOP (when not null) with the signal, then
// removes the file that PUBLISHED names, then ends the process as the
// signal would have; SIGXFSZ is ignored, so that a write past the limit of
// file size fails (EFBIG) instead of ending the process.  A signal that the
// caller ignores, or for which it has a handler of its own, is left so.
// STOP must be async-signal-safe.
void REMOVE_ON_SIGNALS(std::atomic<const char *> &published, void (*stop)(int));

