// The C of every kind of type, compiled by each C compiler at hand
// (warnings are errors, in C99 and in C23 mode) and run under the address
// and undefined-behaviour sanitizers: a harness checks constructor codes,
// selectors with their raises, updaters, comparisons, hashing, printing and
// to-string texts, and that equal hash-consed values are one pointer.
#include <gtest/gtest.h>

#include "codegen/kinds.h"
#include "codegen/pieces.h"
#include "codegen/tests/c_program.h"
#include "codegen/tests/program_builder.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"

namespace codegen_test {
namespace {

void with_get_and_set(TYPE t) { t->BINDING->WITH_GET = t->BINDING->WITH_SET = true; }

// One type of every kind, and the pieces that make each kind's text vary.
void declare_all_kinds(PROGRAM &p) {
  TYPE color = p.type("Color", {{"RED"}, {"GREEN"}, {"BLUE"}});
  for (const char *op : {"==", "<"}) p.with(color, op, {{"X", "Color"}, {"Y", "Color"}}, "BOOL");
  for (const char *f : {"PRED", "SUCC", "ORD"}) p.with(color, f, {{"X", "Color"}}, f[0] == 'O' ? "NAT" : "Color");
  for (const char *f : {"FIRST", "LAST"}) p.with(color, f, {}, "Color");
  TYPE unit = p.type("Unit", {{"U"}});
  p.with(unit, "==", {{"X", "Unit"}, {"Y", "Unit"}}, "BOOL");
  p.type("Size", {{"SMALL"}, {"LARGE"}});
  TYPE shape = p.type("Shape", {{"CIRCLE", {{"c", "Color"}}}, {"SQUARE", {{"c", "Color"}, {"s", "Size"}}}, {"NONE"}});
  with_get_and_set(shape);
  p.with(shape, "<", {{"X", "Shape"}, {"Y", "Shape"}}, "BOOL");
  p.with(shape, "LAST", {}, "Shape");
  TYPE num = p.type("Num", {{"Z"}, {"S", {{"x", "Num"}}}});
  with_get_and_set(num);
  p.with(num, "<", {{"X", "Num"}, {"Y", "Num"}}, "BOOL");
  p.with(num, "SUCC", {{"X", "Num"}}, "Num");
  TYPE point = p.type("Point", {{"P", {{"x", "INT"}, {"y", "INT"}}}});
  with_get_and_set(point);
  for (const char *op : {"==", "<", "<="}) p.with(point, op, {{"X", "Point"}, {"Y", "Point"}}, "BOOL");
  p.with(point, "HASH", {{"X", "Point"}}, "NAT");
  TYPE wrap = p.type("Wrap", {{"W", {{"u", "Unit"}, {"n", "NAT"}}}});
  wrap->BINDING->WITH_GET = true;
  p.with(wrap, "<", {{"X", "Wrap"}, {"Y", "Wrap"}}, "BOOL");
  p.with(wrap, "==", {{"X", "Wrap"}, {"Y", "Wrap"}}, "BOOL");
  TYPE tree = p.type("Tree", {{"LEAF"}, {"NODE", {{"l", "Tree"}, {"v", "NAT"}, {"r", "Tree"}}}});
  with_get_and_set(tree);
  for (const char *op : {"==", "!=", "<", ">="}) p.with(tree, op, {{"X", "Tree"}, {"Y", "Tree"}}, "BOOL");
  p.with(tree, "HASH", {{"X", "Tree"}}, "NAT");
  p.type("A", {{"A0"}, {"A1", {{"b", "B"}}}});
  p.type("B", {{"B1", {{"a", "A"}, {"s", "STRING"}}}});
  p.type("Named", {{"N", {{"name", "STRING"}, {"p", "Point"}, {"k", "CHAR"}, {"r", "REAL"}}}});
  TYPE ht = p.type("HT", {{"HL"}, {"HN", {{"l", "HT"}, {"r", "HT"}}}});
  ht->BINDING->REPRESENTATION = REPRESENTATION_HASHED_BITS(4);
  p.with(ht, "==", {{"X", "HT"}, {"Y", "HT"}}, "BOOL");
  TYPE hp = p.type("HP", {{"HPAIR", {{"x", "NAT"}, {"s", "STRING"}, {"h", "HT"}}}});
  hp->BINDING->REPRESENTATION = REPRESENTATION_HASHED_CARD(7);
  with_get_and_set(hp);
  TYPE list = p.type("IntList", {{"NIL"}, {"CONS", {{"h", "INT"}, {"t", "IntList"}}}});
  list->BINDING->LIST = true;
  p.with(list, "kdr_revappend", {{"X", "IntList"}, {"Y", "IntList"}}, "");
  TYPE big = p.type("Big", {{"BIG", {{"b", "BOOL"}, {"n", "NAT"}, {"c", "Color"}, {"sh", "Shape"}}}});
  big->BINDING->REPRESENTATION = REPRESENTATION_NOPOINTER();
}

// Short names for the constructors and their tests, whose C names carry
// binding numbers.
std::string constructor_aliases() {
  std::string aliases;
  for (TYPE t : PROGRAM_MODULE_LIST->TAIL->HEAD->BINDING->TYPES) {
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      const std::string name = SPELLING_UPPER(k->NAME);
      aliases += c_text([&] { WRITE("#define K_", name.c_str(), " ", FUNCTION_C_NAME(k), "\n"); });
      aliases += c_text([&] { WRITE("#define IS_", name.c_str(), " ", MATCH_NAME(k), "\n"); });
    }
    for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) {
      const std::string name = std::string(SPELLING_UPPER(f->NAME)) + "_" + SPELLING_UPPER(t->NAME);
      if (IS_ALPHABETIC_NAME(SPELLING_UPPER(f->NAME))) {
        aliases += c_text([&] { WRITE("#define W_", name.c_str(), " ", FUNCTION_C_NAME(f), "\n"); });
      }
    }
  }
  return aliases;
}

const char *const HARNESS = R"C(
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

/* Every value built stays reachable, so that a leak is one of the
   generated functions'. */
static T(SHAPE) none, square;
static T(NUM) three;
static T(TREE) leaf, tree, tree2, tree3;
static T(HT) hl, h1, h2;
static T(HP) p1, p2, p3;
static T(INTLIST) list;
static T(A) a;

static void get_shape_of_none (void) { (void) MOLVEN_GET_MOLVEN_TYPE_SHAPE__C (none, E); }
static void set_shape_of_none (void) { none = MOLVEN_UPDATE_MOLVEN_TYPE_SHAPE__S (none, K_SMALL (), E); }
static void get_num_of_zero (void) { (void) MOLVEN_GET_MOLVEN_TYPE_NUM__X (K_Z (), E); }
static void get_tree_of_leaf (void) { (void) MOLVEN_GET_MOLVEN_TYPE_TREE__V (leaf, E); }

int main (void)
{
  T(POINT) point;
  T(NAMED) named;
  T(BIG) big;
  MOLVEN_LIB_EVENT_INIT ();

  printf ("enumeration %d %d %d, max %d\n", K_RED (), K_GREEN (), K_BLUE (), MOLVEN_MAX_MOLVEN_TYPE_COLOR);
  SHOW (COLOR, K_GREEN ());
  STR (COLOR, K_BLUE ());
  printf ("pred %d succ %d first %d last %d ord %u less %d eq %d\n", W_PRED_COLOR (K_RED ()),
          W_SUCC_COLOR (K_BLUE ()), W_FIRST_COLOR (), W_LAST_COLOR (),
          (unsigned) W_ORD_COLOR (K_GREEN ()), MOLVEN_LT_COLOR (K_RED (), K_BLUE ()),
          MOLVEN_EQ_COLOR (K_RED (), K_BLUE ()));

  SHOW (UNIT, K_U ());
  STR (UNIT, K_U ());
  printf ("singleton eq %d\n", MOLVEN_EQ_UNIT (K_U (), K_U ()));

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
  printf ("less %d last %d\n", MOLVEN_LT_SHAPE (K_CIRCLE (K_BLUE ()), square), W_LAST_SHAPE ());

  three = K_S (K_S (K_S (K_Z ())));
  printf ("numeral %d, x of it %d\n", three, MOLVEN_GET_MOLVEN_TYPE_NUM__X (three, MOLVEN_LIB_NO_EVENT));
  SHOW (NUM, three);
  SHOW (NUM, K_Z ());
  STR (NUM, three);
  STR (NUM, 2147483647);
  printf ("get of Z raises %d, set %d, succ %d, less %d\n", raises (get_num_of_zero),
          MOLVEN_UPDATE_MOLVEN_TYPE_NUM__X (three, K_Z (), MOLVEN_LIB_NO_EVENT), W_SUCC_NUM (three),
          MOLVEN_LT_NUM (K_Z (), three));

  point = K_P (1, -2);
  printf ("tuple x %d y %d\n", MOLVEN_GET_MOLVEN_TYPE_POINT__X (point, E), MOLVEN_GET_MOLVEN_TYPE_POINT__P__Y (point));
  point = MOLVEN_UPDATE_MOLVEN_TYPE_POINT__Y (point, 7, MOLVEN_LIB_NO_EVENT);
  SHOW (POINT, point);
  STR (POINT, point);
  printf ("eq %d cmp %d less %d %d lesseq %d hash %u\n", MOLVEN_EQ_POINT (point, K_P (1, 7)),
          MOLVEN_CMP_POINT (point, K_P (1, 8)), MOLVEN_LT_POINT (K_P (1, 2), K_P (1, 3)),
          MOLVEN_LT_POINT (K_P (2, 0), K_P (1, 3)), MOLVEN_LE_POINT (point, point), (unsigned) MOLVEN_HASH_POINT (point));

  printf ("isomorphic %u less %d eq %d\n", (unsigned) K_W (K_U (), 5u), MOLVEN_LT_WRAP (K_W (K_U (), 5u), 6u),
          MOLVEN_EQ_WRAP (5u, 5u));
  SHOW (WRAP, K_W (K_U (), 5u));
  STR (WRAP, K_W (K_U (), 5u));

  leaf = K_LEAF ();
  tree = K_NODE (leaf, 1u, K_NODE (leaf, 2u, leaf));
  tree2 = MOLVEN_UPDATE_MOLVEN_TYPE_TREE__V (tree, 9u, MOLVEN_LIB_NO_EVENT);
  printf ("ordinary v %u, leaf shared %d, get of LEAF raises %d\n",
          (unsigned) MOLVEN_GET_MOLVEN_TYPE_TREE__V (tree, MOLVEN_LIB_NO_EVENT), leaf == K_LEAF (),
          raises (get_tree_of_leaf));
  SHOW (TREE, tree);
  STR (TREE, tree2);
  printf ("cmp %d eq %d ne %d less %d %d ge %d hash %u %u\n", MOLVEN_CMP_TREE (tree, tree2),
          MOLVEN_EQ_TREE (tree, tree3 = K_NODE (leaf, 1u, K_NODE (leaf, 2u, leaf))), MOLVEN_NE_TREE (tree, tree2),
          MOLVEN_LT_TREE (leaf, tree), MOLVEN_LT_TREE (tree, tree2), MOLVEN_GE_TREE (tree, tree),
          (unsigned) W_HASH_TREE (leaf), (unsigned) W_HASH_TREE (tree));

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
  KDR_REVAPPEND_MOLVEN_TYPE_INTLIST (&list, K_NIL ());
  SHOW (INTLIST, list);
  STR (INTLIST, list);

  big = K_BIG (ADT_TRUE (), 4000000000u, K_BLUE (), square);
  printf ("bit fields %d %u %d %d\n", big.MOLVEN_FIELD_B, (unsigned) big.MOLVEN_FIELD_N, big.MOLVEN_FIELD_C,
          big.MOLVEN_FIELD_SH);
  STR (BIG, big);
  return 0;
}
)C";

const char *const EXPECTED = R"(enumeration 0 1 2, max 2
GREEN
BLUE
pred 0 succ 2 first 0 last 2 ord 1 less 1 eq 0
U
U
singleton eq 1
cascade circle(green) 1 square 8 none 9, max 9
tests 0 1 1, c 2 s 1
set c 4 set s 7
get of NONE raises 1, set raises 1
SQUARE (BLUE, LARGE)
CIRCLE (GREEN)
NONE
less 1 last 9
numeral 3, x of it 2
S^3 (Z)
Z
S^3 (Z)
S^2147483647 (Z)
get of Z raises 1, set 1, succ 4, less 1
tuple x 1 y -2
P (1, 7)
P (1, 7)
eq 1 cmp 0 less 1 0 lesseq 1 hash 1
isomorphic 5 less 1 eq 1
W (U, 5)
W (U, 5)
ordinary v 1, leaf shared 1, get of LEAF raises 1
NODE (LEAF, 1, NODE (LEAF, 2, LEAF))
NODE (LEAF, 9, NODE (LEAF, 2, LEAF))
cmp 0 eq 1 ne 1 less 1 1 ge 1 hash 0 1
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
{2, 1}
CONS (2, CONS (1, NIL))
bit fields 1 4000000000 2 8
BIG (TRUE, 4000000000, BLUE, SQUARE (BLUE, LARGE))
)";

class GeneratedTypes : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    PROGRAM p;
    declare_all_kinds(p);
    p.finish();
    COMPUTE_KINDS();
    directory_ = scratch_directory();
    testing::internal::CaptureStdout();
    text_ = generated_types(directory_) + constructor_aliases() + HARNESS;
    messages_ = testing::internal::GetCapturedStdout();
  }
  static std::string directory_, text_, messages_;
};
std::string GeneratedTypes::directory_, GeneratedTypes::text_, GeneratedTypes::messages_;

TEST_F(GeneratedTypes, EveryKindCompilesWithoutWarningAndBehaves) {
  EXPECT_EQ(messages_, "");
  for (const std::string &compiler : c_compilers()) {
    for (const char *flags : {"-std=c99 -pedantic -Wall -Wextra -Werror", "-std=c2x -Wall -Wextra -Werror"}) {
      if (compiler.find("tcc") != std::string::npos && std::string(flags).find("c2x") != std::string::npos) continue;
      const C_RUN run = compile_and_run(directory_, text_, compiler, flags);
      EXPECT_EQ(run.status, 0) << compiler << " " << flags << "\n" << run.output;
      EXPECT_EQ(run.output, EXPECTED) << compiler << " " << flags;
    }
  }
}

TEST_F(GeneratedTypes, EveryKindRunsCleanUnderTheSanitizers) {
  const C_RUN run = compile_and_run(directory_, text_, c_compilers().front(),
                                    "-std=c99 -g -fsanitize=address,undefined -fno-sanitize-recover=all");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, EXPECTED);
}

} // namespace
} // namespace codegen_test
