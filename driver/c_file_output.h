// The C file's writing: a new file beside it, which takes its place whole.
//
// The generator writes on C_FILE, which OPEN_C_FILE opens on a temporary
// file in the folder of the C file (of the file its symbolic links lead
// to); REPLACE_C_FILE closes it, has the indenter indent it and renames it
// over the C file.  Another run writing the same C file at the same time
// never sees this run's text cut off, nor this run its, and the C file is
// always one run's whole text.  A stop on an error (FATAL_EXIT) or on a
// signal that ends the process removes the temporary, so that a run that fails
// leaves no file of its own making; the C file is then as it was.
#pragma once

// C_FILE open on a new temporary; message 8 (fatal) when the C file is no
// regular file (a pipe, a device, a folder) or one the user may not write,
// or when no file can be created beside it.  A new C file gets the mode that an open for writing would
// give it (0666 less the umask), a C file that exists keeps its mode.
void OPEN_C_FILE();

// Closes C_FILE, indents it unless "-noindent" and puts it in the C file's
// place; message 8 (fatal) when a write failed or the rename does.
void REPLACE_C_FILE();
