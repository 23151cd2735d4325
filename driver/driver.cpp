// The phase driver: command line, names, outermost trap, parse and phases.
//
// MOLVEN_MAIN reads the options up to the first argument that does not
// begin with '-', which must be the last one, decides the output mode before
// anything is printed (standard output is line-buffered in verbose mode, and
// C allows choosing that only before the first output), derives the source,
// module and C file names, then runs the rest of the compilation under the
// outermost trap of MOLVEN_INIT: the parse, the phases in their fixed order
// with a stop after each when delayed errors are pending, and the
// generation of the C file (c_file_output.h: written beside it, then
// renamed over it).  Every end of the run goes through exit, FATAL_EXIT or
// the trap's SIGTERM; every exit checks that standard output took all it
// was given.
#include "driver/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/messages.h"
#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "checks/checks.h"
#include "codegen/codegen.h"
#include "driver/c_file_output.h"
#include "expansion_binding/expansion_binding.h"
#include "flow/flow.h"
#include "front_end/parse.h"
#include "front_end/semantic_frame.h"
#include "notation/notation_printer.h"

namespace {

// Credits that follow the version in the banner.
constexpr const char *CREDITS = "KELDAR to C compiler";

// A standard stream that the caller closed (molven m >&-) would be taken by
// the next file opened, and what is printed would go into that file: each
// is held by the null device, opened the wrong way round, so that using it
// fails instead.
void hold_closed_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF)
      open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
  }
}

// A C++ allocation that failed and that no phase caught (std::bad_alloc)
// ends the run as every memory shortage does; any other uncaught exception
// ends it as the C++ library would have.  The terminate handler takes no
// argument, so the library's own handler, which it passes the other
// exceptions on to, is kept here: set once, before the command line is
// read.
std::terminate_handler library_terminate = nullptr;

[[noreturn]] void on_terminate() {
  if (const std::exception_ptr uncaught = std::current_exception()) {
    try {
      std::rethrow_exception(uncaught);
    } catch (const std::bad_alloc &) {
      MEMORY_SHORTAGE();
    } catch (...) {
    }
  }
  if (library_terminate != nullptr) library_terminate();
  abort();
}

// At every exit: what was printed on standard output must have reached
// it.  A listing or a message lost (a full disk, /dev/full, a closed
// output) is a failure, said on standard error, with status 1, and a stop
// on an error like any other: the C file is discarded
// (DISCARD_C_FILE_ON_ERROR), the one this run wrote included.
void check_standard_output() {
  const bool failed = ferror(stdout) != 0;
  if (fclose(stdout) == 0 && !failed) return;
  fprintf(stderr, "%s: error: standard output is not writable\n", PROGRAM_NAME);
  DISCARD_C_FILE_ON_ERROR();
  _exit(1);
}

// ---------------------------------------------------------------- options

enum class STOP_OPTION { NONE, STATUS, VERSION };

// What the options ask for; read without printing anything, so that the
// output mode can be chosen before the first output.
struct COMMAND_LINE {
  bool verbose = true, depend = false, analysis = false, noindent = false, c_generation = true;
  // Unknown options met before any stop option, each with whether "-depend"
  // came before it (messages are silent under "-depend").
  std::vector<std::pair<const char *, bool>> unknown_options;
  STOP_OPTION stop = STOP_OPTION::NONE;
  int file_index = 0; // first argument that does not begin with '-'
};

struct OPTION {
  const char *name;
  void (*apply)(COMMAND_LINE &);
};

// Compared exactly, in this order.
constexpr OPTION OPTIONS[] = {
    {"-analysis", [](COMMAND_LINE &c) { c.analysis = true; }},
    {"-c", [](COMMAND_LINE &c) { c.c_generation = true; }},
    {"-depend", [](COMMAND_LINE &c) { c.depend = true; }},
    {"-lotos", [](COMMAND_LINE &c) { c.c_generation = false; }},
    {"-noindent", [](COMMAND_LINE &c) { c.noindent = true; }},
    {"-status", [](COMMAND_LINE &c) { c.stop = STOP_OPTION::STATUS; }},
    {"-silent", [](COMMAND_LINE &c) { c.verbose = false; }},
    {"-verbose", [](COMMAND_LINE &c) { c.verbose = true; }},
    {"-version", [](COMMAND_LINE &c) { c.stop = STOP_OPTION::VERSION; }},
};

COMMAND_LINE read_command_line(int argc, char **argv) {
  COMMAND_LINE c;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && c.stop == STOP_OPTION::NONE; ++i) {
    const OPTION *found = nullptr;
    for (const OPTION &option : OPTIONS) {
      if (strcmp(argv[i], option.name) == 0) found = &option;
    }
    if (found != nullptr) {
      found->apply(c);
    } else {
      c.unknown_options.emplace_back(argv[i], c.depend);
    }
  }
  c.file_index = i;
  return c;
}

// In a verbose run standard output is line-buffered, so that each progress
// line shows as its phase starts, while a message is still written in whole
// lines rather than one system call per character; chosen here, before
// anything is written on it.  (Every end of the run flushes standard output.)
void choose_output_buffering(const COMMAND_LINE &c) {
  if (c.stop == STOP_OPTION::NONE && c.verbose && !c.depend) setvbuf(stdout, nullptr, _IOLBF, 0);
}

void apply_command_line(const COMMAND_LINE &c, int argc) {
  for (const auto &[option, after_depend] : c.unknown_options) {
    DEPEND_FLAG = after_depend;
    REPORT_UNLOCATED(MSG_UNKNOWN_OPTION, option);
  }
  if (c.stop == STOP_OPTION::STATUS) {
    printf("install\n");
    exit(0);
  }
  if (c.stop == STOP_OPTION::VERSION) {
    printf("%.2f\n", MOLVEN_VERSION);
    exit(0);
  }
  VERBOSE_FLAG = c.verbose;
  DEPEND_FLAG = c.depend;
  ANALYSIS_FLAG = c.analysis;
  NOINDENT_FLAG = c.noindent;
  C_GENERATION_FLAG = c.c_generation;
  if (c.file_index + 1 < argc) REPORT_UNLOCATED(MSG_TOO_MANY_SOURCE_FILES);
  if (c.file_index >= argc) REPORT_UNLOCATED(MSG_MISSING_SOURCE_FILE);
  if (DEPEND_FLAG) VERBOSE_FLAG = false;
}

// Under "-depend" the parser runtime's messages go to the null device.  One
// that cannot be opened for want of a descriptor ends the run (silently,
// under "-depend"), lest the messages join the listing.
void discard_parser_messages() {
  FILE *null_device = fopen("/dev/null", "we");
  if (null_device == nullptr) STOP_IF_CANNOT_OPEN("/dev/null", errno);
  if (null_device != nullptr) SEND_PARSER_MESSAGES_TO(null_device);
}

// ---------------------------------------------------------------- names

// SOURCE_FILE_NAME := the file argument without a leading "./"; a name
// that would not fit once ".kdr" is appended is refused.
void name_source(const char *argument) {
  // "./" names the current directory; the slashes that may follow it do
  // too, and must go with it, or ".//m.kdr" would become the root's "/m.kdr".
  if (strncmp(argument, "./", 2) == 0) {
    argument += 2;
    while (*argument == '/') argument++;
  }
  const size_t length = strlen(argument);
  const size_t completed = length + (HAS_SUFFIX(argument, ".kdr") ? 0 : 4);
  if (completed >= FILE_NAME_SIZE) REFUSE_LONG_FILE_NAME(argument);
  memcpy(SOURCE_FILE_NAME, argument, length + 1);
}

// SOURCE_FILE_NAME completed with ".kdr" and checked readable, then
// MODULE_NAME and C_FILE_NAME from it.
void derive_names() {
  CHECK_KDR_FILE(SOURCE_FILE_NAME, NO_FILE, NO_LINE);
  SET_MODULE_NAME(SOURCE_FILE_NAME, MODULE_NAME);
  CONCATENATE(MODULE_NAME, ".c", C_FILE_NAME);
}

// ---------------------------------------------------------------- parse

// The identifier count: the next free index of NAME_TABLE, read anew at
// each use.
uint32_t identifier_count() { return static_cast<uint32_t>(NAME_TABLE.top); }

void progress(const char *line) { printf(line, PROGRAM_NAME, SOURCE_FILE_NAME); }

// The predefined library, the user's source and everything they include,
// through the front end's parse entry, which leaves the tree in
// PROGRAM_MODULE_LIST.
void syntax_analysis() {
  if (VERBOSE_FLAG) progress("%s: syntax analysis of ``%s''\n");
  const char *predefined = PREDEFINED_LIBRARY_PATH();
  FILE *library = OPEN_REGULAR_FILE(predefined); // no directory, FIFO or device
  if (library == nullptr) REPORT_UNLOCATED(MSG_STANDARD_LIBRARY_UNREADABLE, predefined);
  if (VERBOSE_FLAG) progress("%s:    - context-free parsing\n");
  PARSE_PROGRAM(library, predefined);
}

// "-depend": the files read, the user's source excepted, then the verdict.
[[noreturn]] void list_dependencies() {
  LIST_INCLUDED_FILES(stdout);
  exit(HAS_PARSE_ERRORS() || HAS_PARSE_WARNINGS() ? 1 : 0);
}

void syntax_verdict() {
  if (HAS_PARSE_ERRORS() || HAS_PARSE_WARNINGS())
    REPORT_UNLOCATED(MSG_SYNTAX_INCORRECT, SOURCE_FILE_NAME);
  STOP_IF_DELAYED_ERRORS();
}

// ---------------------------------------------------------------- phases

// One sub-phase: its progress line in verbose mode, its call, the stop.
template <typename RUN> void sub_phase(const char *line, RUN run) {
  if (VERBOSE_FLAG) progress(line);
  run();
  STOP_IF_DELAYED_ERRORS();
}

// The scheme libraries are parsed during the expansion; the parser runtime
// ends after it (keeping IDENTIFIER_TABLE).
void expansion() {
  if (VERBOSE_FLAG) progress("%s: expansion of ``%s''\n");
  EXPAND_MODULES();
  STOP_IF_DELAYED_ERRORS();
  END_PARSING();
}

void binding() {
  BIND_TABLE_ALLOCATE(identifier_count());
  if (VERBOSE_FLAG) {
    progress("%s: binding analysis of ``%s''\n");
    progress("%s:    - type binding\n");
  }
  BIND_TYPES(); // with the type kinds, after a stop of its own
  STOP_IF_DELAYED_ERRORS();
  sub_phase("%s:    - channel binding\n", BIND_CHANNELS);
  sub_phase("%s:    - variable binding\n", BIND_VARIABLES);
  sub_phase("%s:    - event binding\n", BIND_EVENTS);
  sub_phase("%s:    - loop binding\n", BIND_LOOPS);
  sub_phase("%s:    - process binding\n", BIND_PROCESSES);
  sub_phase("%s:    - function binding\n", BIND_FUNCTIONS);
}

// Returns what flow checking hands to the generator.
CONTINUATION_MEMO static_analysis() {
  if (VERBOSE_FLAG) progress("%s: static analysis of ``%s''\n");
  sub_phase("%s:    - case checking\n", CHECK_CASES);
  sub_phase("%s:    - variable checking\n", [] { CHECK_VARIABLES(identifier_count()); });
  sub_phase("%s:    - constructor checking\n", CHECK_CONSTRUCTORS);
  sub_phase("%s:    - function checking\n", CHECK_FUNCTIONS);
  sub_phase("%s:    - channel checking\n", CHECK_CHANNELS);
  TYPING_SURVEY typing; // what type checking hands to argument checking
  sub_phase("%s:    - type checking\n", [&] { typing = CHECK_TYPES(); });
  sub_phase("%s:    - expression checking\n", CHECK_EXPRESSIONS);
  sub_phase("%s:    - argument checking\n", [&] {
    CHECK_JUNCTIONS_AND_ARGUMENTS(identifier_count(), typing);
  });
  sub_phase("%s:    - pattern checking\n", [] { CHECK_PATTERNS(identifier_count()); });
  BIND_TABLE_FREE();
  CONTINUATION_MEMO flow; // the memo of the flow queries
  sub_phase("%s:    - flow checking\n", [&] { flow = CHECK_FLOW(identifier_count()); });
  return flow;
}

void generation(CONTINUATION_MEMO flow) {
  if (VERBOSE_FLAG) printf("%s: generation of ``%s''\n", PROGRAM_NAME, C_FILE_NAME);
  C_FILE_REPLACEMENT replacement(C_FILE_NAME, !NOINDENT_FLAG);
  {
    GENERATOR generator(replacement.open(), std::move(flow));
    GENERATE_PRAGMAS(generator);
    GENERATE_TYPES(generator);
    GENERATE_FUNCTIONS(generator);
  }
  STOP_IF_DELAYED_ERRORS();
  replacement.replace();
}

// Everything after MOLVEN_INIT, run under the outermost trap.
[[noreturn]] void compile() {
  derive_names();
  syntax_analysis();
  if (DEPEND_FLAG) list_dependencies();
  syntax_verdict();
  sub_phase("%s:    - context checking\n", CHECK_CONTEXT);
  expansion();
  SHOW_TO_STDOUT();
  CHECK_UPDATE();
  binding();
  CONTINUATION_MEMO flow = static_analysis();
  if (C_GENERATION_FLAG && !ANALYSIS_FLAG) generation(std::move(flow));
  CLOSE_STRING_TABLES();
  exit(0);
}

} // namespace

void SET_MODULE_NAME(const char *source, char dest[FILE_NAME_SIZE]) {
  const char *base = BASE_NAME(source, ".kdr");
  const size_t length = strlen(base);
  if (length > MODULE_NAME_MAX) REPORT_UNLOCATED(MSG_TOO_LONG_KDR_FILE_NAME, MODULE_NAME_MAX);
  memcpy(dest, base, length + 1);
}

void MOLVEN_MAIN(int argc, char **argv) {
  hold_closed_standard_streams();
  atexit(check_standard_output);
  library_terminate = std::set_terminate(on_terminate);
  C_FILE_NAME[0] = '\0';
  const COMMAND_LINE command_line = read_command_line(argc, argv);
  choose_output_buffering(command_line);
  SEND_PARSER_MESSAGES_TO(stdout);
  INIT_ERRORS();
  VERBOSE_FLAG = true;
  apply_command_line(command_line, argc);
  if (VERBOSE_FLAG) printf("%s %.2f -- %s\n", PROGRAM_NAME, MOLVEN_VERSION, CREDITS);
  if (DEPEND_FLAG) discard_parser_messages();
  name_source(argv[command_line.file_index]);
  MOLVEN_INIT(compile);
}
