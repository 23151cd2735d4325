// Exhaustiveness and redundancy of patterns, on hand-built typed trees:
// the values a case leaves unmatched, in listing order, and the messages.
#include "checks/exhaustiveness.h"
#include "checks/tests/checked_program.h"
#include "checks/tests/checks_test_support.h"
#include "notation/notation_printer.h"

namespace {

using namespace checks_test;

// One store for every case analysed, as in a run of the pattern check.
CASE_STORE store;

// Over the enumeration T = A | B | C, the pair type P = PAIR (X : T, Y : T)
// and the list type L of T.
struct Fixture {
  TYPE t = type("T", {"A", "B", "C"});
  TYPE p = type("P", {}), l = type("L", {});
  Fixture() {
    add_constructor(p, "PAIR", {{"X", t}, {"Y", t}});
    add_constructor(l, "NIL", {});
    add_constructor(l, "CONS", {{"HEAD", t}, {"TAIL", l}});
  }
  PATTERN c(TYPE owner, const char *name, std::vector<PATTERN> arguments = {}, uint32_t at = 1) {
    return constructor_pattern(owner, name, arguments, at);
  }
  PATTERN list(std::vector<PATTERN> elements) {
    return list_pattern(l, elements);
  }
};

struct Case {
  const char *name;
  std::vector<const char *> values; // "T", "P" or "L"
  std::vector<std::vector<std::vector<PATTERN>>> branches;
  const char *strict;  // remaining after the strict pass
  const char *lenient; // after the lenient pass
};

TEST(Exhaustiveness, RemainingValuesInListingOrder) {
  Fixture f;
  auto T = [&](const char *n) { return f.c(f.t, n); };
  PATTERN any = any_pattern(), x = variable_pattern("X"), k = constant_pattern("1");
  PATTERN a_where = condition_pattern(T("A"), false), a_true = condition_pattern(T("A"), true);
  PATTERN call = non_constructor_call("F", f.t);
  const std::vector<Case> cases = {
      {"every constructor", {"T"}, {{{T("A")}}, {{T("B")}}, {{T("C")}}}, "", ""},
      {"one missing", {"T"}, {{{T("A")}}, {{T("B")}}}, "(C)", "(C)"},
      {"in declaration order", {"T"}, {{{T("A")}}}, "(B) (C)", "(B) (C)"},
      {"any after one", {"T"}, {{{T("B")}}, {{any}}}, "", ""},
      {"alternatives of one branch", {"T"}, {{{T("A")}, {T("C")}}}, "(B)", "(B)"},
      {"variable", {"T"}, {{{x}}}, "", ""},
      {"constants", {"T"}, {{{k}}}, "(any)", ""},
      {"condition", {"T"}, {{{a_where}}, {{T("B")}}, {{T("C")}}}, "(A)", ""},
      {"condition TRUE", {"T"}, {{{a_true}}, {{T("B")}}, {{T("C")}}}, "", ""},
      {"non-constructor call", {"T"}, {{{T("A")}}, {{call}}}, "(B) (C)", ""},
      {"tuple", {"T", "T"}, {{{T("A"), any}}, {{T("B"), T("A")}}, {{T("C"), any}}}, "(B, B) (B, C)",
       "(B, B) (B, C)"},
      {"tuple failing its first component first", {"T", "T"}, {{{T("A"), T("A")}}},
       "(B, any) (C, any) (A, B) (A, C)", "(B, any) (C, any) (A, B) (A, C)"},
      {"nested constructor", {"P"}, {{{f.c(f.p, "PAIR", {T("A"), any})}}},
       "(PAIR (B, any)) (PAIR (C, any))", "(PAIR (B, any)) (PAIR (C, any))"},
      {"lists", {"L"}, {{{f.list({})}}, {{f.list({any})}}}, "(CONS (any, CONS (any, any)))",
       "(CONS (any, CONS (any, any)))"},
      {"list elements", {"L"}, {{{f.list({T("A")})}}},
       "(NIL) (CONS (B, any)) (CONS (C, any)) (CONS (A, CONS (any, any)))",
       "(NIL) (CONS (B, any)) (CONS (C, any)) (CONS (A, CONS (any, any)))"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VALUE> values;
    for (const char *v : c.values)
      values.push_back(typed_value(std::string(v) == "T" ? f.t : std::string(v) == "P" ? f.p : f.l));
    const PATTERN_LIST_LIST_LIST patterns = branches(c.branches);
    EXPECT_EQ(sub_domains_text(REMAINING_VALUES(store, value_list(values), patterns, true).REMAINING), c.strict);
    EXPECT_EQ(sub_domains_text(REMAINING_VALUES(store, value_list(values), patterns, false).REMAINING), c.lenient);
  }
}

TEST(Exhaustiveness, UndecidedPatternsAreNoted) {
  Fixture f;
  PATTERN a = f.c(f.t, "A");
  COVERAGE c = REMAINING_VALUES(store, value_list({typed_value(f.t)}),
                                branches({{{condition_pattern(a, false)}}, {{constant_pattern("1")}}}), true);
  EXPECT_TRUE(c.HAS_CONDITIONS);
  EXPECT_TRUE(c.HAS_CONSTANTS);
  c = REMAINING_VALUES(store, value_list({typed_value(f.t)}), branches({{{condition_pattern(a, true)}}}), true);
  EXPECT_FALSE(c.HAS_CONDITIONS);
  EXPECT_FALSE(c.HAS_CONSTANTS);
}

// Message 163 at the first alternative after which nothing is left, counted
// over the whole case, once; only the strict pass reports it.
TEST(Exhaustiveness, SuperfluousAlternatives) {
  Fixture f;
  auto T = [&](const char *n, uint32_t line) { return f.c(f.t, n, {}, line); };
  struct Superfluous {
    const char *name;
    std::vector<std::vector<std::vector<PATTERN>>> branches;
    const char *output;
  };
  const std::vector<Superfluous> cases = {
      {"any between", {{{T("A", 1)}}, {{any_pattern(2)}}, {{T("B", 3)}}},
       "m.kdr:3: warning: superfluous pattern(s) after the 2nd pattern\n"},
      {"two anys", {{{any_pattern(1)}}, {{any_pattern(2)}}},
       "m.kdr:2: warning: superfluous pattern(s) after the 1st pattern\n"},
      {"in one branch", {{{T("A", 1)}, {any_pattern(2)}, {T("B", 3)}}},
       "m.kdr:3: warning: superfluous pattern(s) after the 2nd pattern\n"},
      {"constants", {{{constant_pattern("1", 1)}}, {{constant_pattern("2", 2)}}}, ""},
      {"constant, any, constant",
       {{{constant_pattern("1", 1)}}, {{any_pattern(2)}}, {{constant_pattern("2", 3)}}},
       "m.kdr:3: warning: superfluous pattern(s) after the 2nd pattern\n"},
  };
  for (const Superfluous &c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    REMAINING_VALUES(store, value_list({typed_value(f.t)}), branches(c.branches), true);
    REMAINING_VALUES(store, value_list({typed_value(f.t)}), branches(c.branches), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
  }
}

} // namespace

namespace {

// Five values over enumerations of twelve constants: rows that each fix
// one value leave 11 ** 5 tuples, all listed in order; adding a row of
// "any" makes the case exhaustive.  Both are checked at once.
TEST(Exhaustiveness, WideCase) {
  std::vector<const char *> names;
  std::vector<std::string> storage;
  for (int i = 1; i <= 12; ++i) storage.push_back("K" + std::to_string(i));
  for (const std::string &s : storage) names.push_back(s.c_str());
  const TYPE k = type("K", names);
  std::vector<std::vector<std::vector<PATTERN>>> rows;
  for (int fixed = 0; fixed < 5; ++fixed) {
    std::vector<PATTERN> row;
    for (int i = 0; i < 5; ++i) row.push_back(i == fixed ? constructor_pattern(k, "K1", {}) : any_pattern());
    rows.push_back({row});
  }
  const VALUE_LIST values = value_list({typed_value(k), typed_value(k), typed_value(k), typed_value(k), typed_value(k)});
  const COVERAGE c = REMAINING_VALUES(store, values, branches(rows), true);
  ASSERT_TRUE(c.COMPLETE);
  size_t count = 0;
  for (SUB_DOMAIN_LIST l = c.REMAINING; l->TAG == TAG_CONS; l = l->TAIL) ++count;
  EXPECT_EQ(count, 161051u);
  EXPECT_EQ(sub_domain_text(c.REMAINING->HEAD), "(K2, K2, K2, K2, K2)");
  rows.push_back({{any_pattern(), any_pattern(), any_pattern(), any_pattern(), any_pattern()}});
  EXPECT_EQ(REMAINING_VALUES(store, values, branches(rows), true).REMAINING->TAG, TAG_NIL);
}

} // namespace

namespace {

// Seven such values would leave 11 ** 7 tuples: past the budget the case is
// exhaustive only when a later alternative matches everything, and
// otherwise possibly incomplete.
TEST(Exhaustiveness, BeyondTheBudget) {
  SHOW_TO_STDOUT();
  std::vector<std::string> storage;
  std::vector<const char *> names;
  for (int i = 1; i <= 12; ++i) storage.push_back("K" + std::to_string(i));
  for (const std::string &s : storage) names.push_back(s.c_str());
  const TYPE k = type("K", names);
  std::vector<std::vector<std::vector<PATTERN>>> rows;
  std::vector<VALUE> values;
  for (int fixed = 0; fixed < 7; ++fixed) {
    std::vector<PATTERN> row;
    for (int i = 0; i < 7; ++i) row.push_back(i == fixed ? constructor_pattern(k, "K1", {}) : any_pattern(fixed + 1));
    rows.push_back({row});
    values.push_back(typed_value(k));
  }
  EXPECT_FALSE(REMAINING_VALUES(store, value_list(values), branches(rows), true).COMPLETE);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(CHECK_CASE_EXHAUSTIVENESS(store, value_list(values), branches(rows), line(9)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "m.kdr:9: warning: possibly incomplete patterns in \"case\" instruction\n");
  rows.push_back({std::vector<PATTERN>(7, any_pattern(8))});
  rows.push_back({std::vector<PATTERN>(7, any_pattern(9))});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(CHECK_CASE_EXHAUSTIVENESS(store, value_list(values), branches(rows), line(9)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "m.kdr:9: warning: superfluous pattern(s) after the 8th pattern\n");
}

} // namespace

namespace {

// "exhaustive" or "incomplete" for each "case" of the main module's last
// function body, a sequence of cases.
std::string exhaustive_flags() {
  FUNCTION_LIST f = keldar_test::main_module_binding()->FUNCTIONS;
  while (f->TAIL->TAG == TAG_CONS) f = f->TAIL;
  std::string flags;
  for (INSTRUCTION i : f->HEAD->BINDING->BODY->I_SEQUENCE.INSTRUCTIONS)
    flags += i->I_CASE.EXHAUSTIVE ? "exhaustive\n" : "incomplete\n";
  return flags;
}

// Pattern checking marks the cases that match every value, which the C
// generator reads, and only those.
TEST(Exhaustiveness, CompleteCasesAreMarked) {
  const auto run = checks_test::check_program(R"(module M is
  type T is A, B, C end type
  function F (X : T) : NAT is
    case X in A -> return 0 | B | C -> return 1 end case;
    case X in A -> return 0 | B -> return 1 end case;
    case X in A where true -> return 0 | B | C -> return 1 end case
  end function
end module
)",
                                              checks_test::LAST_CHECK::PATTERNS, exhaustive_flags);
  EXPECT_EQ(run.output, "M.kdr:5: warning: incomplete patterns in \"case\" instruction\n"
                        "the following pattern of type T is missing:\n"
                        "\tC\n"
                        "M.kdr:6: warning: unexpected \"where\" in pattern (no variable before this condition)\n");
  EXPECT_EQ(run.dump, "exhaustive\nincomplete\nexhaustive\n");
}

} // namespace
