// The C file's writing: a new file beside it, which takes its place whole.
//
// The generator writes on C_FILE, which OPEN_C_FILE opens on a temporary
// file in the folder of the C file (of the file its symbolic links lead
// to); REPLACE_C_FILE closes it, has the indenter indent it and renames it
// over the C file.  Another run writing the same C file at the same time
// never sees this run's text cut off, nor this run its, and the C file is
// always one run's whole text.
//
// A run that stops before the rename leaves no file of its own making:
// FATAL_EXIT and every signal that ends the process remove the temporary.
// A signal (or an internal failure) leaves the C file as it was; a stop on
// an error then has the deletion command delete a C file that molven
// generated (its first comment says so), so that no stale C outlives a
// failed run, but never a C file this user may not write, one behind a
// symbolic link, or one of the user's own.
#pragma once

// C_FILE open on a new temporary; message 8 (fatal) when the C file is no
// regular file (a pipe, a device, a folder), one the user may not write or
// one that leads to a file the run read, or when no file can be created
// beside it.  A new C file gets the mode that an open for writing would
// give it (0666 less the umask), a C file that exists keeps its mode.
void OPEN_C_FILE();

// Closes C_FILE, indents it unless "-noindent" and puts it in the C file's
// place; message 8 (fatal) when a write failed or the rename does.
void REPLACE_C_FILE();
