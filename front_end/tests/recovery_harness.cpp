// Runtime driver for the recovery tests and the fuzz target (see the header).
#include "front_end/tests/recovery_harness.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "front_end/front_end.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/varnok.h"

namespace recovery_test {

namespace {

ParseRun *RUN = nullptr;
bool stopped = false;
bool includes_allowed = false;
std::vector<bool> pushed; // per library directive: whether a file was pushed

// Scanner actions: 1 enters the file named in a library directive's kept
// text ("library|name|..."), 2 leaves it; the others need nothing here.
QZINT scanner_actions(QZINT what, QZINT number) {
  if (what != -5) return 0;
  if (number == 1) {
    std::string text(qz_scanner_state.token_text, static_cast<std::size_t>(qz_scanner_state.token_length));
    std::size_t a = text.find('|'), b = a == std::string::npos ? a : text.find('|', a + 1);
    bool entered = false;
    if (includes_allowed && b != std::string::npos) entered = qz_push_include(text.substr(a + 1, b - a - 1).c_str());
    pushed.push_back(entered);
  } else if (number == 2 && !pushed.empty()) {
    if (pushed.back()) qz_pop_include();
    pushed.pop_back();
  }
  return 0;
}

void semantic_actions(QZINT what, QZINT number) {
  if (RUN == nullptr) return;
  if (what == -5) {
    RUN->actions += 1;
    if (stopped) RUN->actions_after_stop += 1;
  } else if (what == -7) {
    stopped = true;
    RUN->stops += (RUN->stops.empty() ? "" : ",") + std::to_string(number);
  }
}

qz_tables make_tables() {
  qz_tables t = GRAMMAR_TABLES;
  t.scanner_tables.scanner_actions = scanner_actions;
  t.parser_tables.semantic_actions = semantic_actions;
  return t;
}

qz_tables TABLES = make_tables();

// Opens the runtime on the first parse, reopens it on the later ones.
void open_runtime(FILE *stream) {
  static bool opened = false;
  qz_error_stream = stream;
  if (!opened) varnok(QZ_VARNOK_OPEN, &TABLES, 1);
  else varnok(QZ_VARNOK_REOPEN, &TABLES);
  opened = true;
}

// Parses INPUT as the file NAME into RUN, the messages collected in memory
// (no file that other processes could share).
void run_parse(FILE *input, const char *name, ParseRun *run) {
  char *messages = nullptr;
  std::size_t length = 0;
  FILE *output = open_memstream(&messages, &length);
  if (output == nullptr) std::abort();
  open_runtime(output);
  RUN = run;
  stopped = false;
  pushed.clear();
  varnok(QZ_VARNOK_START_SOURCE, &TABLES, input, name);
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  varnok(QZ_VARNOK_PARSE, &TABLES);
  qzincl_mngr(QZ_INCL_CLOSE_ALL);
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  varnok(QZ_VARNOK_CLOSE, &TABLES);
  RUN = nullptr;
  qz_error_stream = nullptr;
  std::fclose(output);
  run->messages.assign(messages, length);
  std::free(messages);
}

// Sources are written in a directory of this process's own, so that test
// processes running side by side never share a file.
void enter_private_directory() {
  static std::string directory;
  if (!directory.empty()) return;
  char name[] = "/tmp/molven_recovery_XXXXXX";
  if (mkdtemp(name) == nullptr || chdir(name) != 0) std::abort();
  directory = name;
  std::atexit([] { rmdir(directory.c_str()); });
}

} // namespace

ParseRun parse_source(const std::string &name, const std::string &text,
                      const std::map<std::string, std::string> &files) {
  ParseRun run;
  enter_private_directory();
  for (const auto &[file, content] : files) {
    FILE *f = std::fopen(file.c_str(), "w");
    std::fputs(content.c_str(), f);
    std::fclose(f);
  }
  FILE *f = std::fopen(name.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), f); // NUL bytes included
  std::fclose(f);
  includes_allowed = true;
  FILE *input = std::fopen(name.c_str(), "r");
  run_parse(input, name.c_str(), &run);
  std::fclose(input);
  std::remove(name.c_str());
  for (const auto &[file, content] : files) std::remove(file.c_str());
  return run;
}

ParseRun parse_bytes(const char *data, std::size_t size) {
  // The input, the empty one too, stays in memory: a file such as the null
  // device may be shared with every other process.
  static char no_bytes[1];
  ParseRun run;
  FILE *input = fmemopen(size ? const_cast<char *>(data) : no_bytes, size, "r");
  if (input == nullptr) std::abort();
  includes_allowed = false;
  run_parse(input, "<input>", &run);
  std::fclose(input);
  return run;
}

} // namespace recovery_test
