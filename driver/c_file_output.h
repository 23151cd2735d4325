// The C file's writing: a new file beside it, which takes its place whole.
//
// C_FILE_REPLACEMENT::open opens a stream on a temporary file in the folder
// of the C file (of the file its symbolic links lead to) and hands it to
// the generator, which writes the C text on it; replace closes it, has the
// indenter indent it and renames it over the C file.  Another run writing
// the same C file at the same time never sees this run's text cut off, nor
// this run its, and the C file is always one run's whole text.
//
// A run that stops before the rename leaves no file of its own making:
// the temporary is unnamed until the text is complete, where the file
// system allows, and FATAL_EXIT and every signal that ends the process and
// takes a handler remove it once named.
// A signal (or an internal failure) leaves the C file as it was; a stop on
// an error then has the deletion command delete a C file that molven
// generated (its first comment says so), so that no stale C outlives a
// failed run, but never a C file this user may not write, one behind a
// symbolic link, or one of the user's own.
#pragma once

#include <cstdio>
#include <string>

// One run's replacement of its C file, owning what it works on: the file
// replaced, the temporary that holds the new text and the stream open on
// it.  The driver holds it through the generation.
class C_FILE_REPLACEMENT {
public:
  // NAME is the C file's name, which outlives the object; INDENT whether
  // replace has the indenter indent the text.
  C_FILE_REPLACEMENT(const char *name, bool indent) : name(name), indent(indent) {}
  // The temporary's name is published from inside the object (below).
  C_FILE_REPLACEMENT(const C_FILE_REPLACEMENT &) = delete;
  C_FILE_REPLACEMENT &operator=(const C_FILE_REPLACEMENT &) = delete;

  // A stream open for writing on a new temporary, the object's until
  // replace closes it; message 8 (fatal) when the C file is no regular file
  // (a pipe, a device, a folder), one the user may not write or one that
  // leads to an input of the build (a file the run read, or C that the
  // generated C includes), or when no file can be created beside it.  A
  // new C file gets the mode that an open for writing would give it (0666
  // less the umask), a C file that exists keeps its mode.
  FILE *open();

  // Closes the stream, indents the text unless told not to and puts it in
  // the C file's place; message 8 (fatal) when a write failed or the
  // rename does.  An indentation that fails (the indenter ended by a
  // signal or with a status other than 0) leaves the C as written, whole,
  // which takes the C file's place all the same after a warning.
  void replace();

private:
  // Has the indenter indent the temporary; its failure is a warning.
  void indent_or_warn();

  const char *const name; // the C file, as named
  const bool indent;
  // The file that NAME leads to, which the temporary replaces.
  std::string target;
  // The temporary's name, empty while it is unnamed.  The handlers of the
  // signals that end the run, and FATAL_EXIT, must remove the temporary
  // whatever the run is doing, and reach no object: C_FILE_TEMPORARY
  // (base/options.h), one atomic pointer, points at this name from just
  // before the file is named (or created, when it is named from the start)
  // until it is renamed.  Each remover takes the name with an atomic
  // exchange, so that the file is removed once, and none can find a name
  // half written; the name stays valid while published, since the object
  // outlives the publication (an exit does not unwind the frame that holds
  // it, and replace withdraws the name before it returns).
  std::string temporary;
  // The stream on the temporary, from open to replace.  No stop needs it:
  // each removes the temporary, whatever the stream still holds
  // (FATAL_EXIT, base/options.h).
  FILE *stream = nullptr;
};
