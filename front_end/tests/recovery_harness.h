// Runs the runtime's scanner and parser, with their own recovery, on the
// KELDAR grammar tables over source files, as the driver does: messages in
// the "%s:%lu: " header mode, collected from the runtime's message stream.
// Library directives include their files through the include manager; the
// semantic actions are stood in for by a recorder of their calls.
#ifndef MOLVEN_FRONT_END_TESTS_RECOVERY_HARNESS_H
#define MOLVEN_FRONT_END_TESTS_RECOVERY_HARNESS_H

#include <map>
#include <string>

namespace recovery_test {

struct ParseRun {
  std::string messages;   // everything the runtime printed
  int actions = 0;        // semantic actions performed
  std::string stops;      // counts passed with each stop of the actions, "1,0"
  int actions_after_stop = 0;
};

// Parses `text` as the file `name` in the current directory; `files` are
// further files written beside it (libraries).
ParseRun parse_source(const std::string &name, const std::string &text,
                      const std::map<std::string, std::string> &files = {});

// Parses a byte string held in memory as the file "<input>" (source lines
// are echoed from the memory stream), its messages collected in memory;
// used by the fuzz targets.  Neither the input, the empty one included, nor
// the messages go through a file; included files are not opened.
ParseRun parse_bytes(const char *data, std::size_t size);

} // namespace recovery_test

#endif
