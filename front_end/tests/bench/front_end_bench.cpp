// Front-end throughput: parses generated KELDAR programs of growing size to
// their tree and reports lines per second for each, so that both the speed
// and its linear growth can be read.  Usage: front_end_bench [lines ...]
// (default 100000 200000 400000).  Each program is one module of
// functions and processes that use most constructs of the language; the
// time is that of the parse alone (scanning, parsing, semantic actions),
// in a child process per parse.  Each program is parsed RUNS times and the
// fastest parse counts, so that other work on a shared machine disturbs the
// figures less.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "front_end/tests/program_harness.h"

namespace {

// A function of 20 lines and a process of 12 lines ("#" stands for their
// number), using most constructs of instructions, behaviours, values and
// patterns.
const char *const FUNCTION_TEXT =
    "  function F# (X : NAT, out Y : NAT) : NAT is\n"
    "    var A : NAT, B : BOOL in\n"
    "      A := X + 1 * (X - 2) ** 2 div 3;\n"
    "      if A > 10 and then not (B) then\n"
    "        Y := F (A, ?B) of NAT\n"
    "      elsif A == 0 or else B then\n"
    "        Y := -5 + A [1].F.{G -> 1, ...}\n"
    "      else\n"
    "        Y := {1, 2, A}\n"
    "      end if;\n"
    "      case X, A in 0, any | 1, 2 -> A := 'c'\n"
    "      | C (Z, any) where Z > 0, -1 -> null\n"
    "      | any, Z as {W} -> return A\n"
    "      end case;\n"
    "      loop L in while A < 100 loop A := A + 1; break L end loop end loop;\n"
    "      trap E : any -> null in eval G [E1] (P -> 1, Q -> ?Y) end trap;\n"
    "      return A\n"
    "    end var\n"
    "  end function\n"
    "\n";
const long FUNCTION_LINES = 20;

const char *const PROCESS_TEXT =
    "  process P# [G : C, H : any] (X : NAT) is\n"
    "    var V : NAT in\n"
    "      G (1, ?V) where V > 0;\n"
    "      alt H [] G (!?V) [] X := any NAT where X > 1 end alt;\n"
    "      par G in G -> Q [G, H] (V) || H || R [G] end par;\n"
    "      hide K : any in K; disrupt G by H end disrupt end hide;\n"
    "      only if V > 1 then stop elsif V < 0 then null end if;\n"
    "      for X := 0 while X < 9 by X := X + 1 loop G (X -> V, ...) end loop\n"
    "    end var\n"
    "  end process\n"
    "\n";
const long PROCESS_LINES = 12;

void append_numbered(std::string &text, const char *pattern, int n) {
  for (const char *c = pattern; *c != '\0'; ++c) {
    if (*c == '#') text += std::to_string(n);
    else text += *c;
  }
}

// A module of about LINES lines: functions and processes alternating.
std::string program(long lines, long &written) {
  std::string text = "module M is\n";
  written = 1;
  for (int n = 0; written < lines; ++n) {
    append_numbered(text, FUNCTION_TEXT, n);
    append_numbered(text, PROCESS_TEXT, n);
    written += FUNCTION_LINES + PROCESS_LINES;
  }
  text += "end module\n";
  written += 1;
  return text;
}

// What the child reports of the tree: its functions and processes, so that
// a parse that stopped early shows.
std::string count_declarations() {
  long functions = 0, processes = 0;
  MODULE_BINDING module = keldar_test::main_module_binding();
  for (FUNCTION_LIST l = module->FUNCTIONS; l->TAG == TAG_CONS; l = l->TAIL) ++functions;
  for (PROCESS_LIST l = module->PROCESSES; l->TAG == TAG_CONS; l = l->TAIL) ++processes;
  return std::to_string(functions) + " functions, " + std::to_string(processes) + " processes";
}

constexpr int RUNS = 3;

} // namespace

int main(int argc, char **argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 200000, 400000};
  printf("%10s %12s %14s  %s\n", "lines", "seconds", "lines/second", "tree");
  for (long size : sizes) {
    long lines = 0;
    const keldar_test::SourceFiles files = {{"M.kdr", program(size, lines)}};
    keldar_test::ProgramRun run;
    for (int r = 0; r < RUNS; ++r) {
      keldar_test::ProgramRun attempt = keldar_test::parse_program(files, count_declarations);
      if (attempt.status != 0 || attempt.parse_seconds <= 0) {
        printf("%10ld parse failed (status %d)\n%s", lines, attempt.status, attempt.output.c_str());
        return 1;
      }
      if (r == 0 || attempt.parse_seconds < run.parse_seconds) run = attempt;
    }
    printf("%10ld %12.3f %14.0f  %s\n", lines, run.parse_seconds, lines / run.parse_seconds,
           run.dump.c_str());
  }
  return 0;
}
