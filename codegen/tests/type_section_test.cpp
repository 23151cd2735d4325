// The type section's shared emitters, the pointer representation of types
// and the external-file blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/options.h"
#include "codegen/boxing.h"
#include "codegen/external.h"
#include "codegen/tests/c_program.h"
#include "codegen/tests/program_builder.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"
#include "notation/notation_printer.h"
#include "types/kinds.h"

namespace codegen_test {
namespace {

// The type for a count N has to hold the values 0 to N - 1, so 256 still fits an unsigned char and
// 257 is the first count to need a short.
TEST(TypeSection, CountsAndTableSizes) {
  const std::pair<uint64_t, const char *> types[] = {{256, "unsigned char"},
                                                     {257, "unsigned short"},
                                                     {65536, "unsigned short"},
                                                     {65537, "unsigned int"},
                                                     {uint64_t{1} << 32, "unsigned int"}};
  // The capture makes a new N because a structured binding cannot be captured directly before
  // C++20.
  for (auto [n, type] : types) EXPECT_EQ(c_text([n = n](GENERATOR &g) { WRITE_UNSIGNED_TYPE_FOR_COUNT(g, n); }),
                                         type) << n;
  PROGRAM p;
  TYPE t = p.type("T", {{"A"}});
  // A number of bits gives a power of two, 2 ** 10 = 1024, while a cardinality is itself the size,
  // except that 0 becomes 1 so that the table has a slot.
  const std::pair<REPRESENTATION, uint32_t> sizes[] = {
      {REPRESENTATION_HASHED_BITS(10), 1024},
      {REPRESENTATION_HASHED_CARD(1000), 1000},
      {REPRESENTATION_HASHED_BITS(32), HASH_TABLE_SIZE_MAX}, // 2 ** 32 would wrap to 0
      {REPRESENTATION_HASHED_CARD(0), 1},
  };
  for (auto [representation, size] : sizes) {
    t->BINDING->REPRESENTATION = representation;
    EXPECT_EQ(HASH_TABLE_SIZE(t), size);
  }
}

TEST(TypeSection, RepresentationMacrosFollowTheBoxing) {
  PROGRAM p;
  TYPE t = p.type("T", {{"A", {{"x", "NAT"}, {"y", "NAT"}}}});
  p.finish();
  // Sets both fields by hand instead of running COMPUTE_BOXED_TYPES, so that any pairing can be
  // tried, even NOPOINTER with BOXED. T is shared by the calls, so neither field may be left over
  // from the one before.
  auto macros = [t](REPRESENTATION r, bool boxed) {
    t->BINDING->REPRESENTATION = r;
    t->BINDING->BOXED = boxed;
    return c_text([t](GENERATOR &g) { WRITE_POINTER_MACROS(g, t); });
  };
  // The same typedef serves both layouts. The STAR macro turns it into (*(T)) for a boxed type,
  // which makes T a pointer to the struct, and into (T) for an unboxed one, which makes T the
  // struct itself.
  const std::string typedef_line = "\ntypedef struct MOLVEN_STRUCT_MOLVEN_TYPE_T MOLVEN_STAR_MOLVEN_TYPE_T (MOLVEN_TYPE_T);\n";
  const std::string boxed_star =
      "\n#define MOLVEN_STAR_MOLVEN_TYPE_T(MOLVEN_0) (*(MOLVEN_0))\n\n#define MOLVEN_SCALAR_MOLVEN_TYPE_T\n";
  EXPECT_EQ(macros(REPRESENTATION_DEFAULT(), true), "\n#define MOLVEN_POINTER_MOLVEN_TYPE_T\n" + boxed_star + typedef_line);
  EXPECT_EQ(macros(REPRESENTATION_DEFAULT(), false),
            "\n#define MOLVEN_STAR_MOLVEN_TYPE_T(MOLVEN_0) (MOLVEN_0)\n" + typedef_line);
  // Boxed without the default representation, the type has the same STAR and SCALAR macros but no
  // POINTER macro; a hashed type has a HASH macro in that place, with its table size, 2 ** 3 = 8.
  EXPECT_EQ(macros(REPRESENTATION_NOPOINTER(), true), boxed_star + typedef_line);
  EXPECT_EQ(macros(REPRESENTATION_HASHED_BITS(3), true), "\n#define MOLVEN_HASH_MOLVEN_TYPE_T 8\n" + boxed_star + typedef_line);
}

// Generated names end in a number that counts up from 100 in declaration order: constructor A has
// 100, f 101, g 102, h 103, k 104 and STRING 105. A declaration added in between shifts the
// expected texts after it.
TEST(TypeSection, PrototypesOfFunctionsAndTypeOperations) {
  PROGRAM p;
  TYPE t = p.type("T", {{"A", {{"x", "NAT"}}}});
  FUNCTION none = p.function("f", {}, "");
  FUNCTION events_only = p.function("g", {}, "NAT");
  FUNCTION both = p.function("h", {{"x", "NAT"}, {"y", "BOOL", MODE_IN_OUT}}, "");
  FUNCTION named = p.function("k", {}, "NAT");
  FUNCTION string = p.function("STRING", {{"x", "T"}}, "STRING");
  p.finish();
  // One event, numbered 3, stands in both lists, twice in that of g. Each list entry yields a
  // parameter, placed after the variables, and duplicates are not folded; the text is only
  // compared, never compiled, so the repeated parameter name does not matter here.
  EVENT e = xEVENT(MAKE_SPELLING("E", 0), xEVENT_BINDING(nullptr, 3, nullptr, nullptr));
  events_only->BINDING->EVENTS = xEVENT_LIST_CONS(e, xEVENT_LIST_CONS(e, xEVENT_LIST_NIL()));
  both->BINDING->EVENTS = xEVENT_LIST_CONS(e, xEVENT_LIST_NIL());
  named->BINDING->IMPLEMENTED_BY = "my_k";
  // A routine that the function section defines under its generated name is
  // static; one named by !implementedby or that a type may take for its
  // own operation (STRING, a comparison) is not.
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_FUNCTION_PROTOTYPE(g, none, false); }),
            "static void MOLVEN_FUNCTION_F_101 (void);\n");
  // With true the text is the head of a definition and has no semicolon; with false it is a
  // declaration.
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_FUNCTION_PROTOTYPE(g, events_only, true); }),
            "static ADT_NAT MOLVEN_FUNCTION_G_102 (MOLVEN_LIB_EVENT MOLVEN_EVENT_E_3, MOLVEN_LIB_EVENT MOLVEN_EVENT_E_3)\n");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_FUNCTION_FORWARD_DECLARATION(g, both); }),
            "\n/* forward */ static void MOLVEN_FUNCTION_H_103 (ADT_NAT MOLVEN_VAR_X, ADT_BOOL *MOLVEN_VAR_Y, "
            "MOLVEN_LIB_EVENT MOLVEN_EVENT_E_3);\n");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_FUNCTION_PROTOTYPE(g, named, false); }), "ADT_NAT my_k (void);\n");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_FUNCTION_PROTOTYPE(g, string, false); }),
            "ADT_STRING MOLVEN_FUNCTION_STRING_105 (MOLVEN_TYPE_T MOLVEN_VAR_X);\n");
  // The phase chooses the form: T2 gives a forward declaration with an unnamed parameter, T3 the
  // head of the definition, where the parameter needs its name, and T1 nothing.
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_STRING_PROTOTYPE(g, t, PHASE_T2); }),
            "/* forward */ ADT_STRING MOLVEN_STRING_T (MOLVEN_TYPE_T);\n");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_STRING_PROTOTYPE(g, t, PHASE_T3); }),
            "ADT_STRING MOLVEN_STRING_T (MOLVEN_TYPE_T MOLVEN_0)\n");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_STRING_PROTOTYPE(g, t, PHASE_T1); }), "");
}

TEST(TypeSection, PredefinedAndExternalTypesGetNoText) {
  PROGRAM p;
  TYPE t = p.type("T", {{"A"}, {"B"}});
  p.finish();
  COMPUTE_KINDS();
  t->BINDING->EXTERNAL = true;
  // All four passes are tried, since a pass that wrote text for such a type would show up only in
  // its own output.
  for (PHASE_TYPE pass : {PHASE_T0, PHASE_T1, PHASE_T2, PHASE_T3}) {
    EXPECT_EQ(c_text([&](GENERATOR &g) { GENERATE_TYPE(g, t, pass); }), "");
    EXPECT_EQ(c_text([&](GENERATOR &g) { GENERATE_TYPE(g, p.predefined("NAT"), pass); }), "");
  }
}

// ------------------------------------------------------------ boxing

struct BOXING {
  std::string messages;
  std::string boxed; // names of the boxed types, in declaration order
};

// Finishes P, computes kinds and then boxing, and returns what was printed together with the names
// of those TYPES that became boxed. Representations must be set before the call. The names follow
// the order of TYPES, not that of the module's list, which boxing may rearrange.
BOXING box(PROGRAM &p, const std::vector<TYPE> &types) {
  p.finish();
  COMPUTE_KINDS();
  BOXING result;
  testing::internal::CaptureStdout();
  SHOW_TO_STDOUT();
  COMPUTE_BOXED_TYPES();
  result.messages = testing::internal::GetCapturedStdout();
  for (TYPE t : types) {
    if (t->BINDING->BOXED) result.boxed += (result.boxed.empty() ? "" : " ") + std::string(SPELLING_TEXT(t->NAME));
  }
  return result;
}

// In every module's list each type comes after the unboxed types that its
// constructors embed.
void expect_embedding_order() {
  // The first module of the list is not checked itself, but the loop below still enters its types
  // in SEEN, so parameters of predefined types such as NAT are found.
  for (MODULE m : PROGRAM_MODULE_LIST->TAIL) {
    std::vector<TYPE_BINDING> seen;
    for (MODULE earlier : PROGRAM_MODULE_LIST) {
      if (earlier == m) break;
      for (TYPE t : earlier->BINDING->TYPES) seen.push_back(t->BINDING);
    }
    for (TYPE t : m->BINDING->TYPES) {
      for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
        for (VARIABLE x : k->BINDING->PARAMETERS) {
          TYPE_BINDING used = x->BINDING->TYPE->BINDING;
          // A boxed type is held by pointer and so may come later. A type's use of itself cannot
          // be ordered and is left out.
          if (used->BOXED || used == t->BINDING) continue;
          EXPECT_NE(std::find(seen.begin(), seen.end(), used), seen.end())
              << SPELLING_TEXT(t->NAME) << " before " << SPELLING_TEXT(x->BINDING->TYPE->NAME);
        }
      }
      // Entered only after its constructors are checked, so that a type is compared with those
      // before it alone.
      seen.push_back(t->BINDING);
    }
  }
}

TEST(Boxing, SelfRecursionAndPointerPragmas) {
  PROGRAM p;
  TYPE list = p.type("L", {{"NIL"}, {"CONS", {{"h", "NAT"}, {"t", "L"}}}});
  TYPE fixed = p.type("F", {{"F0"}, {"F1", {{"f", "F"}, {"n", "NAT"}}}});
  fixed->BINDING->REPRESENTATION = REPRESENTATION_NOPOINTER();
  TYPE pointer = p.type("P", {{"P0"}, {"P1", {{"n", "NAT"}}}});
  pointer->BINDING->REPRESENTATION = REPRESENTATION_POINTER();
  TYPE bits = p.type("H", {{"H0"}, {"H1", {{"n", "NAT"}}}});
  bits->BINDING->REPRESENTATION = REPRESENTATION_HASHED_BITS(3);
  TYPE card = p.type("C", {{"C0"}, {"C1", {{"n", "NAT"}}}});
  card->BINDING->REPRESENTATION = REPRESENTATION_HASHED_CARD(9);
  const BOXING b = box(p, {list, fixed, pointer, bits, card});
  EXPECT_EQ(b.boxed, "L P H C");
  EXPECT_EQ(b.messages, "m.kdr:11: error: forbidden pragma !nopointer for self-recursive type F\n");
}

TEST(Boxing, ACycleIsCutAtTheTypeWithTheMostUsers) {
  const struct {
    const char *what;
    REPRESENTATION a, b;
    const char *boxed, *messages;
  } cases[] = {
      {"A has more users", REPRESENTATION_DEFAULT(), REPRESENTATION_DEFAULT(), "A", ""},
      {"A may not be boxed", REPRESENTATION_NOPOINTER(), REPRESENTATION_DEFAULT(), "B", ""},
      {"neither may be boxed", REPRESENTATION_NOPOINTER(), REPRESENTATION_NOPOINTER(), "",
       "m.kdr:10: error: unsatisfiable constraints set by pragmas !nopointer\n"
       "remove !nopointer from some of the following mutually-recursive types:\n"
       "\tA at m.kdr:10\n\tB at m.kdr:11\n"},
  };
  // Users decide only between types that may be boxed. A has three (B, U1, U2) and B two (A, U2),
  // so A is boxed in the first case; under !nopointer on A the choice falls on B despite its fewer
  // users.
  for (const auto &c : cases) {
    PROGRAM p;
    TYPE a = p.type("A", {{"A0"}, {"A1", {{"b", "B"}, {"n", "NAT"}}}});
    TYPE b = p.type("B", {{"B0"}, {"B1", {{"a", "A"}, {"n", "NAT"}}}});
    a->BINDING->REPRESENTATION = c.a;
    b->BINDING->REPRESENTATION = c.b;
    // A is used by B and two more types, B by A and one more.
    p.type("U1", {{"U1", {{"a", "A"}, {"n", "NAT"}}}});
    p.type("U2", {{"U2", {{"a", "A"}, {"b", "B"}}}});
    const BOXING result = box(p, {a, b});
    EXPECT_EQ(result.boxed, c.boxed) << c.what;
    EXPECT_EQ(result.messages, c.messages) << c.what;
    // When neither type is boxed, A and B embed each other and no order can satisfy the check, so
    // it runs only for cases without an error.
    if (c.messages[0] == '\0') expect_embedding_order();
  }
}

TEST(Boxing, WithEqualUsersTheFirstOfTheModulesListIsBoxed) {
  PROGRAM p;
  TYPE a = p.type("A", {{"A0"}, {"A1", {{"b", "B"}, {"n", "NAT"}}}});
  TYPE b = p.type("B", {{"B0"}, {"B1", {{"a", "A"}, {"n", "NAT"}}}});
  EXPECT_EQ(box(p, {a, b}).boxed, "A"); // A comes first in the module's list
  // Boxing A leaves B embedded in A by value, so the list must now have B before A, the reverse of
  // the declarations.
  expect_embedding_order();
}

// Ring and Spoke form a cycle inside module 2, while Outer and Top reach across the module
// boundary. The order must therefore hold within each list and between the modules.
TEST(Boxing, EveryModuleEndsInEmbeddingOrder) {
  PROGRAM p;
  // Module 2 (imported) uses nothing; module 1 embeds its types by value.
  p.type("Inner", {{"I", {{"x", "NAT"}, {"y", "NAT"}}}}, 2);
  p.type("Middle", {{"M", {{"i", "Inner"}, {"j", "Inner"}}}}, 2);
  p.type("Ring", {{"R0"}, {"R1", {{"s", "Spoke"}, {"m", "Middle"}}}}, 2);
  p.type("Spoke", {{"S", {{"r", "Ring"}, {"i", "Inner"}}}}, 2);
  p.type("Outer", {{"O", {{"m", "Middle"}, {"i", "Inner"}}}});
  p.type("Top", {{"T", {{"o", "Outer"}, {"s", "Spoke"}}}});
  // The imported module comes before the main one.
  p.finish();
  MODULE_LIST modules = PROGRAM_MODULE_LIST;
  // Exchanges the second and third modules in the shared list cells, so PROGRAM_MODULE_LIST
  // changes too. In the old order Outer would embed Middle before module 2 had been seen.
  std::swap(modules->TAIL->HEAD, modules->TAIL->TAIL->HEAD);
  COMPUTE_KINDS();
  testing::internal::CaptureStdout();
  COMPUTE_BOXED_TYPES();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  expect_embedding_order();
}

// T has one constructor with one field, but lies on a cycle with U, so its kind is first computed
// as ordinary. U has two users (T, V) against one for T, so U is boxed and T is left a plain
// wrapper of U.
TEST(Boxing, AOneConstructorTypeOfACycleBecomesIsomorphicWhenUnboxed) {
  PROGRAM p;
  TYPE t = p.type("T", {{"K", {{"u", "U"}}}});
  TYPE u = p.type("U", {{"U0"}, {"U1", {{"t", "T"}, {"n", "NAT"}}}});
  p.type("V", {{"V", {{"u", "U"}, {"n", "NAT"}}}}); // U has more users than T
  p.finish();
  COMPUTE_KINDS();
  EXPECT_EQ(t->BINDING->KIND, KIND_ORDINARY);
  testing::internal::CaptureStdout();
  COMPUTE_BOXED_TYPES();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(u->BINDING->BOXED);
  EXPECT_FALSE(t->BINDING->BOXED);
  // Called for its effect on KIND, and the text is dropped. It must follow COMPUTE_BOXED_TYPES,
  // since the new kind depends on T being unboxed.
  c_text([t](GENERATOR &g) { GENERATE_TYPE(g, t, PHASE_T0); });
  EXPECT_EQ(t->BINDING->KIND, KIND_ISOMORPHIC);
}

// ------------------------------------------------------------ external files

struct EXTERNAL_CASE {
  const char *what;
  bool external;
  // Created in the scratch directory before the block is written; their presence, not their
  // content, is what the cases vary.
  std::vector<const char *> files;
  const char *messages;
  const char *included; // the file the block includes, "" for no block
};

TEST(ExternalFiles, IncludeBlockOfTypes) {
  const EXTERNAL_CASE cases[] = {
      {"nothing external, no file", false, {}, "", ""},
      {"nothing external, a file", false, {"m.tkd"}, "", "m.tkd"},
      {"external, the old file", true, {"m.t"}, "molven: warning: obsolete file m.t (should be named m.tkd)\n", "m.t"},
      {"external, no file", true, {}, "molven: warning: missing file m.tkd for external types\n", "m.tkd"},
      {"external, both files", true, {"m.tkd", "m.t"}, "", "m.tkd"},
  };
  for (const EXTERNAL_CASE &c : cases) {
    PROGRAM p;
    p.type("T", {{"A"}})->BINDING->EXTERNAL = c.external;
    p.finish();
    const std::string dir = scratch_directory();
    for (const char *file : c.files) std::ofstream(dir + "/" + file) << "\n";
    const auto here = std::filesystem::current_path();
    // The files are looked up by relative name, formed from MODULE_NAME, so the process has to
    // stand in the scratch directory while the block is written. The directory is process-wide and
    // is restored before the checks, so that later tests start from the usual place.
    std::filesystem::current_path(dir);
    snprintf(MODULE_NAME, sizeof MODULE_NAME, "m");
    testing::internal::CaptureStdout();
    const std::string block = c_text([c](GENERATOR &g) { WRITE_EXTERNAL_TYPES_INCLUDE(g, c.external); });
    const std::string messages = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(here);
    EXPECT_EQ(messages, c.messages) << c.what;
    if (c.included[0] == '\0') {
      EXPECT_EQ(block, "") << c.what;
    } else {
      EXPECT_NE(block.find("\n#include \"" + std::string(c.included) + "\"\n"), std::string::npos) << c.what << block;
      EXPECT_NE(block.find(c.external ? "These C objects are considered as external" : "because it was present"),
                std::string::npos)
          << c.what;
    }
  }
}

// The function g is not external and must be missing from the listing. A testing function's name
// is built on the whole C name of its constructor, number included, and my_f from IMPLEMENTED_BY
// replaces the generated name of f.
TEST(ExternalFiles, ListingOfExternalTypesAndFunctions) {
  PROGRAM p;
  TYPE t = p.type("Ext", {{"A"}, {"B", {{"x", "NAT"}}}});
  t->BINDING->EXTERNAL = true;
  FUNCTION with = p.with(t, "size", {{"e", "Ext"}}, "NAT");
  with->BINDING->EXTERNAL = true;
  FUNCTION own = p.function("f", {}, "NAT");
  own->BINDING->EXTERNAL = true;
  own->BINDING->IMPLEMENTED_BY = "my_f";
  p.function("g", {}, "NAT");
  p.finish();
  EXPECT_EQ(c_text([t](GENERATOR &g) { LIST_EXTERNAL_TYPE(g, t); }),
            "\n/* " + std::string(73, '-') + " */\n"
            "\n/* The type MOLVEN_TYPE_EXT implementing type Ext [m.kdr:10] */\n"
            "\n/* The C comparison function MOLVEN_CMP_EXT for type Ext [m.kdr:10] */\n"
            "\n/* The printing function MOLVEN_PRINT_EXT for type Ext [m.kdr:10] */\n"
            "\n/* The string-conversion function MOLVEN_STRING_EXT for type Ext [m.kdr:10] */\n"
            "\n/* The iteration functions MOLVEN_ITERATE_FIRST_EXT and MOLVEN_ITERATE_NEXT_EXT for type Ext [m.kdr:10] */\n"
            "\n/* The function MOLVEN_FUNCTION_A_100 implementing constructor A of type Ext [m.kdr:10] */\n"
            "\n/* The function MOLVEN_FUNCTION_B_101 implementing constructor B of type Ext [m.kdr:10] */\n"
            "\n/* The testing function MOLVEN_MATCH_MOLVEN_FUNCTION_A_100 for constructor A of type Ext [m.kdr:10] */\n"
            "\n/* The testing function MOLVEN_MATCH_MOLVEN_FUNCTION_B_101 for constructor B of type Ext [m.kdr:10] */\n");
  const std::string dir = scratch_directory();
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ofstream("m.fkd") << "\n";
  const std::string block = c_text([](GENERATOR &g) { GENERATE_EXTERNAL_FUNCTIONS_BLOCK(g, PROGRAM_MODULE_LIST); });
  std::filesystem::current_path(here);
  const size_t listing = block.find("#define MOLVEN_INCLUDE_FKD\n");
  // Has to stop the test, because substr throws when its start is npos.
  ASSERT_NE(listing, std::string::npos) << block;
  // Compared from the define to the end of the block, so an extra entry after f fails too; the
  // text ahead of the define is left open.
  EXPECT_EQ(block.substr(listing),
            "#define MOLVEN_INCLUDE_FKD\n"
            "\n/* The function MOLVEN_SIZE_EXT implements function size [m.kdr:11] */\n"
            "\n/* The function my_f implements function f [m.kdr:12] */\n");
}

} // namespace
} // namespace codegen_test
