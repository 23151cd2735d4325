// Time of the analysis phases on large generated programs, beside the time
// of their parse.  Usage: analysis_bench [lines ...] (default 100000 and
// 200000).  Each program is one valid module (it binds without any
// message) of units of types, channels, functions with every parameter
// mode, loops, traps, "case", and processes with "alt", "par" and "hide";
// it is parsed with the predefined library in a child process, as the
// driver does, and the phases run on it in the driver's order, each timed
// both by the clock and by the processor time of the process (which other
// work on a shared machine disturbs less).  Every program is analysed RUNS
// times and each phase's fastest times count.
//
// Later phases join by a row of PHASES.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/string_tables.h"
#include "checks/checks.h"
#include "expansion_binding/expansion_binding.h"
#include "flow/flow.h"
#include "front_end/parse.h"
#include "front_end/semantic_frame.h"
#include "notation/notation_printer.h"
#include "front_end/tests/program_harness.h"

namespace {

// One unit of the program; "#" stands for its number.
const char *const UNIT_TEXT =
    "  type COLOUR# is RED#, GREEN#, BLUE# end type\n"
    "\n"
    "  type PAIR# is MAKE# (FIRST : NAT, SECOND : COLOUR#) with get end type\n"
    "\n"
    "  channel CHANNEL# is (N : NAT, C : COLOUR#) end channel\n"
    "\n"
    "  function NEXT# (C : COLOUR#) : COLOUR# is\n"
    "    case C in\n"
    "      RED# -> return GREEN#\n"
    "    | GREEN# -> return BLUE#\n"
    "    | BLUE# -> return RED#\n"
    "    end case\n"
    "  end function\n"
    "\n"
    "  function STEP# (in X : NAT, in var Y : NAT, out Z : NAT, out var W : NAT, in out V : NAT) is\n"
    "    Y := Y + X;\n"
    "    W := Y;\n"
    "    W := W * 2;\n"
    "    Z := W + V;\n"
    "    V := V + 1\n"
    "  end function\n"
    "\n"
    "  function SUM# (X : NAT) : NAT is\n"
    "    var I, S : NAT in\n"
    "      I := 0;\n"
    "      S := 0;\n"
    "      loop L in\n"
    "        if I > X then\n"
    "          break L\n"
    "        end if;\n"
    "        S := S + I;\n"
    "        I := I + 1\n"
    "      end loop;\n"
    "      while I > 0 loop\n"
    "        I := I - 1\n"
    "      end loop;\n"
    "      return S\n"
    "    end var\n"
    "  end function\n"
    "\n"
    "  function QUOTIENT# [E : EXIT] (X, Y : NAT) : NAT is\n"
    "    if Y == 0 then\n"
    "      raise E\n"
    "    end if;\n"
    "    return X div Y\n"
    "  end function\n"
    "\n"
    "  function QUOTIENT# (X, Y : NAT) : NAT is\n"
    "    trap E : EXIT -> return 0 in\n"
    "      return QUOTIENT# [E] (X, Y)\n"
    "    end trap\n"
    "  end function\n"
    "\n"
    "  function FIRST# (P : PAIR#) : NAT is\n"
    "    case P var N : NAT in\n"
    "      MAKE# (N, any) -> return N + 1\n"
    "    end case\n"
    "  end function\n"
    "\n"
    "  process WORKER# [G : CHANNEL#, DONE : NONE] (X : NAT) is\n"
    "    var N : NAT, C : COLOUR#, Z, W, V : NAT in\n"
    "      N := X;\n"
    "      C := RED#;\n"
    "      V := 0;\n"
    "      loop L in\n"
    "        alt\n"
    "          G (N, C);\n"
    "          C := NEXT# (C);\n"
    "          eval STEP# (1, N, ?Z, ?W, !?V);\n"
    "          N := QUOTIENT# (SUM# (Z), FIRST# (MAKE# (W, C)))\n"
    "        [] G (?N, ?C) where N > 0\n"
    "        [] DONE;\n"
    "          break L\n"
    "        end alt\n"
    "      end loop\n"
    "    end var\n"
    "  end process\n"
    "\n"
    "  process SYSTEM# [G : CHANNEL#] is\n"
    "    hide DONE : NONE in\n"
    "      par G in\n"
    "        WORKER# [G, DONE] (1)\n"
    "      || WORKER# [G, DONE] (2)\n"
    "      end par\n"
    "    end hide\n"
    "  end process\n"
    "\n";

long count_lines(const char *text) {
  long lines = 0;
  for (const char *c = text; *c != '\0'; ++c) lines += *c == '\n';
  return lines;
}

void append_numbered(std::string &text, const char *pattern, int n) {
  for (const char *c = pattern; *c != '\0'; ++c) {
    if (*c == '#') text += std::to_string(n);
    else text += *c;
  }
}

// A module of at least LINES lines, and its exact number of lines.
std::string program(long lines, long &written) {
  const long unit_lines = count_lines(UNIT_TEXT);
  std::string text = "module M is\n\n";
  written = 2;
  int units = 0;
  for (; written < lines - 5; ++units) {
    append_numbered(text, UNIT_TEXT, units);
    written += unit_lines;
  }
  text += "  process MAIN [G : CHANNEL0] is\n    SYSTEM0 [G]\n  end process\n\nend module\n";
  written += 5;
  return text;
}

struct PHASE {
  const char *name;
  void (*run)();
  bool binding; // counted in the total of binding
};

// What type checking hands to argument checking, as the driver keeps it.
TYPING_SURVEY TYPING;

// The phases after the parse, in the driver's order.
const PHASE PHASES[] = {
    {"context checking", CHECK_CONTEXT, false},
    {"expansion",
     [] { // the scheme libraries are parsed: the parser runtime ends after it
       EXPAND_MODULES();
       END_PARSING();
     },
     false},
    {"update warnings",
     [] {
       SHOW_TO_STDOUT();
       CHECK_UPDATE();
     },
     false},
    {"binding table", [] { BIND_TABLE_ALLOCATE(static_cast<uint64_t>(NAME_TABLE.top)); }, true},
    {"type binding+kinds", BIND_TYPES, true},
    {"channel binding", BIND_CHANNELS, true},
    {"variable binding", BIND_VARIABLES, true},
    {"event binding", BIND_EVENTS, true},
    {"loop binding", BIND_LOOPS, true},
    {"process binding", BIND_PROCESSES, true},
    {"function binding", BIND_FUNCTIONS, true},
    {"case checking", CHECK_CASES, false},
    {"variable checking", [] { CHECK_VARIABLES(static_cast<uint32_t>(NAME_TABLE.top)); }, false},
    {"constructor checking", CHECK_CONSTRUCTORS, false},
    {"function checking", CHECK_FUNCTIONS, false},
    {"channel checking", CHECK_CHANNELS, false},
    {"type checking", [] { TYPING = CHECK_TYPES(); }, false},
    {"expression checking", CHECK_EXPRESSIONS, false},
    {"argument checking", [] { CHECK_JUNCTIONS_AND_ARGUMENTS(static_cast<uint32_t>(NAME_TABLE.top), TYPING); },
     false},
    {"pattern checking", [] { CHECK_PATTERNS(static_cast<uint32_t>(NAME_TABLE.top)); }, false},
    {"binding table free", BIND_TABLE_FREE, false},
    {"flow checking", [] { CHECK_FLOW(static_cast<uint32_t>(NAME_TABLE.top)); }, false},
};
constexpr size_t PHASE_COUNT = sizeof PHASES / sizeof PHASES[0];

double seconds_since(clockid_t clock, const timespec &start) {
  timespec end{};
  clock_gettime(clock, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// Run in the child after the parse: each phase's elapsed and processor
// times, one phase per line; a phase that reports an error ends the child,
// whose output then shows it.
std::string analyse() {
  // The tables of C and LOTOS names, which the driver fills before the
  // parse and expansion reads.
  OPEN_RESERVED_WORD_TABLES();
  std::string times;
  for (const PHASE &phase : PHASES) {
    timespec start{}, cpu_start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
    phase.run();
    const double cpu = seconds_since(CLOCK_PROCESS_CPUTIME_ID, cpu_start);
    times += std::to_string(seconds_since(CLOCK_MONOTONIC, start)) + " " + std::to_string(cpu) + "\n";
    STOP_IF_DELAYED_ERRORS();
  }
  fflush(stdout);
  return times;
}

struct TIMES {
  double elapsed, cpu;
};

std::vector<TIMES> read_times(const std::string &text) {
  std::vector<TIMES> times;
  std::istringstream lines(text);
  TIMES t{};
  while (lines >> t.elapsed >> t.cpu) times.push_back(t);
  return times;
}

// The fastest of each: elapsed and processor times are kept apart.
void keep_fastest(TIMES &best, const TIMES &t, bool first) {
  best.elapsed = first ? t.elapsed : std::min(best.elapsed, t.elapsed);
  best.cpu = first ? t.cpu : std::min(best.cpu, t.cpu);
}

constexpr int RUNS = 3;

} // namespace

int main(int argc, char **argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 200000};
  MOLVEN_LIB_EVENT_INIT(); // the tree's list operations open routine frames
  setenv("KDRDIR", MOLVEN_SOURCE_DIR, 1); // where expansion finds the scheme libraries
  TIMES previous{};
  long previous_lines = 0;
  const std::string library = keldar_test::read_file(PREDEFINED_LIBRARY_FILE);
  for (long size : sizes) {
    long lines = 0;
    const keldar_test::SourceFiles files = {{"keldar_predefined.kdr", library}, {"M.kdr", program(size, lines)}};
    TIMES parse{};
    std::vector<TIMES> phases(PHASE_COUNT);
    for (int r = 0; r < RUNS; ++r) {
      const keldar_test::ProgramRun run = keldar_test::parse_program(files, analyse);
      const std::vector<TIMES> times = run.status == 0 ? read_times(run.dump) : std::vector<TIMES>();
      if (times.size() != PHASE_COUNT) {
        printf("%ld lines: analysis failed (status %d)\n%s", lines, run.status, run.output.c_str());
        return 1;
      }
      keep_fastest(parse, {run.parse_seconds, run.parse_cpu_seconds}, r == 0);
      for (size_t k = 0; k < PHASE_COUNT; ++k) keep_fastest(phases[k], times[k], r == 0);
    }
    TIMES binding{}, analysis = parse;
    for (size_t k = 0; k < PHASE_COUNT; ++k) {
      analysis.elapsed += phases[k].elapsed;
      analysis.cpu += phases[k].cpu;
      if (!PHASES[k].binding) continue;
      binding.elapsed += phases[k].elapsed;
      binding.cpu += phases[k].cpu;
    }
    printf("%ld lines       elapsed   %% of parse   processor   %% of parse\n", lines);
    const auto row = [&](const char *name, const TIMES &t) {
      printf("  %-18s %8.4f s %8.1f %% %10.4f s %8.1f %%\n", name, t.elapsed, 100 * t.elapsed / parse.elapsed, t.cpu,
             100 * t.cpu / parse.cpu);
    };
    row("parse", parse);
    for (size_t k = 0; k < PHASE_COUNT; ++k) row(PHASES[k].name, phases[k]);
    row("binding", binding);
    row("analysis", analysis);
    printf("  parse: %.0f lines per second (elapsed)\n", lines / parse.elapsed);
    printf("  analysis: %.0f lines per second (elapsed), %.0f (processor)\n", lines / analysis.elapsed,
           lines / analysis.cpu);
    if (previous_lines != 0)
      printf("  %.2f times the lines of the program before in %.2f times its time (processor)\n",
             static_cast<double>(lines) / previous_lines, analysis.cpu / previous.cpu);
    previous = analysis;
    previous_lines = lines;
  }
  return 0;
}
