// Test helpers: capturing the runtime's message stream; the message tables
// of the hand-made fixtures.
#ifndef MOLVEN_PARSER_RUNTIME_TESTS_TEST_SUPPORT_H
#define MOLVEN_PARSER_RUNTIME_TESTS_TEST_SUPPORT_H

#include <cstdio>
#include <string>

#include "parser_runtime/varnok.h"

// Points qz_error_stream at a temporary file for the object's lifetime.
struct captured_stream {
  FILE *file;
  FILE *previous;
  captured_stream() : file(std::tmpfile()), previous(qz_error_stream) { qz_error_stream = file; }
  ~captured_stream() {
    qz_error_stream = previous;
    std::fclose(file);
  }
  std::string text() {
    std::fflush(file);
    std::string s;
    std::rewind(file);
    int c;
    while ((c = std::getc(file)) != EOF) s += (char)c;
    std::fseek(file, 0, SEEK_END);
    return s;
  }
  void clear() {
    std::fclose(file);
    file = std::tmpfile();
    qz_error_stream = file;
  }
};

// Scanner messages and severity titles in the runtime's formats.
inline const char *const TEST_SCANNER_MESSAGES[7] = {nullptr,
                                                     "%s\"%s\" is deleted",
                                                     "%sthis unknown keyword is erased",
                                                     "end-of-line",
                                                     "end-of-file",
                                                     "%sscanning stops on end-of-file",
                                                     nullptr};
inline const char *const TEST_SEVERITY_TITLES[3] = {"", "\001warning: ", "\002error: "};

#endif
