// The KELDAR parser tables: accepted and rejected fragments of every kind,
// operator grouping, the settled conflicts and both predicates, driven by
// the runtime's parser over GRAMMAR_TABLES (see parse_harness.h).
//
// A fragment is parsed inside the smallest program that gives it its
// context (a declaration in a module body, a value after "return", a
// pattern in a "case" branch, an instruction as a function body, a
// behaviour as a process body); a "unit" is the whole input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "front_end/front_end.h"
#include "front_end/tests/parse_harness.h"
#include "tools/lalrgen/grammar.h"

using keldar_test::parse_tokens;
using keldar_test::ParseResult;
using keldar_test::tokens_of;
using testing::HasSubstr;

namespace {

// Wraps a fragment in the text that makes it a whole input: the tokens of before, then the
// fragment's, then those of after. Both texts use the notation of parse_harness.h, and name is the
// key that the test tables refer to.
struct Context {
  const char *name, *before, *after;
};

// What follows the fragment matters as much as what precedes it. The "pattern" entry puts "->"
// straight after the fragment, so a pattern ending in "any N" is parsed with "->" as its next
// token, which the tests of predicate 2 rely on.
const Context CONTEXTS[] = {
    {"unit", "", ""},
    {"declaration", "#end module M is", "end module"},
    {"value", "#end module M is function F is return", "end function end module"},
    {"pattern", "#end module M is function F is case X in", "-> null end case end function end module"},
    {"instruction", "#end module M is function F is", "end function end module"},
    {"behaviour", "#end module M is process P is", "end process end module"},
};

// Compares by content, since name is a std::string, and returns a reference into the static array,
// so it stays valid for the caller.
const Context &context(const std::string &name) {
  for (const Context &c : CONTEXTS)
    if (name == c.name) return c;
  // A misspelt context in a test table ends in an exception, not in a parse within the wrong
  // surroundings.
  throw std::runtime_error("no context " + name);
}

// Parses a fragment in its context; the error index of the result counts
// from the fragment's first token.
ParseResult parse(const std::string &where, const std::string &fragment) {
  const Context &c = context(where);
  // The opening tokens are kept apart from the full sequence because their number is needed again
  // below to shift the error index.
  auto before = tokens_of(c.before);
  auto tokens = before;
  // The three texts are split into tokens separately, so the last word of one can't run into the
  // first word of the next, and the fragment's first token has index before.size().
  for (const auto &t : tokens_of(fragment)) tokens.push_back(t);
  for (const auto &t : tokens_of(c.after)) tokens.push_back(t);
  ParseResult r = parse_tokens(tokens);
  // Example: "function F is require X end function" as a declaration follows the four tokens "#end
  // module M is". Its "end" has index 9 in the whole input and 9 - 4 = 5 in the fragment. An
  // accepted parse keeps the -1 it started with, and a rejection inside the opening tokens would
  // give a negative index.
  if (!r.accepted) r.error_token -= static_cast<int>(before.size());
  return r;
}

// Tells whether a production, by its number in the grammar, was reduced at least once. The list
// covers the whole input, so reductions made for the context's own tokens count as well as the
// fragment's.
bool reduced(const ParseResult &r, int production) {
  return std::find(r.productions.begin(), r.productions.end(), production) != r.productions.end();
}

// One fragment that must parse. The context has to be a name listed in CONTEXTS, or context()
// throws.
struct Case {
  const char *context;
  const char *text;
};

// GoogleTest finds this operator by argument-dependent lookup and prints a failing parameter with
// it; without it the report would show the raw bytes of the two pointers.
std::ostream &operator<<(std::ostream &out, const Case &c) { return out << c.context << ": " << c.text; }

// An empty fixture: it only carries the parameter, so that the one test body below serves the six
// tables of fragments, each instantiated under its own name.
class Accepted : public testing::TestWithParam<Case> {};

TEST_P(Accepted, Parses) {
  // The streamed text appears only on failure. The index in it counts from the fragment, so it can
  // be matched to the text in the table without adding the context's tokens.
  ParseResult r = parse(GetParam().context, GetParam().text);
  EXPECT_TRUE(r.accepted) << "rejected at fragment token " << r.error_token;
}

// These tables are named arrays, not lists written inside the instantiation, because
// ReduceEveryProduction walks the same arrays again. Units are given whole: definitions may stand
// before "#end", and an imported name may carry a nested module, which may have imports of its
// own.
const Case UNITS[] = {
        Case{"unit", "#end module M is end module"},
        Case{"unit", "type BOOL is false , true end type function F is end function #end module M is end module"},
        Case{"unit", "#end module M ( N ) is end module"},
    Case{"unit", "#end module M ( N , O ) with F , set is end module"},
        Case{"unit", "#end module M ( N module N is end module , O ) with == , set , F is end module"},
        Case{"unit", "#end module M ( N module N ( O module O is end module ) is end module , P ) is end module"},
        Case{"unit", "with !version \"1.0\" function F is end function"},
        Case{"unit", "with !version \"1.0\" type T is end type function F is end function function G is end function"}};
INSTANTIATE_TEST_SUITE_P(Units, Accepted, testing::ValuesIn(UNITS));

// The empty fragment stands for a module with an empty body. Signs are written as separate words,
// as in "!int_inf - 5", because "-5" would not be read as a sign and a natural. The last functions
// take their names from each token kind that may name one: naturals, reals with "E", both kinds of
// special identifiers and operator words.
const Case DECLARATIONS[] = {
        Case{"declaration", ""},
        Case{"declaration", "!int_bits 32 !int_inf - 5 !int_inf + 5 !int_inf 5 !int_sup 7 !int_sup - 7 !int_sup + 7"},
        Case{"declaration", "!int_check 1 !nat_bits 8 !nat_inf 0 !nat_sup 9 !nat_check 0 !num_bits 8 !num_card 3"},
        Case{"declaration", "!string_card 9 !update \"2021-b\" !version \"1\""},
        Case{"declaration", "type T is end type"},
        Case{"declaration",
             "type T is !external !implementedby \"t\" !comparedby \"c\" !printedby \"p\" !iteratedby \"f\" , \"n\" "
             "!nopointer !pointer !list !bits 8 !card 3 end type"},
        Case{"declaration", "type T is A , B ( X , Y : NAT ) !implementedby \"b\" , C ( Z : T , W : T ) end type"},
        Case{"declaration", "type L is list of T end type type S is sorted list of T end type"},
        Case{"declaration", "type S is set of T end type type A is array [ 0 .. 9 ] of T end type"},
        Case{"declaration", "type R is range - 5 .. + 5 of INT end type type C is range 'a' .. 'z' of CHAR end type"},
        Case{"declaration", "type R is range 0 .. 9 of NAT end type type P is X : NAT where X > 0 end type"},
        Case{"declaration", "type T is A , B with == , != , set !implementedby \"s\" , F !external end type"},
        Case{"declaration", "channel C is ( ) , ( X : NAT , Y , Z : BOOL ) end channel channel any is ( X : T ) end channel"},
        Case{"declaration", "function F is end function"},
        Case{"declaration",
             "function F [ E : any , raise U , V : C ] ( X : NAT , in Y : T , in var Z : T , out W : T , "
             "out var Q : T , in out R : T ) : BOOL is !external !implementedby \"f\" require X > 0 ; "
             "require Y raise E ( ) ; ensure result ; ensure Z raise E ; return true end function"},
        Case{"declaration", "function F ( ) is end function function + ( X , Y : NAT ) : NAT is end function"},
        Case{"declaration", "function div is end function function and is end function function xor is end function"},
        Case{"declaration", "function 0 : NAT is end function function 1E5 is end function function 0x_1 is end function"},
        Case{"declaration", "function +- is end function function ** is end function function <=> is end function"},
    Case{"declaration", "function * is end function function / is end function"},
        Case{"declaration", "process P is stop end process"},
        Case{"declaration",
             "process P [ G : C , raise E : any ] ( X : NAT ) is !implementedby \"p\" require X > 0 ; "
             "ensure X > 0 ; stop end process"}};
INSTANTIATE_TEST_SUITE_P(Declarations, Accepted, testing::ValuesIn(DECLARATIONS));

// Many entries differ only in which optional part is present, such as "F [ E ]", "F [ E ] ( 1 )"
// and "F ( )", since each combination may reduce a production of its own. Before removing one that
// looks redundant, run ReduceEveryProduction, which reports a production that no other fragment
// covers.
const Case VALUES[] = {
        Case{"value", "X"}, Case{"value", "0"}, Case{"value", "1.5"}, Case{"value", "1E5"}, Case{"value", "'a'"},
        Case{"value", "\"s\""}, Case{"value", "result"}, Case{"value", "result . F"}, Case{"value", "X . F . G"},
        Case{"value", "X . [ E ] F"}, Case{"value", "X . { }"}, Case{"value", "X [ 1 ] . { }"},
        Case{"value", "X . [ E ] { F -> 1 , G -> 2 }"}, Case{"value", "X . { F -> 1 , ... }"},
        Case{"value", "X . { ... }"}, Case{"value", "X . in"}, Case{"value", "X . out"},
        Case{"value", "X [ 1 ] [ 2 ] . F [ 3 ]"}, Case{"value", "F ( )"}, Case{"value", "F ( 1 , ? X , !? Y )"},
        Case{"value", "F ( A -> 1 , B -> ? X , C -> !? Y , ... )"}, Case{"value", "F ( ... )"},
        Case{"value", "F [ E ] ( 1 )"}, Case{"value", "F [ E1 , E2 ]"}, Case{"value", "F [ E1 -> E2 , ... ]"},
        Case{"value", "F [ ... ] ( )"}, Case{"value", "X [ E ]"}, Case{"value", "X [ E ] ( 1 )"},
        Case{"value", "0 ( 1 )"}, Case{"value", "0 [ E ]"}, Case{"value", "0 [ E ] ( 1 )"}, Case{"value", "0x_"},
        Case{"value", "0x_ [ E ] ( 1 )"}, Case{"value", "0x_ ( 1 )"}, Case{"value", "- 1"}, Case{"value", "- [ E ] 1"},
        Case{"value", "+ ( 1 , 2 )"}, Case{"value", "+ ( )"}, Case{"value", "- ( ? X )"},
        Case{"value", "- ( !? X )"}, Case{"value", "- ( A -> 1 )"}, Case{"value", "+- [ E ] ( 1 , 2 )"},
        Case{"value", "mod"}, Case{"value", "mod ( 1 , 2 )"}, Case{"value", "{ }"}, Case{"value", "{ 1 , 2 , 3 }"},
        Case{"value", "X of T"}, Case{"value", "( X )"}, Case{"value", "A + [ E ] B"},
        Case{"value", "A and then B"}, Case{"value", "A or else B"}, Case{"value", "A +- B"},
        Case{"value", "A xor B => C <=> D"}, Case{"value", "A div B rem C"},
    Case{"value", "A ** B * C / D = E <> F >= G <= H or I"}, Case{"value", "F [ E1 -> E2 ]"},
    Case{"value", "X [ 1 ] . [ E ] { F -> 1 }"}};
INSTANTIATE_TEST_SUITE_P(Values, Accepted, testing::ValuesIn(VALUES));

// The fragment may hold more than one pattern: "X , Y | Z , any" gives two alternatives of two
// patterns each, which the "case" branch of the context accepts. "P F Q" uses the identifier F as
// an infix operator.
const Case PATTERNS[] = {
        Case{"pattern", "any"}, Case{"pattern", "any T"}, Case{"pattern", "1"}, Case{"pattern", "- 1"},
        Case{"pattern", "'c'"}, Case{"pattern", "\"s\""}, Case{"pattern", "X"}, Case{"pattern", "C ( )"},
        Case{"pattern", "C ( X , any , 1 )"}, Case{"pattern", "C ( A -> X , B -> any T , ... )"},
        Case{"pattern", "C ( ... )"}, Case{"pattern", "0 ( X )"}, Case{"pattern", "0x_"}, Case{"pattern", "0x_ ( X )"},
        Case{"pattern", "+ ( X , Y )"}, Case{"pattern", "{ }"}, Case{"pattern", "{ X , Y }"}, Case{"pattern", "( X )"},
        Case{"pattern", "X of T"}, Case{"pattern", "X as C ( Y )"}, Case{"pattern", "X where X > 0"},
        Case{"pattern", "X , Y | Z , any"}, Case{"pattern", "P F Q"}, Case{"pattern", "P and Q => R"},
    Case{"pattern", "P ** Q * R / S - T = U"}, Case{"pattern", "C ( A -> X )"}};
INSTANTIATE_TEST_SUITE_P(Patterns, Accepted, testing::ValuesIn(PATTERNS));

// Several forms start alike and are told apart only later: "X [ E ]" and "X [ E ] ( 1 )" are
// calls, while "X [ I ] := 1" assigns to an element. The settlement tests further down check which
// productions such pairs reduce.
const Case INSTRUCTIONS[] = {
        Case{"instruction", "null"}, Case{"instruction", "X := 1"}, Case{"instruction", "eval F ( 1 )"},
        Case{"instruction", "eval X := F ( 1 )"}, Case{"instruction", "eval F [ E ] ( 1 )"},
        Case{"instruction", "eval + ( 1 , 2 )"}, Case{"instruction", "X [ E ]"}, Case{"instruction", "X [ E ] ( 1 )"},
        Case{"instruction", "F [ E1 , E2 ] ( 1 )"}, Case{"instruction", "F"}, Case{"instruction", "F ( 1 )"},
        Case{"instruction", "+ [ E ] ( 1 , 2 )"}, Case{"instruction", "X [ I ] := 1"},
        Case{"instruction", "X [ I + 1 ] := 1"}, Case{"instruction", "return"}, Case{"instruction", "return 1"},
        Case{"instruction", "raise E"}, Case{"instruction", "raise E ( )"}, Case{"instruction", "assert X"},
        Case{"instruction", "assert X raise E ( )"}, Case{"instruction", "break L"}, Case{"instruction", "use X , Y"},
        Case{"instruction", "access E , F"}, Case{"instruction", "var X , Y : NAT , Z : T in null end var"},
        Case{"instruction", "trap E : C -> null | F : any -> null in null end trap"},
        Case{"instruction", "case X , Y in 1 , 2 -> null | A | B , C -> null end case"},
        Case{"instruction", "case X var Y : T in Y -> null end case"},
        Case{"instruction", "case X in var Y : T in Y -> null end case"},
        Case{"instruction", "if A then null end if"},
        Case{"instruction", "if A then null elsif B then null elsif C then null else null end if"},
        Case{"instruction", "loop null end loop"}, Case{"instruction", "loop L in break L end loop"},
        Case{"instruction", "while A loop null end loop"}, Case{"instruction", "while A loop L in null end loop"},
        Case{"instruction", "for I := 0 while I < 9 by I := I + 1 loop null end loop"},
        Case{"instruction", "for null ; null while A by null loop L in null end loop"},
        Case{"instruction", "X := 1 ; Y := 2 ; return X"}};
INSTANTIATE_TEST_SUITE_P(Instructions, Accepted, testing::ValuesIn(INSTRUCTIONS));

// Behaviours repeat many of the instruction forms because their productions are separate: the
// assignment "X [ I ] := 1" reduces 242 in a function body but 389 in a process body. Both tables
// are therefore needed for full coverage.
const Case BEHAVIOURS[] = {
        Case{"behaviour", "stop"}, Case{"behaviour", "null"}, Case{"behaviour", "X := 1"},
        Case{"behaviour", "X := any"}, Case{"behaviour", "X := any T"}, Case{"behaviour", "X := any T where X > 0"},
        Case{"behaviour", "X := any where X > 0"}, Case{"behaviour", "X [ I ] := 1"},
        Case{"behaviour", "X [ I + 1 ] := 1"}, Case{"behaviour", "eval F ( 1 )"},
        Case{"behaviour", "eval X := F ( 1 )"}, Case{"behaviour", "+ ( 1 , 2 )"}, Case{"behaviour", "raise E ( )"},
        Case{"behaviour", "assert X raise E"}, Case{"behaviour", "break L"}, Case{"behaviour", "use X"},
        Case{"behaviour", "access E"}, Case{"behaviour", "var X : T in stop end var"},
        Case{"behaviour", "trap E : C -> stop | F : any -> null in stop end trap"},
        Case{"behaviour", "case X in 1 -> stop | any -> null end case"},
        Case{"behaviour", "case X var Y : T in Y -> stop end case"},
        Case{"behaviour", "case X in var Y : T in Y -> stop end case"},
        Case{"behaviour", "if A then stop elsif B then null else stop end if"},
        Case{"behaviour", "only if A then stop elsif B then null end if"},
        Case{"behaviour", "alt stop [] null [] X := 1 end alt"}, Case{"behaviour", "select stop [] null end select"},
        Case{"behaviour", "loop stop end loop"}, Case{"behaviour", "loop L in break L end loop"},
        Case{"behaviour", "while A loop stop end loop"}, Case{"behaviour", "while A loop L in stop end loop"},
        Case{"behaviour", "for X := 0 while X < 1 by X := X + 1 loop stop end loop"},
        Case{"behaviour", "for X := 0 while A by null loop L in stop end loop"},
        Case{"behaviour", "if A then stop end if"}, Case{"behaviour", "G ( A -> 1 )"},
        Case{"behaviour", "hide E : C , raise F , G : any in stop end hide"},
        Case{"behaviour", "disrupt stop by null end disrupt"},
        Case{"behaviour", "par G , H in stop || G -> null || G , H -> stop end par"},
        Case{"behaviour", "par stop || null end par"}, Case{"behaviour", "G ( )"},
        Case{"behaviour", "G ( 1 , ? X , !? Y , ? any T )"}, Case{"behaviour", "G ( A -> 1 , B -> ? X , ... )"},
        Case{"behaviour", "G ( ... )"}, Case{"behaviour", "G ( 1 ) where X > 0"}, Case{"behaviour", "G"},
        Case{"behaviour", "G where V"}, Case{"behaviour", "P [ G , H ] ( 1 )"}, Case{"behaviour", "P [ G ]"},
        Case{"behaviour", "P [ G ] ( 1 )"}, Case{"behaviour", "stop ; null ; stop"}};
INSTANTIATE_TEST_SUITE_P(Behaviours, Accepted, testing::ValuesIn(BEHAVIOURS));

// Together the fragments above reduce every production of the grammar: a
// settlement or predicate that cut a form off would show here.
TEST(AcceptedFragments, ReduceEveryProduction) {
  // One flag for each production number from 0 to 431, the last being the value that
  // RecoveryNumbersAndCounts expects for last_semantic_production. When productions are added or
  // removed, this size has to change along with that number.
  std::vector<bool> seen(432, false);
  seen[0] = true; // the accepting production runs no action
  // Parses a table's fragments again and flags what they reduce. Acceptance is not checked here,
  // since the Accepted tests do that; the reductions made before a rejection would still be
  // counted.
  auto mark = [&](const Case *first, const Case *last) {
    for (const Case *c = first; c != last; ++c) {
      ParseResult r = parse(c->context, c->text);
      // A number outside the vector is skipped, not used as an index, so a size that is too small
      // does not write out of bounds.
      for (int p : r.productions)
        if (p >= 0 && p < static_cast<int>(seen.size())) seen[p] = true;
    }
  };
  mark(std::begin(UNITS), std::end(UNITS));
  mark(std::begin(DECLARATIONS), std::end(DECLARATIONS));
  mark(std::begin(VALUES), std::end(VALUES));
  mark(std::begin(PATTERNS), std::end(PATTERNS));
  mark(std::begin(INSTRUCTIONS), std::end(INSTRUCTIONS));
  mark(std::begin(BEHAVIOURS), std::end(BEHAVIOURS));
  // The numbers are gathered in one string, so a single failure lists all the productions not
  // covered instead of stopping at the first.
  std::string missing;
  for (std::size_t p = 1; p < seen.size(); ++p)
    if (!seen[p]) missing += " " + std::to_string(p);
  EXPECT_EQ(missing, "");
}

// One fragment that must be refused, and the token at which the parser has to notice it. The
// position matters as much as the refusal: it shows that the tables accept everything before that
// token.
struct Rejection {
  const char *context;
  const char *text;
  int error_token; // from the fragment's first token; past its end: the context's
};

// Prints the expected index too, so that a failing parameter can be compared with the index the
// parser reported.
std::ostream &operator<<(std::ostream &out, const Rejection &c) {
  return out << c.context << ": " << c.text << " (error at " << c.error_token << ")";
}

// Separate from Accepted because its parameter type differs, the expected index being part of it.
class Rejected : public testing::TestWithParam<Rejection> {};

TEST_P(Rejected, AtTheRightToken) {
  // If a fragment is accepted by mistake, both checks fail: error_token is then -1, while the
  // indices in the table are zero or more.
  ParseResult r = parse(GetParam().context, GetParam().text);
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.error_token, GetParam().error_token);
}

// An index equal to the fragment's length means that the fragment itself was a valid beginning and
// the next token was refused. For "null ;" that is 2: null is 0, ";" is 1, and 2 is the "end"
// supplied by the context. In a unit nothing follows, so for "#end module M is end" the index 5 is
// the end of the input. Adding a token before the faulty one shifts the number by one.
INSTANTIATE_TEST_SUITE_P(
    Fragments, Rejected,
    testing::Values(
        // Imports need a module name; the module must be the last thing.
        Rejection{"unit", "#end module M ( ) is end module", 4},
        Rejection{"unit", "module M is end module", 0},
        Rejection{"unit", "#end module M is end module X", 6},
        Rejection{"unit", "#end module M is end module module N is end module", 6},
        Rejection{"unit", "with !version function F is end function", 2},
        // Each condition ends with ";", the last one too.
        Rejection{"declaration", "function F is require X end function", 5},
        Rejection{"declaration", "type T is list T end type", 4},
        Rejection{"declaration", "channel C is end channel", 3},
        Rejection{"declaration", "type T is A with end type", 5},
        Rejection{"declaration", "function F ( in in X : T ) is end function", 4},
        Rejection{"unit", "#end module M is end", 5},
        Rejection{"declaration", "type T is list of end type", 5},
        Rejection{"value", "A +", 2},
        Rejection{"value", "A and then", 3},
        Rejection{"value", "F [ ]", 2},
        Rejection{"value", "X . { F }", 4},
        Rejection{"pattern", "C ( X ) ( Y )", 4},
        Rejection{"pattern", "{ X , }", 3},
        Rejection{"instruction", "X [ I ] [ J ] := 1", 4},
        Rejection{"instruction", "if A then null else null elsif B then null end if", 6},
        Rejection{"instruction", "while A null end loop", 2},
        Rejection{"behaviour", "X := any T T", 4},
        Rejection{"behaviour", "G ( 1 ) ( 2 )", 4},
        Rejection{"behaviour", "hide G in stop end hide", 2},
        Rejection{"value", "F ( 1 , )", 4},
        Rejection{"value", "{ 1 , }", 3},
        Rejection{"value", "X . 1", 2},
        Rejection{"value", "F ( A -> 1 , 2 )", 6},
        Rejection{"value", "F ( ... , A -> 1 )", 3},
        Rejection{"pattern", "C ( ... , X )", 3},
        Rejection{"pattern", "( X", 2},
        Rejection{"pattern", "X as", 2},
        // A trailing ";" is no statement.
        Rejection{"instruction", "null ;", 2},
        Rejection{"instruction", "X := 1 2", 3},
        Rejection{"instruction", "raise E ( X )", 3},
        Rejection{"instruction", "case X var Y : T in var Z : T in null end case", 7},
        Rejection{"instruction", "stop", 0},
        // A handler catches one event.
        Rejection{"instruction", "trap E , F : C -> null in null end trap", 2},
        Rejection{"behaviour", "return", 0},
        Rejection{"behaviour", "stop ;", 2},
        Rejection{"behaviour", "only if A then stop else stop end if", 5},
        Rejection{"behaviour", "par in stop end par", 1},
        Rejection{"behaviour", "alt stop [] end alt", 3}));

// An accepted fragment and the bracketed text expected for it. The text must follow the harness's
// spacing exactly, one space around each operator and none just inside a grouping bracket, because
// it is compared as a string.
struct Grouping {
  const char *context;
  const char *text;
  const char *groups_as;
};

// Leaves out the expected grouping, which the matcher prints by itself when it fails.
std::ostream &operator<<(std::ostream &out, const Grouping &c) { return out << c.context << ": " << c.text; }

// Shared by the value, pattern and sequence tables below, since the same comparison applies to all
// three.
class Grouped : public testing::TestWithParam<Grouping> {};

TEST_P(Grouped, AsTheOperatorsBind) {
  // A rejected parse ends the test at the ASSERT, so that no incomplete tree is compared.
  ParseResult r = parse(GetParam().context, GetParam().text);
  ASSERT_TRUE(r.accepted) << "rejected at fragment token " << r.error_token;
  // A substring is enough, and needed, because the tree renders the whole input with the context's
  // tokens around the fragment. The brackets in the expected text fix the grouping: "(A + (B *
  // C))" can't be found in a tree that holds "((A + B) * C)".
  EXPECT_THAT(r.tree, HasSubstr(GetParam().groups_as));
}

// Each entry sets two neighbouring operators against each other. An identifier used as an operator
// binds tighter than "**", which binds tighter than "*", then "+", then the comparisons, then
// "and". Equal operators group from the left, "**" included: "A ** B ** C" is "((A ** B) ** C)". A
// prefix operator binds tighter than "of" in a value, which is the reverse of what patterns do.
INSTANTIATE_TEST_SUITE_P(
    Values, Grouped,
    testing::Values(Grouping{"value", "A + B * C", "(A + (B * C))"},
                    Grouping{"value", "A * B + C", "((A * B) + C)"},
                    Grouping{"value", "A - B - C", "((A - B) - C)"},
                    Grouping{"value", "A ** B ** C", "((A ** B) ** C)"},
                    Grouping{"value", "A and B or C", "((A and B) or C)"},
                    Grouping{"value", "A and then B or else C", "((A and then B) or else C)"},
                    Grouping{"value", "A == B and C", "((A == B) and C)"},
                    Grouping{"value", "A < B + C", "(A < (B + C))"},
                    Grouping{"value", "A * B ** C", "(A * (B ** C))"},
                    Grouping{"value", "A ** B F C", "(A ** (B F C))"},
                    Grouping{"value", "A F B ** C", "((A F B) ** C)"},
                    Grouping{"value", "A F B + C", "((A F B) + C)"},
                    Grouping{"value", "A F B G C", "((A F B) G C)"},
                    Grouping{"value", "- A * B", "((- A) * B)"},
                    Grouping{"value", "A + B of T", "(A + (B of T))"},
                    Grouping{"value", "- A of T", "((- A) of T)"},
                    Grouping{"value", "A of T of U", "((A of T) of U)"},
                    // A single parenthesised value after a prefix operator is its operand.
                    Grouping{"value", "- ( V )", "(- ( V ))"}));

// Patterns share the ordering of the infix operators but differ around them. "of" binds tighter
// than a prefix operator, so "- P of T" is "(- (P of T))". "as" takes in everything up to a
// "where", and "where" is the loosest: "X as P where V" is "((X as P) where V)". What follows
// "where" is a value, so in "P where V of T" the "of T" belongs to V.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Grouped,
    testing::Values(Grouping{"pattern", "P + Q * R", "(P + (Q * R))"},
                    Grouping{"pattern", "P and Q or R", "((P and Q) or R)"},
                    Grouping{"pattern", "P == Q xor R", "((P == Q) xor R)"},
                    Grouping{"pattern", "- P of T", "(- (P of T))"},
                    Grouping{"pattern", "- P + Q", "((- P) + Q)"},
                    Grouping{"pattern", "- P F Q", "((- P) F Q)"},
                    Grouping{"pattern", "P of T + Q", "((P of T) + Q)"},
                    Grouping{"pattern", "X as P + Q", "(X as (P + Q))"},
                    Grouping{"pattern", "X as P of T", "(X as (P of T))"},
                    Grouping{"pattern", "X as P where V", "((X as P) where V)"},
                    Grouping{"pattern", "P where V1 where V2", "((P where V1) where V2)"},
                    Grouping{"pattern", "P where A and then B", "(P where (A and then B))"},
                    Grouping{"pattern", "P where V of T", "(P where (V of T))"},
                    Grouping{"pattern", "P + Q where V", "((P + Q) where V)"}));

// Unlike the infix operators, ";" groups from the right, so a sequence is a first statement and
// the rest. In an "alt" it stays inside its branch: "[]" separates whole sequences.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Grouped,
    testing::Values(Grouping{"instruction", "null ; null ; null", "(null ; (null ; null))"},
                    Grouping{"behaviour", "stop ; null ; stop", "(stop ; (null ; stop))"},
                    Grouping{"behaviour", "alt stop ; null [] stop end alt", "alt (stop ; null) [] stop end alt"}));

// A name and one identifier in brackets is a bracketed name (production 4)
// wherever the brackets could hold an index, an actual event or a process's
// event; a longer index is an ordinary indexing.
TEST(Settlements, NameWithOneBracketedIdentifierIsABracketedName) {
  // The production number in each row is the one that takes the bracketed name further, such as
  // 242 for an assignment to it in a function body and 389 for the same text in a process body.
  const struct {
    const char *context, *text;
    int production;
  } cases[] = {{"value", "X [ I ]", 172},           {"value", "X [ E ] ( 1 )", 184},
               {"instruction", "X [ I ] := 1", 242},  {"instruction", "P [ E ] ( 1 )", 238},
               {"behaviour", "X [ I ] := 1", 389},    {"behaviour", "P [ G ]", 418}};
  for (const auto &c : cases) {
    // Two reductions are checked for each row: 4 shows how the brackets were read, and the row's
    // own number shows that the parser went on into the intended form and not into another that
    // also begins with a bracketed name.
    ParseResult r = parse(c.context, c.text);
    ASSERT_TRUE(r.accepted) << c.text;
    EXPECT_TRUE(reduced(r, 4)) << c.text;
    EXPECT_TRUE(reduced(r, c.production)) << c.text;
  }
  // The counterpart to the third row: with "I + 1" between the brackets, the same assignment must
  // avoid 4 and reduce 243 instead of 242. Without this check, an assignment that lost the
  // distinction would go unnoticed.
  ParseResult index = parse("instruction", "X [ I + 1 ] := 1");
  ASSERT_TRUE(index.accepted);
  EXPECT_FALSE(reduced(index, 4));
  EXPECT_TRUE(reduced(index, 243));
}

// Predicate 1: after a prefix operator, a parenthesised single pattern is
// the operator's one argument, never a parenthesised pattern.
TEST(Predicates, PatternBeforeClosingParenthesisIsTheLastArgument) {
  // The three flags stand for productions 197, 200 and 202: a prefix operator applied to an
  // argument list, a pattern in parentheses, and a prefix operator applied directly to a pattern.
  // In "- ( ( P ) )" the outer parentheses belong to the argument list and the inner ones to the
  // pattern, so the first two are both expected. The parentheses of "C ( ... )" are not a prefix
  // operator's, so 197 stays out there.
  const struct {
    const char *text;
    bool call, parenthesised, prefix_applied;
  } cases[] = {
      {"- ( P )", true, false, false},
      {"- ( P , Q )", true, false, false},
      {"- ( P + Q )", true, false, false},
      {"- ( ( P ) )", true, true, false},
      {"- P", false, false, true},
      {"( P )", false, true, false},
      {"C ( ( P ) , Q )", false, true, false},
  };
  for (const auto &c : cases) {
    // Each flag is compared for equality, so a production that appears where it should not fails
    // just like one that is absent. That is needed here, since a wrong answer of the predicate
    // would still give an accepted parse, only with another reading.
    ParseResult r = parse("pattern", c.text);
    ASSERT_TRUE(r.accepted) << c.text;
    EXPECT_EQ(reduced(r, 197), c.call) << c.text;
    EXPECT_EQ(reduced(r, 200), c.parenthesised) << c.text;
    EXPECT_EQ(reduced(r, 202), c.prefix_applied) << c.text;
  }
}

// Predicate 2: "any" and an identifier give "any" of a type exactly when
// one of "->" ")" "}" "|" "where" "," "of" follows the identifier.
TEST(Predicates, AnyFollowedByIdentifier) {
  // The texts ending in "any N" get their following token from the context: "->" in the pattern
  // case. In the others the deciding token stands in the text. In "any N X" the next token is an
  // identifier, which is not in the list, so N must be read as an operator between "any" and X.
  const struct {
    const char *context, *text;
    bool typed;
  } cases[] = {
      {"pattern", "any N", true},               // followed by "->"
      {"pattern", "C ( any N )", true},          {"pattern", "{ any N }", true},
      {"pattern", "any N | X", true},            {"pattern", "any N where V", true},
      {"pattern", "any N , X", true},            {"pattern", "any N of T", true},
      {"pattern", "any N + 1", false},           // N is a named infix operator
      {"pattern", "any N X", false},             {"behaviour", "G ( ? any N )", true},
      {"behaviour", "G ( ? any N M )", false},
  };
  for (const auto &c : cases) {
    // Production 191 is "any" with a type and 190 is "any" alone. The two checks together require
    // exactly one of them, so no row passes by reducing both.
    ParseResult r = parse(c.context, c.text);
    ASSERT_TRUE(r.accepted) << c.text;
    EXPECT_EQ(reduced(r, 191), c.typed) << c.text;
    EXPECT_EQ(reduced(r, 190), !c.typed) << c.text;
    // When N is not a type it has to be the infix operator, which is production 203. This confirms
    // that the identifier was taken up in that role and not merely refused as a type.
    if (!c.typed) {
      EXPECT_TRUE(reduced(r, 203)) << c.text;
    }
  }
  // At the end of the input the tokens after "any" are ends of file.
  auto tokens = tokens_of("#end module M is function F is case X in any");
  // Called directly and not through parse(), because each pattern context adds tokens after the
  // fragment. The predicate has to look past "any" where no identifier follows; the reduction of
  // 190 shows that it answered and chose "any" alone before the parse failed on the incomplete
  // program.
  ParseResult r = parse_tokens(tokens);
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(reduced(r, 190));
}

TEST(ParserActions, OtherCallsHoldAndDoNothing) {
  // The tables use predicates 1 and 2 only, so 3 and 0 are numbers without a test of their own.
  // They must give 1, the answer that lets a reduction go ahead.
  EXPECT_EQ(PARSER_ACTIONS(QZ_PREDICATE, 3), 1);
  EXPECT_EQ(PARSER_ACTIONS(QZ_PREDICATE, 0), 1);
  // These calls reach the same function as the predicates. The second argument is 1 on purpose: it
  // is also the number of a real predicate, so the result shows that the kind of call is looked at
  // before the number.
  for (QZINT what : {QZ_OPEN, QZ_START, QZ_RUN, QZ_FINISH, QZ_CLOSE}) EXPECT_EQ(PARSER_ACTIONS(what, 1), 1);
}

// The recovery numbers that the generator derives from the correction
// models and messages, and the parser block's counts.
TEST(GrammarTables, RecoveryNumbersAndCounts) {
  // These are exact values of the generated tables. A change to the grammar's correction models or
  // messages can move several of them at once, so they are best updated together from a newly
  // generated table.
  const qz_parser_tables &p = GRAMMAR_TABLES.parser_tables;
  EXPECT_EQ(p.model_count, 11);
  EXPECT_EQ(p.model_reach, 4);
  EXPECT_EQ(p.longest_model, 7);
  EXPECT_EQ(p.validation_length, 2);
  EXPECT_EQ(p.followers_limit, 5);
  EXPECT_EQ(p.correction_capacity, 11);
  EXPECT_EQ(p.first_changing_model, 2);
  EXPECT_EQ(p.last_keeping_model, 6);
  // Twelve entries for eleven models: models are numbered from 1, and entry 0 is a placeholder,
  // just as correction_models[0] is null below.
  const QZINT heads[] = {0, 2, 1, 1, 2, 2, 1, 1, 1, 1, 2, 1};
  for (int m = 0; m <= 11; ++m) EXPECT_EQ(p.right_context_heads[m], heads[m]) << m;
  EXPECT_EQ(p.correction_models[0], nullptr);
  EXPECT_EQ(p.local_messages[12].parameter_count, 2);
  EXPECT_STREQ(p.global_messages[5], "%sglobal recovery");
  EXPECT_EQ(p.global_messages[9], nullptr);
  // Production numbers start at 0, so this last number 431 goes with the 432 flags in
  // ReduceEveryProduction.
  EXPECT_EQ(p.last_semantic_production, 431);
  EXPECT_EQ(p.nonterminal_count, 145);
  // Three lists of one test and the default: two for predicate 1, then one
  // for predicate 2.
  ASSERT_EQ(p.last_predicate_list - p.last_reduction, 6);
  // Read in pairs, a predicate and then the default that ends the list: (1, default), (1,
  // default), (2, default). The ASSERT above makes sure that six entries exist before the loop
  // reads them.
  const int predicates[] = {1, -1, 1, -1, 2, -1};
  // A default entry is recognised by a negative number, whichever it is; folding all of them to -1
  // keeps the test independent of the value stored.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p.predicate_lists[k].predicate < 0 ? -1 : p.predicate_lists[k].predicate,
                                       predicates[k]) << k;
}

// Each key terminal's state set holds the states from which a state that
// shifts the terminal is reachable.
TEST(GrammarTables, KeyTerminalStateSets) {
  // The sets are bit vectors indexed by state. Only their sizes are compared, so a set with the
  // right number of wrong states would still pass.
  const qz_parser_tables &p = GRAMMAR_TABLES.parser_tables;
  // The rows must stand in the order of the key_terminals table, because row k - 1 is checked
  // against entry k.
  const struct {
    const char *terminal;
    int states;
  } sets[] = {{"[", 391},   {"]", 402},    {"then", 391}, {"else", 391},  {"raise", 213}, {"(", 405},
              {")", 423},   {"var", 206},  {"out", 395},  {"?", 390},     {"...", 393},   {"|", 200},
              {"elsif", 198}, {"loop", 210}, {"end", 223}, {":=", 214},   {"break", 198}, {"trap", 200},
              {"case", 210}, {"if", 204},   {";", 206},    {"type", 28},  {"function", 32}};
  // Entry 0 holds the number of key terminals and the terminals follow from 1. A different count
  // stops the test here, before the loop goes past the rows above.
  ASSERT_EQ(p.key_terminals[0], 23);
  for (int k = 1; k <= 23; ++k) {
    EXPECT_EQ(p.key_terminals[k], keldar_test::terminal_code(sets[k - 1].terminal)) << k;
    const std::uint64_t *bits = p.key_terminal_states[k];
    // Word 0 is the length of the set in bits and the bits start in word 1. With 64 to a word, 600
    // bits take ten words (9 * 64 = 576 is too few, 10 * 64 = 640 is enough), hence the loop from
    // 1 to 10.
    ASSERT_EQ(bits[0], 600u);
    int count = 0;
    for (int w = 1; w <= 10; ++w) count += __builtin_popcountll(bits[w]);
    // The word after the last one in use must be zero; a bit there would lie outside the ten words
    // counted above.
    EXPECT_EQ(bits[11], 0u);
    EXPECT_EQ(count, sets[k - 1].states) << sets[k - 1].terminal;
  }
}

// The grammar description and the scanner's terminal list are written
// apart; they must name every terminal code alike.
TEST(GrammarTables, GrammarAndScannerAgreeOnTerminals) {
  // Read from the grammar description when the test runs, not from the generated tables, so the
  // comparison has two separate sources.
  lalrgen::Grammar grammar;
  std::string error;
  ASSERT_TRUE(lalrgen::read_grammar(KELDAR_GRAMMAR_FILE, grammar, error)) << error;
  const qz_scanner_tables &scanner = GRAMMAR_TABLES.scanner_tables;
  const qz_parser_tables &parser = GRAMMAR_TABLES.parser_tables;
  // The end of file has the highest terminal code, equal to the number of terminals. This is an
  // ASSERT because the loop below uses the grammar's count to index the scanner's names.
  ASSERT_EQ(grammar.terminal_count, scanner.eof_code);
  EXPECT_EQ(parser.eof_code, scanner.eof_code);
  // Code 0 names no terminal, which is why the loop starts at 1.
  EXPECT_EQ(scanner.terminal_names[0], nullptr);
  for (int t = 1; t <= grammar.terminal_count; ++t)
    EXPECT_STREQ(scanner.terminal_names[t], grammar.terminal_names[t].c_str()) << t;
  // The generated count must match the one the description gives now, so tables left over from an
  // older description with another number of nonterminals fail here.
  EXPECT_EQ(parser.nonterminal_count, grammar.nonterminal_count());
  EXPECT_EQ(GRAMMAR_TABLES.magic, 52113);
}

} // namespace
