// Trees built by the actions of compilation units, modules, names,
// parameters, declarations and pragmas.
//
// Each case is a small program (a predefined library, a main module and the
// modules it imports) parsed as the driver parses it (program_harness.h);
// the part of the tree the case selects is dumped and compared with
// front_end/tests/trees/units_<case>.txt.  Locations read "@file:line":
// file 0 is the predefined library, 1 the main module, then the imported
// modules in the order they were read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/string_tables.h"
#include "front_end/semantic_frame.h"
#include "front_end/tests/program_harness.h"
#include "tree/tree_dump.h"

namespace {

using keldar_test::parse_program;
using keldar_test::ProgramRun;
using keldar_test::SourceFiles;

const char *const PREDEFINED_FILE = "keldar_predefined.kdr";

// The parts of a parse that the cases dump.
std::string dump_main_module() { return TREE_DUMP(keldar_test::main_module()); }

std::string dump_module_names() {
  std::string names;
  for (MODULE_LIST l = PROGRAM_MODULE_LIST; l->TAG == TAG_CONS; l = l->TAIL) {
    names += IDENTIFIER_TABLE.entries[l->HEAD->NAME.TEXT].text;
    names += "\n";
  }
  return names;
}

std::string dump_predefined_module() { return TREE_DUMP(PROGRAM_MODULE_LIST->HEAD); }

std::string dump_all_modules() { return TREE_DUMP(PROGRAM_MODULE_LIST); }

std::string dump_scheme_library() {
  return "TYPE: " + TREE_DUMP(PARSED_SCHEME_TYPE) + "FUNCTIONS: " +
         TREE_DUMP(PARSED_SCHEME_FUNCTIONS) + "VERSION: " + TREE_DUMP(PARSED_SCHEME_VERSION);
}

std::string dump_nothing() { return ""; }

// A scheme library is parsed on its own, as the first and only source: it
// stands here in the place of the predefined library, and the main file is
// never reached.
ProgramRun parse_scheme_library(const std::string &text) {
  return parse_program({{PREDEFINED_FILE, text}, {"unused.kdr", ""}}, dump_scheme_library);
}

void expect_dump(const std::string &name, const ProgramRun &run) {
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  const std::string file = "units_" + name + ".txt";
  EXPECT_TRUE(keldar_test::matches_expected_tree(file, run.dump))
      << "case " << name << ": actual dump in " << keldar_test::actual_tree_path(file);
}

// ------------------------------------------------------------- tree cases

struct TreeCase {
  const char *name; // of the expected dump
  std::string (*dump)();
  SourceFiles files; // main module last
};

const TreeCase TREE_CASES[] = {
    // Module with an empty body and no header parts.
    {"empty_module", dump_main_module, {{"M.kdr", "module M is\nend module\n"}}},

    // "with" list of a module: an operator, the keyword "set", an identifier.
    {"module_with", dump_main_module,
     {{"M.kdr", "module M with ==,\n  set,\n  get is\nend module\n"}}},

    // Every module pragma; signs of the integer bounds; texts without quotes.
    {"module_pragmas", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  !int_bits 16 !int_inf 5 !int_inf + 6 !int_inf -\n 7\n"
                "  !int_sup 8 !int_sup + 9\n"
                "  !int_sup - 10 !int_check 1 !nat_bits 32 !nat_inf 2 !nat_sup 99\n"
                "  !nat_check 0 !num_bits 4 !num_card 12 !string_card 300\n"
                "  !update \"u.kdr\" !version \"\"\n"
                "  !int_sup 99999999999\n"
                "end module\n"}}},

    // Lists of each kind keep their own order across an interleaving.
    {"declaration_order", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  type T1 is end type\n"
                "  function F1 is end function\n"
                "  channel C1 is () end channel\n"
                "  type T2 is end type\n"
                "  !nat_bits 8\n"
                "  function F2 is end function\n"
                "  channel C2 is () end channel\n"
                "end module\n"}}},

    // Channels: empty profile, several profiles, EXIT in any letter case.
    {"channels", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  channel C is (), (X, Y : NAT, B : BOOL) end channel\n"
                "  channel exit is (E : NAT) end channel\n"
                "end module\n"}}},

    // Type pragmas, all of them, in the order written.
    {"type_pragmas", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  type T is !external !implementedby \"C:t\" !comparedby \"LOTOS:eq\"\n"
                "    !printedby \"ADA:pr\" !iteratedby \"first\", \"C:next\"\n"
                "    !nopointer !pointer !list !bits 3 !card 10\n"
                "  end type\n"
                "end module\n"}}},

    // Constructors: with and without fields, with a pragma; "with" clause
    // with "set" and pragmas per function.
    {"type_constructors", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  type T is\n"
                "    A,\n"
                "    B (X, Y : NAT, Z : T) !implementedby \"C:make_b\",\n"
                "    C\n"
                "  with ==, set !implementedby \"t_set\", get !external\n"
                "  end type\n"
                "  type U is D end type\n"
                "end module\n"}}},

    // Schemes other than the general one.
    {"type_schemes", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  type L is list of NAT end type\n"
                "  type S is sorted list of NAT end type\n"
                "  type E is set of NAT end type\n"
                "  type A is array [0 .. 9] of NAT end type\n"
                "  type R is range -1 .. 5 of INT end type\n"
                "  type Q is range 'a' .. 'z' of CHAR end type\n"
                "  type P is X : NAT where X end type\n"
                "end module\n"}}},

    // Functions: profile with event and value parameters and modes, result,
    // pragmas, guarantees with and without exception, an empty body.
    {"functions", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  function F [E1, E2 : C, E3 : any] (X, Y : NAT, out Z : INT,\n"
                "      in var A : A1, in B : B1, out var C : C1, in out D : D1) : BOOL is\n"
                "    !external !implementedby \"LOTOS:f\"\n"
                "    require X; require Y raise E1;\n"
                "    ensure Z;\n"
                "  end function\n"
                "  function G () is\n"
                "  end function\n"
                "end module\n"}}},

    // Processes: parameters, pragma, a sequence of three behaviours.
    {"processes", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  process P [G : C] (X : NAT) is\n"
                "    !implementedby \"p\"\n"
                "    require X;\n"
                "    G; G; stop\n"
                "  end process\n"
                "  process Q is\n"
                "    null; stop\n"
                "  end process\n"
                "end module\n"}}},

    // Sequences of instructions flatten into one; a sequence nested in a
    // "var" stays its own.
    {"sequences", dump_main_module,
     {{"M.kdr", "module M is\n"
                "  function F is\n"
                "    null; return; null\n"
                "  end function\n"
                "  function G is\n"
                "    null; var X : NAT in null; null end var; return\n"
                "  end function\n"
                "  function H is\n"
                "    null; return\n"
                "  end function\n"
                "end module\n"}}},

    // Every module of the program, each bound by its own declaration and
    // located in its own file; the names in import lists are not kept.
    {"imports", dump_all_modules,
     {{"A.kdr", "module A is\n  function F is end function\nend module\n"},
      {"M.kdr", "module M (A) is\nend module\n"}}},

    // Declarations of the predefined library get ORIGIN_PREDEFINED; its
    // processes are not kept.
    {"predefined_library", dump_predefined_module,
     {{PREDEFINED_FILE, "type BOOL is false, true end type\n"
                        "function F is end function\n"
                        "channel NONE is () end channel\n"
                        "process P is stop end process\n"
                        "!nat_bits 8\n"
                        "#end-of-predefined-library\n"},
      {"M.kdr", "module M is end module\n"}}},
};

void PrintTo(const TreeCase &c, std::ostream *out) { *out << c.name; }

class TreeCases : public testing::TestWithParam<TreeCase> {};

TEST_P(TreeCases, DumpIsAsExpected) {
  const TreeCase &c = GetParam();
  expect_dump(c.name, parse_program(c.files, c.dump));
}

INSTANTIATE_TEST_SUITE_P(ActionsUnits, TreeCases, testing::ValuesIn(TREE_CASES),
                         [](const testing::TestParamInfo<TreeCase> &info) {
                           return std::string(info.param.name);
                         });

// ----------------------------------------------------------- module lists

struct ModuleListCase {
  const char *title;
  SourceFiles files;  // main module last
  const char *names;                                      // in order, one a line
};

const ModuleListCase MODULE_LIST_CASES[] = {
    {"no imports", {{"M.kdr", "module M is end module\n"}}, "keldar_predefined\nM\n"},
    {"imports in post-order",
     {{"A.kdr", "module A (C) is end module\n"},
      {"B.kdr", "module B is end module\n"},
      {"C.kdr", "module C is end module\n"},
      {"M.kdr", "module M (A, B) is end module\n"}},
     "keldar_predefined\nC\nA\nB\nM\n"},
    {"module imported twice occurs once, at its first import",
     {{"A.kdr", "module A (C) is end module\n"},
      {"B.kdr", "module B (C) is end module\n"},
      {"C.kdr", "module C is end module\n"},
      {"M.kdr", "module M (A, B) is end module\n"}},
     "keldar_predefined\nC\nA\nB\nM\n"},
    {"a later import list that brings nothing",
     {{"A.kdr", "module A is end module\n"},
      {"B.kdr", "module B (A) is end module\n"},
      {"M.kdr", "module M (A, B, A) with get is end module\n"}},
     "keldar_predefined\nA\nB\nM\n"},
    {"deep chain and siblings",
     {{"A.kdr", "module A (B) is end module\n"},
      {"B.kdr", "module B (C, D) is end module\n"},
      {"C.kdr", "module C is end module\n"},
      {"D.kdr", "module D is end module\n"},
      {"E.kdr", "module E (D) is end module\n"},
      {"M.kdr", "module M (A, E) is end module\n"}},
     "keldar_predefined\nC\nD\nB\nA\nE\nM\n"},
};

TEST(ActionsUnits, ModuleListOrder) {
  for (const ModuleListCase &c : MODULE_LIST_CASES) {
    const ProgramRun run = parse_program(c.files, dump_module_names);
    EXPECT_EQ(run.status, 0) << c.title << "\n" << run.output;
    EXPECT_EQ(run.dump, c.names) << c.title;
  }
}

// ----------------------------------------------------------- module names

struct ModuleNameCase {
  const char *file;   // the main module's file
  const char *module; // its name as written
  int status;
  const char *output; // exactly what the parse prints
};

const ModuleNameCase MODULE_NAME_CASES[] = {
    {"m.kdr", "N", 1, "m.kdr:1: error: module must be named \"m\" rather than \"N\"\n"},
    {"M.kdr", "m", 1, "M.kdr:1: error: module must be named \"M\" rather than \"m\"\n"},
    {"x.kdr", "Test", 0, "x.kdr:1: warning: module should be named \"x\" rather than \"Test\"\n"},
    {"1x.kdr", "X", 1, "1x.kdr:1: error: module name does not match its file name\n"},
    {"1x.kdr", "test", 0, ""},
    {"Same.KDR", "Same", 0, ""},
};

TEST(ActionsUnits, ModuleNameMustMatchFileName) {
  for (const ModuleNameCase &c : MODULE_NAME_CASES) {
    const std::string text = std::string("module ") + c.module + " is end module\n";
    const ProgramRun run = parse_program({{c.file, text}}, dump_nothing);
    EXPECT_EQ(run.output, c.output) << c.file << " / " << c.module;
    EXPECT_EQ(run.status, c.status) << c.file << " / " << c.module << "\n" << run.output;
  }
}

// ----------------------------------------------------- deprecated "raise"

TEST(ActionsUnits, RaiseBeforeEventDeclarationIsCountedOnce) {
  const ProgramRun run =
      parse_program({{"M.kdr", "module M is\n"
                               "  function F [raise E1, E2 : C] is end function\n"
                               "  function G [raise E : C, raise D : C] is end function\n"
                               "end module\n"}},
                    dump_nothing);
  EXPECT_NE(run.output.find("M.kdr:2: warning: \"raise\" before event declaration is "
                            "deprecated and should be removed (3 occurrences found)"),
            std::string::npos)
      << run.output;
}

// --------------------------------------------------------- scheme library

TEST(ActionsUnits, SchemeLibraryWithType) {
  expect_dump("scheme_with_type", parse_scheme_library("with !version \"1.2\"\n"
                                                       "type T is list of NAT end type\n"
                                                       "function F (X : T) : NAT is end function\n"
                                                       "function G is end function\n"));
}

TEST(ActionsUnits, SchemeLibraryWithoutType) {
  expect_dump("scheme_without_type",
              parse_scheme_library("with !version \"\"\nfunction F is end function\n"));
}

} // namespace
