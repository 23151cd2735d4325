// The C of every kind of type, compiled by each C compiler at hand
// (warnings are errors, in C99 and in C23 mode) and run under the address
// and undefined-behaviour sanitizers: a harness checks constructor codes,
// selectors with their raises, updaters, comparisons, hashing, printing and
// to-string texts, and that equal hash-consed values are one pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "codegen/pieces.h"
#include "codegen/tests/c_program.h"
#include "codegen/tests/compiled_program.h"
#include "codegen/tests/program_builder.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"
#include "types/kinds.h"

namespace codegen_test {
namespace {

// Generated type code is joined with a fixed C harness into one program, which is compiled and
// run, and its whole output is compared with a fixed text. The type code is obtained in two ways:
// from declarations that declare_all_kinds makes in memory, and from the same types written in
// KELDAR and compiled by the molven binary. In both cases a block of K_ and IS_ macros goes
// between the generated code and the harness, which names constructors only through them. The
// harness keeps its values in static C variables that check_types fills and check_with_functions
// reads, so the first must run before the second. A last test runs whole KELDAR programs under an
// address-space limit and looks at their exit status and message.
std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Asks for both selectors and updaters. Only the types whose MOLVEN_GET_ and MOLVEN_UPDATE_
// functions the harness calls need this; Wrap sets WITH_GET alone.
void with_get_and_set(TYPE t) { t->BINDING->WITH_GET = t->BINDING->WITH_SET = true; }

// One type of every kind, and the pieces that make each kind's text vary.
void declare_all_kinds(PROGRAM &p) {
  // Constructors without fields become the codes 0, 1 and 2 in order of declaration, and the
  // harness prints these as plain integers. Reordering them changes the expected texts of Color
  // and also of Shape and Big, which contain a Color.
  TYPE color = p.type("Color", {{"RED"}, {"GREEN"}, {"BLUE"}});
  for (const char *op : {"==", "<"}) p.with(color, op, {{"X", "Color"}, {"Y", "Color"}}, "BOOL");
  // The first letter picks the result type: ORD yields a NAT, while PRED and SUCC yield a Color.
  for (const char *f : {"PRED", "SUCC", "ORD"}) p.with(color, f, {{"X", "Color"}}, f[0] == 'O' ? "NAT" : "Color");
  for (const char *f : {"FIRST", "LAST"}) p.with(color, f, {}, "Color");
  // A type with a single value: its equality is expected to be 1 for the only pair there is.
  TYPE unit = p.type("Unit", {{"U"}});
  p.with(unit, "==", {{"X", "Unit"}, {"Y", "Unit"}}, "BOOL");
  p.type("Size", {{"SMALL"}, {"LARGE"}});
  // All the fields are finite, so each value has an integer code and the constructors follow one
  // another. CIRCLE takes 0 to 2, SQUARE takes 3 + 2 * c + s, and NONE comes last. SQUARE (BLUE,
  // LARGE) is 3 + 2 * 2 + 1 = 8; setting c to RED gives 3 + 0 + 1 = 4, and setting s to SMALL
  // gives 3 + 4 + 0 = 7. NONE is 9, which is also the maximum. Adding a Color or a Size shifts
  // these numbers.
  TYPE shape = p.type("Shape", {{"CIRCLE", {{"c", "Color"}}}, {"SQUARE", {{"c", "Color"}, {"s", "Size"}}}, {"NONE"}});
  with_get_and_set(shape);
  p.with(shape, "<", {{"X", "Shape"}, {"Y", "Shape"}}, "BOOL");
  p.with(shape, "LAST", {}, "Shape");
  // One constant and one constructor whose only field is the type itself: a value is the count of
  // S around Z, held in an int. The harness therefore passes 2147483647 directly as a Num and
  // expects S of it to raise.
  TYPE num = p.type("Num", {{"Z"}, {"S", {{"x", "Num"}}}});
  with_get_and_set(num);
  p.with(num, "<", {{"X", "Num"}, {"Y", "Num"}}, "BOOL");
  p.with(num, "SUCC", {{"X", "Num"}}, "Num");
  // One constructor with several fields, which gives a tuple without a tag. Comparison goes field
  // by field, so P (2, 0) is not less than P (1, 3) although its y is smaller.
  TYPE point = p.type("Point", {{"P", {{"x", "INT"}, {"y", "INT"}}}});
  with_get_and_set(point);
  for (const char *op : {"==", "<", "<="}) p.with(point, op, {{"X", "Point"}, {"Y", "Point"}}, "BOOL");
  p.with(point, "HASH", {{"X", "Point"}}, "NAT");
  // Unit has a single value and carries no information, so W (U, 5) is represented by the NAT 5
  // itself. The harness relies on this when it passes 5u and 6u where a Wrap is expected.
  TYPE wrap = p.type("Wrap", {{"W", {{"u", "Unit"}, {"n", "NAT"}}}});
  wrap->BINDING->WITH_GET = true;
  p.with(wrap, "<", {{"X", "Wrap"}, {"Y", "Wrap"}}, "BOOL");
  p.with(wrap, "==", {{"X", "Wrap"}, {"Y", "Wrap"}}, "BOOL");
  // A constant beside a recursive constructor with several fields: nodes are reached by pointer
  // and carry a tag. LEAF is shared, so two calls of its constructor must give the same pointer,
  // whereas equal NODE values are built separately and need a structural comparison.
  TYPE tree = p.type("Tree", {{"LEAF"}, {"NODE", {{"l", "Tree"}, {"v", "NAT"}, {"r", "Tree"}}}});
  with_get_and_set(tree);
  for (const char *op : {"==", "!=", "<", ">="}) p.with(tree, op, {{"X", "Tree"}, {"Y", "Tree"}}, "BOOL");
  p.with(tree, "HASH", {{"X", "Tree"}}, "NAT");
  // A and B refer to each other, so the field of A1 names B before B is declared.
  p.type("A", {{"A0"}, {"A1", {{"b", "B"}}}});
  p.type("B", {{"B1", {{"a", "A"}, {"s", "STRING"}}}});
  p.type("Named", {{"N", {{"name", "STRING"}, {"p", "Point"}, {"k", "CHAR"}, {"r", "REAL"}}}});
  // Hash-consed with 4 bits, that is 2^4 = 16 buckets. Equal values must be one pointer, which the
  // harness tests with a plain C ==, both for HL and for nested HN values.
  TYPE ht = p.type("HT", {{"HL"}, {"HN", {{"l", "HT"}, {"r", "HT"}}}});
  ht->BINDING->REPRESENTATION = REPRESENTATION_HASHED_BITS(4);
  p.with(ht, "==", {{"X", "HT"}, {"Y", "HT"}}, "BOOL");
  // A hash-consed tuple whose fields include a string. The harness builds one value from a static
  // char array and another from a literal, both holding "a", so a single pointer results only if
  // strings are compared by content and not by address.
  TYPE hp = p.type("HP", {{"HPAIR", {{"x", "NAT"}, {"s", "STRING"}, {"h", "HT"}}}});
  hp->BINDING->REPRESENTATION = REPRESENTATION_HASHED_CARD(7);
  with_get_and_set(hp);
  TYPE list = p.type("IntList", {{"NIL"}, {"CONS", {{"h", "INT"}, {"t", "IntList"}}}});
  list->BINDING->LIST = true;
  // The empty result type declares a procedure without a result: the harness calls it with the
  // address of its first argument, which it overwrites. The original cells must survive, since the
  // list is printed again afterwards and must still be {1, 2}.
  p.with(list, "kdr_revappend", {{"X", "IntList"}, {"Y", "IntList"}}, "");
  // Kept as a structure and not behind a pointer, so the harness reads its fields with a dot. The
  // NAT 4000000000 lies above 2147483647, so a field treated as signed or made too narrow would
  // print another number.
  TYPE big = p.type("Big", {{"BIG", {{"b", "BOOL"}, {"n", "NAT"}, {"c", "Color"}, {"sh", "Shape"}}}});
  big->BINDING->REPRESENTATION = REPRESENTATION_NOPOINTER();
}

// Short names for the constructors and their tests, whose C names carry
// binding numbers.
std::string constructor_aliases() {
  std::string aliases;
  // Reads the types of the second module in the global program list, so a program must have been
  // declared and finished before this is called.
  for (TYPE t : PROGRAM_MODULE_LIST->TAIL->HEAD->BINDING->TYPES) {
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      const std::string name = SPELLING_UPPER(k->NAME);
      // The macro takes no parameters: K_RED () in the harness expands to the C name followed by
      // the harness's own parentheses.
      aliases += c_text([&](GENERATOR &g) { WRITE(g, "#define K_", name.c_str(), " ", FUNCTION_C_NAME(k), "\n"); });
      aliases += c_text([&](GENERATOR &g) { WRITE(g, "#define IS_", name.c_str(), " ", MATCH_NAME(k), "\n"); });
    }
    for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) {
      const std::string name = std::string(SPELLING_UPPER(f->NAME)) + "_" + SPELLING_UPPER(t->NAME);
      // An operator such as == cannot be part of a macro name. The harness calls those functions
      // by their generated names, such as MOLVEN_EQ_COLOR.
      if (IS_ALPHABETIC_NAME(SPELLING_UPPER(f->NAME))) {
        aliases += c_text([&](GENERATOR &g) { WRITE(g, "#define W_", name.c_str(), " ", FUNCTION_C_NAME(f), "\n"); });
      }
    }
  }
  return aliases;
}

// The harness: the operations of the type section for the types of
// declare_all_kinds (constructors, tests, selectors, get and set, printing,
// conversion to string, comparison, hash-consing), then those of the
// types' bodiless "with" functions.
const char *const HARNESS_TYPES = R"C(
#define T(name) MOLVEN_TYPE_##name
#define SHOW(type, value) (MOLVEN_PRINT_##type (stdout, (value)), printf ("\n"))
#define STR(type, value) show_string (MOLVEN_STRING_##type (value))

static void show_string (ADT_STRING s) { printf ("%s\n", s); free (s); }

/* Runs BODY in a trap whose event is E; tells whether E was raised. */
static MOLVEN_LIB_EVENT E;
static int raises (void (*body) (void))
{
  jmp_buf context;
  if (MOLVEN_LIB_TRAP_ENTRY (context) != 0) {
    MOLVEN_LIB_EVENT_DELETE (E);
    MOLVEN_LIB_TRAP_LEAVE ();
    return 1;
  }
  E = MOLVEN_LIB_EVENT_CREATE (context);
  body ();
  MOLVEN_LIB_EVENT_DELETE (E);
  MOLVEN_LIB_TRAP_LEAVE ();
  return 0;
}

/* The program's UNEXPECTED event, which a numeral's recursive constructor
   and set function raise past ADT_INT_MAX: here E, in a trap. */
MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;

/* Every value built stays reachable, so that a leak is one of the
   generated functions'. */
static T(SHAPE) none, square;
static T(NUM) three;
static T(POINT) point;
static T(TREE) leaf, tree, tree2, tree3;
static T(HT) hl, h1, h2;
static T(HP) p1, p2, p3;
static T(INTLIST) list;
static T(A) a;

static void get_shape_of_none (void) { (void) MOLVEN_GET_MOLVEN_TYPE_SHAPE__C (none, E); }
static void set_shape_of_none (void) { none = MOLVEN_UPDATE_MOLVEN_TYPE_SHAPE__S (none, K_SMALL (), E); }
static void get_num_of_zero (void) { (void) MOLVEN_GET_MOLVEN_TYPE_NUM__X (K_Z (), E); }
static void num_past_max (void) { MOLVEN_EVENT_UNEXPECTED_0 = E; (void) K_S (2147483647); }
static void set_num_past_max (void)
{
  MOLVEN_EVENT_UNEXPECTED_0 = E;
  (void) MOLVEN_UPDATE_MOLVEN_TYPE_NUM__X (three, 2147483647, MOLVEN_LIB_NO_EVENT);
}
static void get_tree_of_leaf (void) { (void) MOLVEN_GET_MOLVEN_TYPE_TREE__V (leaf, E); }

static void check_types (void)
{
  T(NAMED) named;
  T(BIG) big;
  printf ("enumeration %d %d %d, max %d\n", K_RED (), K_GREEN (), K_BLUE (), MOLVEN_MAX_MOLVEN_TYPE_COLOR);
  SHOW (COLOR, K_GREEN ());
  STR (COLOR, K_BLUE ());
  SHOW (UNIT, K_U ());
  STR (UNIT, K_U ());

  square = K_SQUARE (K_BLUE (), K_LARGE ());
  none = K_NONE ();
  printf ("cascade circle(green) %d square %d none %d, max %d\n", K_CIRCLE (K_GREEN ()), square, none,
          MOLVEN_MAX_MOLVEN_TYPE_SHAPE);
  printf ("tests %d %d %d, c %d s %d\n", IS_CIRCLE (square), IS_SQUARE (square), IS_NONE (none),
          MOLVEN_GET_MOLVEN_TYPE_SHAPE__C (square, MOLVEN_LIB_NO_EVENT),
          MOLVEN_GET_MOLVEN_TYPE_SHAPE__S (square, MOLVEN_LIB_NO_EVENT));
  printf ("set c %d set s %d\n", MOLVEN_UPDATE_MOLVEN_TYPE_SHAPE__C (square, K_RED (), MOLVEN_LIB_NO_EVENT),
          MOLVEN_UPDATE_MOLVEN_TYPE_SHAPE__S (square, K_SMALL (), MOLVEN_LIB_NO_EVENT));
  printf ("get of NONE raises %d, set raises %d\n", raises (get_shape_of_none), raises (set_shape_of_none));
  SHOW (SHAPE, square);
  STR (SHAPE, K_CIRCLE (K_GREEN ()));
  STR (SHAPE, none);

  three = K_S (K_S (K_S (K_Z ())));
  printf ("numeral %d, x of it %d\n", three, MOLVEN_GET_MOLVEN_TYPE_NUM__X (three, MOLVEN_LIB_NO_EVENT));
  SHOW (NUM, three);
  SHOW (NUM, K_Z ());
  STR (NUM, three);
  STR (NUM, 2147483647);
  printf ("get of Z raises %d, set %d\n", raises (get_num_of_zero),
          MOLVEN_UPDATE_MOLVEN_TYPE_NUM__X (three, K_Z (), MOLVEN_LIB_NO_EVENT));
  printf ("S of %d, set to %d; past them S raises %d, set %d\n", K_S (2147483646),
          MOLVEN_UPDATE_MOLVEN_TYPE_NUM__X (three, 2147483646, MOLVEN_LIB_NO_EVENT), raises (num_past_max),
          raises (set_num_past_max));

  point = K_P (1, -2);
  printf ("tuple x %d y %d\n", MOLVEN_GET_MOLVEN_TYPE_POINT__X (point, E), MOLVEN_GET_MOLVEN_TYPE_POINT__P__Y (point));
  point = MOLVEN_UPDATE_MOLVEN_TYPE_POINT__Y (point, 7, MOLVEN_LIB_NO_EVENT);
  SHOW (POINT, point);
  STR (POINT, point);
  printf ("cmp %d %d\n", MOLVEN_CMP_POINT (point, K_P (1, 8)), MOLVEN_CMP_POINT (point, K_P (1, 7)));

  printf ("isomorphic %u\n", (unsigned) K_W (K_U (), 5u));
  SHOW (WRAP, K_W (K_U (), 5u));
  STR (WRAP, K_W (K_U (), 5u));

  leaf = K_LEAF ();
  tree = K_NODE (leaf, 1u, K_NODE (leaf, 2u, leaf));
  tree2 = MOLVEN_UPDATE_MOLVEN_TYPE_TREE__V (tree, 9u, MOLVEN_LIB_NO_EVENT);
  tree3 = K_NODE (leaf, 1u, K_NODE (leaf, 2u, leaf));
  printf ("ordinary v %u, leaf shared %d, get of LEAF raises %d\n",
          (unsigned) MOLVEN_GET_MOLVEN_TYPE_TREE__V (tree, MOLVEN_LIB_NO_EVENT), leaf == K_LEAF (),
          raises (get_tree_of_leaf));
  SHOW (TREE, tree);
  STR (TREE, tree2);
  printf ("cmp %d %d\n", MOLVEN_CMP_TREE (tree, tree2), MOLVEN_CMP_TREE (tree, tree3));
  /* the tag and the NAT share a word, before the two pointers */
  printf ("node of %u words\n", (unsigned) (sizeof (MOLVEN_BODY_MOLVEN_TYPE_TREE) / sizeof (void *)));

  a = K_A1 (K_B1 (K_A0 (), "x"));
  SHOW (A, a);
  STR (A, a);
  named = K_N ("n\"q", K_P (3, 4), 'z', 0.5);
  SHOW (NAMED, named);
  STR (NAMED, named);

  hl = K_HL ();
  h1 = K_HN (hl, K_HN (hl, hl));
  h2 = K_HN (K_HL (), K_HN (K_HL (), K_HL ()));
  printf ("hashed ordinary: same %d, different %d, leaf %d\n", h1 == h2, h1 == K_HN (hl, hl), hl == K_HL ());
  SHOW (HT, h1);
  {
    static char text[2] = "a";
    p1 = K_HPAIR (1u, text, h1);
    p2 = K_HPAIR (1u, "a", h2);
    p3 = K_HPAIR (2u, "a", h1);
    printf ("hashed tuple: same %d, different %d, set to same %d\n", p1 == p2, p1 == p3,
            MOLVEN_UPDATE_MOLVEN_TYPE_HP__X (p3, 1u, MOLVEN_LIB_NO_EVENT) == p1);
  }
  STR (HP, p1);

  list = K_CONS (1, K_CONS (2, K_NIL ()));
  SHOW (INTLIST, list);
  SHOW (INTLIST, K_NIL ());
  STR (INTLIST, list);

  big = K_BIG (ADT_TRUE (), 4000000000u, K_BLUE (), square);
  printf ("bit fields %d %u %d %d\n", big.MOLVEN_FIELD_B, (unsigned) big.MOLVEN_FIELD_N, big.MOLVEN_FIELD_C,
          big.MOLVEN_FIELD_SH);
  STR (BIG, big);
}
)C";

// Uses square, three, point, the trees, the hashed values and list as check_types left them. Run
// on its own it would read null pointers and zeros, and its expected text would not hold.
const char *const HARNESS_WITH_FUNCTIONS = R"C(
static void check_with_functions (void)
{
  printf ("pred %d succ %d first %d last %d ord %u less %d eq %d\n", W_PRED_COLOR (K_RED ()),
          W_SUCC_COLOR (K_BLUE ()), W_FIRST_COLOR (), W_LAST_COLOR (),
          (unsigned) W_ORD_COLOR (K_GREEN ()), MOLVEN_LT_COLOR (K_RED (), K_BLUE ()),
          MOLVEN_EQ_COLOR (K_RED (), K_BLUE ()));
  printf ("singleton eq %d\n", MOLVEN_EQ_UNIT (K_U (), K_U ()));
  printf ("cascade less %d last %d\n", MOLVEN_LT_SHAPE (K_CIRCLE (K_BLUE ()), square), W_LAST_SHAPE ());
  printf ("numeral succ %d, less %d\n", W_SUCC_NUM (three), MOLVEN_LT_NUM (K_Z (), three));
  printf ("tuple eq %d less %d %d lesseq %d hash %u\n", MOLVEN_EQ_POINT (point, K_P (1, 7)),
          MOLVEN_LT_POINT (K_P (1, 2), K_P (1, 3)), MOLVEN_LT_POINT (K_P (2, 0), K_P (1, 3)),
          MOLVEN_LE_POINT (point, point), (unsigned) W_HASH_POINT (point));
  printf ("isomorphic less %d eq %d\n", MOLVEN_LT_WRAP (K_W (K_U (), 5u), 6u), MOLVEN_EQ_WRAP (5u, 5u));
  printf ("ordinary eq %d ne %d less %d %d ge %d hash %u %u\n", MOLVEN_EQ_TREE (tree, tree3),
          MOLVEN_NE_TREE (tree, tree2), MOLVEN_LT_TREE (leaf, tree), MOLVEN_LT_TREE (tree, tree2),
          MOLVEN_GE_TREE (tree, tree), (unsigned) W_HASH_TREE (leaf), (unsigned) W_HASH_TREE (tree));
  printf ("hashed eq %d\n", MOLVEN_EQ_HT (h1, h2));
  static T(INTLIST) reversed; /* its new cells stay reachable */
  reversed = list;
  KDR_REVAPPEND_MOLVEN_TYPE_INTLIST (&reversed, K_NIL ());
  SHOW (INTLIST, reversed);
  SHOW (INTLIST, list);
}
)C";

// The event library is initialised before any check, because the checks set traps and raise
// events. This main does not call check_with_functions, so it fits a program that leaves that
// function out.
const char *const MAIN_TYPES = "\nint main (void)\n{\nMOLVEN_LIB_EVENT_INIT ();\ncheck_types ();\nreturn 0;\n}\n";
const char *const MAIN_ALL =
    "\nint main (void)\n{\nMOLVEN_LIB_EVENT_INIT ();\ncheck_types ();\ncheck_with_functions ();\nreturn 0;\n}\n";

// Some lines need care when the harness changes. The cmp lines print 1 for equal values: point is
// P (1, 7) after its update, so it differs from P (1, 8) and equals P (1, 7). Printing and
// conversion to string differ for two types: a list prints as {1, 2} but converts to CONS (1, CONS
// (2, NIL)), and a character within Named keeps its quotes only when printed. The size of a node
// is counted in words as wide as a pointer, so 3 holds where the tag and the NAT fit together in
// one.
const char *const EXPECTED_TYPES = R"(enumeration 0 1 2, max 2
GREEN
BLUE
U
U
cascade circle(green) 1 square 8 none 9, max 9
tests 0 1 1, c 2 s 1
set c 4 set s 7
get of NONE raises 1, set raises 1
SQUARE (BLUE, LARGE)
CIRCLE (GREEN)
NONE
numeral 3, x of it 2
S^3 (Z)
Z
S^3 (Z)
S^2147483647 (Z)
get of Z raises 1, set 1
S of 2147483647, set to 2147483647; past them S raises 1, set 1
tuple x 1 y -2
P (1, 7)
P (1, 7)
cmp 0 1
isomorphic 5
W (U, 5)
W (U, 5)
ordinary v 1, leaf shared 1, get of LEAF raises 1
NODE (LEAF, 1, NODE (LEAF, 2, LEAF))
NODE (LEAF, 9, NODE (LEAF, 2, LEAF))
cmp 0 1
node of 3 words
A1 (B1 (A0, "x"))
A1 (B1 (A0, "x"))
N ("n\"q", P (3, 4), 'z', 0.5)
N ("n\"q", P (3, 4), z, 0.5)
hashed ordinary: same 1, different 0, leaf 1
HN (HL, HN (HL, HL))
hashed tuple: same 1, different 0, set to same 1
HPAIR (1, "a", HN (HL, HN (HL, HL)))
{1, 2}
{}
CONS (1, CONS (2, NIL))
bit fields 1 4000000000 2 8
BIG (TRUE, 4000000000, BLUE, SQUARE (BLUE, LARGE))
)";

// PRED and SUCC stop at the ends of the enumeration: PRED of RED (0) stays 0 and SUCC of BLUE (2)
// stays 2. CIRCLE (BLUE) has code 2, below the 8 of square, and SUCC of the numeral 3 is 4. Trees
// are ordered by constructor first, so LEAF is less than a NODE, then by fields: tree is less than
// tree2 because 1 is less than 9.
const char *const EXPECTED_WITH_FUNCTIONS = R"(pred 0 succ 2 first 0 last 2 ord 1 less 1 eq 0
singleton eq 1
cascade less 1 last 9
numeral succ 4, less 1
tuple eq 1 less 1 0 lesseq 1 hash 1
isomorphic less 1 eq 1
ordinary eq 1 ne 1 less 1 1 ge 1 hash 0 1
hashed eq 1
{2, 1}
{1, 2}
)";

// Builds the C text once for the suite; both tests then compile the same text in the same
// directory, so neither may depend on changing it.
class GeneratedTypes : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    PROGRAM p;
    // The order matters: the declarations are completed, then the kinds are computed, and only
    // then is C generated from them.
    declare_all_kinds(p);
    p.finish();
    COMPUTE_KINDS();
    directory_ = scratch_directory();
    // Whatever the generator writes to standard output is captured here and kept, since an
    // assertion on it belongs in a test. The capture has to be ended below, or the output of the
    // tests would be swallowed too.
    testing::internal::CaptureStdout();
    // The aliases must precede the harness that uses them, and each main must come after the check
    // functions it calls, as nothing is declared ahead.
    text_ = generated_types(directory_) + constructor_aliases() + HARNESS_TYPES + HARNESS_WITH_FUNCTIONS + MAIN_ALL;
    messages_ = testing::internal::GetCapturedStdout();
  }
  static std::string directory_, text_, messages_;
};
std::string GeneratedTypes::directory_, GeneratedTypes::text_, GeneratedTypes::messages_;

TEST_F(GeneratedTypes, EveryKindCompilesWithoutWarningAndBehaves) {
  // Generating valid types must be silent.
  EXPECT_EQ(messages_, "");
  for (const std::string &compiler : c_compilers()) {
    for (const char *flags : {"-std=c99 -pedantic -Wall -Wextra -Werror", "-std=c2x -Wall -Wextra -Werror"}) {
      // A compiler whose command contains tcc is tried in C99 mode only.
      if (compiler.find("tcc") != std::string::npos && std::string(flags).find("c2x") != std::string::npos) continue;
      const C_RUN run = compile_and_run(directory_, text_, compiler, flags);
      EXPECT_EQ(run.status, 0) << compiler << " " << flags << "\n" << run.output;
      // The whole output is compared, so a missing, extra or reordered line fails as surely as a
      // wrong value.
      EXPECT_EQ(run.output, std::string(EXPECTED_TYPES) + EXPECTED_WITH_FUNCTIONS) << compiler << " " << flags;
    }
  }
}

// Only the first compiler of the list is used, so that list must not be empty. Without
// -fno-sanitize-recover=all, undefined behaviour could be reported while the program went on and
// ended with status 0; with it, the first report ends the run with a failure.
TEST_F(GeneratedTypes, EveryKindRunsCleanUnderTheSanitizers) {
  const C_RUN run = compile_and_run(directory_, text_, c_compilers().front(),
                                    "-std=c99 -g -fsanitize=address,undefined -fno-sanitize-recover=all");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, std::string(EXPECTED_TYPES) + EXPECTED_WITH_FUNCTIONS);
}

// The same types written in KELDAR, compiled by molven (without the
// "with" functions, which the function section writes).
const char *const ALL_KINDS = R"(module all_kinds is
   type Color is RED, GREEN, BLUE end type
   type Unit is U end type
   type Size is SMALL, LARGE end type
   type Shape is CIRCLE (c : Color), SQUARE (c : Color, s : Size), NONE with get, set end type
   type Num is Z, S (x : Num) with get, set end type
   type Point is P (x, y : INT) with get, set end type
   type Wrap is W (u : Unit, n : NAT) with get end type
   type Tree is LEAF, NODE (l : Tree, v : NAT, r : Tree) with get, set end type
   type A is A0, A1 (b : B) end type
   type B is B1 (a : A, s : STRING) end type
   type Named is N (name : STRING, p : Point, k : CHAR, r : REAL) end type
   type HT is !bits 4 HL, HN (l, r : HT) end type
   type HP is !card 7 HPAIR (x : NAT, s : STRING, h : HT) with get, set end type
   type IntList is !list NIL, CONS (h : INT, t : IntList) end type
   type Big is !nopointer BIG (b : BOOL, n : NAT, c : Color, sh : Shape) end type
end module
)";

// K_<NAME> and IS_<NAME> for every constructor MOLVEN_FUNCTION_<NAME>_<n>
// that TEXT defines.
std::string aliases_from(const std::string &text) {
  // A constructor's name occurs many times in the text, at its definition and at each use. The set
  // keeps the first occurrence, so that no macro is defined twice.
  std::set<std::string> names;
  // The underscore counts as a word character, so the leading \b rejects the same name inside a
  // longer one such as MOLVEN_MATCH_MOLVEN_FUNCTION_RED_12. From MOLVEN_FUNCTION_RED_12 itself the
  // groups are RED and 12; K_RED then stands for the whole match, and IS_RED for that match with
  // MOLVEN_MATCH_ in front.
  const std::regex constructor(R"(\bMOLVEN_FUNCTION_([A-Z][A-Z0-9]*)_([0-9]+)\b)");
  std::string aliases;
  for (std::sregex_iterator m(text.begin(), text.end(), constructor), end; m != end; ++m) {
    if (!names.insert((*m)[1]).second) continue;
    aliases += "#define K_" + (*m)[1].str() + " " + (*m)[0].str() + "\n";
    aliases += "#define IS_" + (*m)[1].str() + " MOLVEN_MATCH_" + (*m)[0].str() + "\n";
  }
  return aliases;
}

TEST(GeneratedTypesFromKeldar, EveryKindOfAKeldarProgramCompilesAndBehaves) {
  const std::string dir = scratch_directory();
  // The temporary stream is closed at the end of this statement, so the source is complete on disk
  // before molven reads it.
  std::ofstream(dir + "/all_kinds.kdr") << ALL_KINDS;
  // The compiler runs inside the scratch directory, and the link makes the library appear there as
  // lib.
  std::filesystem::create_directory_symlink(MOLVEN_SOURCE_DIR "/lib", dir + "/lib");
  // Both output streams go to molven.txt, which serves twice: as the explanation if the command
  // fails, and as proof that a successful compilation printed nothing.
  const std::string command = "cd '" + dir + "' && '" MOLVEN_BINARY "' -silent -noindent all_kinds.kdr > molven.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_text(dir + "/molven.txt");
  EXPECT_EQ(read_text(dir + "/molven.txt"), "");
  const std::string c = read_text(dir + "/all_kinds.c");
  // HARNESS_WITH_FUNCTIONS is left out along with its main: its functions are not in this C, and a
  // static function that is never called would itself be a warning, hence an error under these
  // flags.
  const std::string text = c + aliases_from(c) + HARNESS_TYPES + MAIN_TYPES;
  for (const std::string &compiler : c_compilers()) {
    for (const char *flags : {"-std=c99 -pedantic -Wall -Wextra -Werror", "-std=c2x -Wall -Wextra -Werror"}) {
      if (compiler.find("tcc") != std::string::npos && std::string(flags).find("c2x") != std::string::npos) continue;
      const C_RUN run = compile_and_run(dir, text, compiler, flags);
      EXPECT_EQ(run.status, 0) << compiler << " " << flags << "\n" << run.output;
      // Identical to the first part of the output expected from the types declared in memory, so
      // the two descriptions of the types must be changed together.
      EXPECT_EQ(run.output, EXPECTED_TYPES) << compiler << " " << flags;
    }
  }
}

// A hash table that cannot be allocated ends the program with signal 15
// after its message, which reaches a standard output that is a file.
TEST(GeneratedTypesFromKeldar, HashTableShortageIsPrintedBeforeTheSignal) {
  // The name serves as module name and as file name, and so returns in the message. The offer is
  // an expression that builds a value of the type, which is what makes the program need its hash
  // table.
  struct CASE {
    const char *name, *type, *offer, *message;
  };
  for (const CASE &c : std::vector<CASE>{
           {"shortage_ordinary", "type L is !bits 30 NIL, C (H : NAT, T : L) with == end type", "C (1, NIL)",
            "memory shortage while creating hash table of ordinary type L [shortage_ordinary.kdr:2]\n"},
           {"shortage_tuple", "type P is !bits 30 P (X, Y : NAT) with == end type", "P (1, 2)",
            "memory shortage while creating hash table of tuple type P [shortage_tuple.kdr:2]\n"}}) {
    // The type is placed on the second line of the module, which is where the :2 in the expected
    // messages comes from. Adding a line before it would change them.
    const COMPILATION compiled = compile_module(c.name, std::string("module ") + c.name + " is\n   " + c.type +
                                                            "\n   process MAIN [G : any] is\n      G (" + c.offer +
                                                            ")\n   end process\nend module\n");
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    // 2^30 bucket pointers do not fit in 400 MB of address space
    const PROGRAM_RUN run = build_and_run(compiled, "ulimit -v 400000;");
    // A shell reports a program ended by signal n as status 128 + n, here 143.
    EXPECT_EQ(run.status, 128 + 15) << run.output;
    // Output to a file is normally buffered and is lost if a signal ends the program first, so
    // finding the message here shows that it was flushed before the signal.
    EXPECT_EQ(run.output, c.message);
  }
}

} // namespace
} // namespace codegen_test
