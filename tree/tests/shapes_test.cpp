// Building and taking apart each shape of tree value: heap records, heap
// variants, value records and variants, options, enumerations and lists,
// with the raises of failed selections and the end of a run they cause.
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "tree/tests/tree_test_support.h"

namespace {

// Distinct named entities to put into fields.
FUNCTION function_named(const char *text) { return xFUNCTION(NAMED(text), nullptr); }
VARIABLE variable_named(const char *text) { return xVARIABLE(NAMED(text), nullptr); }
TYPE type_named(const char *text) { return xTYPE(NAMED(text), nullptr); }
EVENT event_named(const char *text) { return xEVENT(NAMED(text), nullptr); }

// ------------------------------------------------------------ heap records

TEST(HeapRecord, EveryNamedEntityHoldsItsNameAndBinding) {
  SPELLING name = NAMED("Entity", MAKE_LOCATION(3, 9));
  // A binding of empty lists is enough here: the test compares only its address with the one the
  // MODULE node holds.
  MODULE_BINDING module_binding = xMODULE_BINDING(xTYPE_LIST_NIL(), xCHANNEL_LIST_NIL(),
                                                  xFUNCTION_LIST_NIL(), xPROCESS_LIST_NIL(),
                                                  xFUNCTION_LIST_NIL(), xPRAGMA_LIST_NIL(), "");
  LOOP_BINDING loop_binding = xLOOP_BINDING(0, nullptr, nullptr);
  MODULE module = xMODULE(name, module_binding);
  LOOP loop = xLOOP(name, loop_binding);
  VARIABLE variable = xVARIABLE(name, nullptr);
  EXPECT_EQ(module->NAME.TEXT, name.TEXT);
  EXPECT_EQ(module->NAME.UPPER, name.UPPER);
  EXPECT_EQ(module->NAME.LOCATION, name.LOCATION);
  EXPECT_EQ(module->BINDING, module_binding);
  EXPECT_EQ(loop->BINDING, loop_binding);
  // A null binding is accepted and read back as null, which lets the helpers above make an entity
  // from a name alone.
  EXPECT_EQ(variable->BINDING, nullptr);
  // Each construction is a new node.
  EXPECT_NE(xVARIABLE(name, nullptr), variable);
}

// Arguments of the same type get different values, so that two swapped fields fail. REQUIRE has
// one element and ENSURE none, PARAMETERS has one and ASSIGNED_AT_RETURN none, CONSTRUCTOR is true
// and EXTERNAL false.
TEST(HeapRecord, FunctionBindingKeepsItsFourteenFieldsApart) {
  VARIABLE_LIST parameters = xVARIABLE_LIST_CONS(variable_named("x"), xVARIABLE_LIST_NIL());
  TYPE result = type_named("T");
  EVENT_LIST events = xEVENT_LIST_CONS(event_named("E"), xEVENT_LIST_NIL());
  GUARANTEE_LIST require = xGUARANTEE_LIST_CONS(
      GUARANTEE(nullptr, ABSENT_EVENT(), MAKE_LOCATION(3, 4)), xGUARANTEE_LIST_NIL());
  GUARANTEE_LIST ensure = xGUARANTEE_LIST_NIL();
  INSTRUCTION body = xI_NULL(0);
  PRAGMA_LIST pragmas = xPRAGMA_LIST_CONS(PRAGMA_EXTERNAL(1), xPRAGMA_LIST_NIL());
  VARIABLE_LIST assigned = xVARIABLE_LIST_NIL();
  // The number 4000000000 lies above 2147483648 (2 to the 31st), so it needs all 32 bits of an
  // unsigned field; a field one bit narrower would lose its top bit.
  FUNCTION_BINDING f = xFUNCTION_BINDING(parameters, PRESENT_TYPE(result), events, require,
                                         ensure, body, true, ORIGIN_USER_DEFINED, pragmas, false,
                                         "impl", 4000000000u, 17, assigned);
  EXPECT_EQ(f->PARAMETERS, parameters);
  // An option is held by value, so its tag and its payload are checked one after the other.
  EXPECT_EQ(f->RESULT_TYPE.TAG, TAG_PRESENT);
  EXPECT_EQ(f->RESULT_TYPE.TYPE, result);
  EXPECT_EQ(f->EVENTS, events);
  EXPECT_EQ(f->REQUIRE, require);
  EXPECT_EQ(f->ENSURE, ensure);
  EXPECT_EQ(f->BODY, body);
  // The flag is compared with 1 and not just tested for truth: a signed one-bit field would read
  // back as -1 and fail here.
  EXPECT_EQ(f->CONSTRUCTOR, 1);
  EXPECT_EQ(f->ORIGIN, ORIGIN_USER_DEFINED);
  EXPECT_EQ(f->PRAGMAS, pragmas);
  EXPECT_EQ(f->EXTERNAL, 0);
  EXPECT_STREQ(f->IMPLEMENTED_BY, "impl");
  EXPECT_EQ(f->NUMBER, 4000000000u);
  EXPECT_EQ(f->BOUND, 17u);
  EXPECT_EQ(f->ASSIGNED_AT_RETURN, assigned);
}

// The bits and enumerations of a type binding, set in two complementary
// patterns: a field that bled into its neighbour would show in one of them.
TEST(HeapRecord, TypeBindingPackedFieldsDoNotOverlap) {
  // The members stand in the order in which xTYPE_BINDING takes them. The patterns below are
  // filled by position, so a member moved here has to move in both rows too.
  struct Flags {
    bool with_get, with_set;
    ORIGIN origin;
    bool external, list, on_stack, boxed, finite, productive;
    KIND kind;
  };
  // Every flag is true in one row and false in the other, and from EXTERNAL to PRODUCTIVE the
  // values alternate within a row, so a swap of two neighbours shows as well. KIND_ISOMORPHIC is
  // 6, binary 110, and needs three bits.
  const Flags patterns[] = {
      {true, false, ORIGIN_USER_DEFINED, false, true, false, true, false, true, KIND_ISOMORPHIC},
      {false, true, ORIGIN_PREDEFINED, true, false, true, false, true, false, KIND_SINGLETON},
  };
  for (const Flags &p : patterns) {
    // The five strings differ, so the check for "n" proves that the last of them reached
    // ITERATED_BY_NEXT. In the same way 1, 2 and 3 tell INDEX, LOWLINK and COMPONENT apart.
    TYPE_BINDING t = xTYPE_BINDING(
        SCHEME_LIST(type_named("E")), xFUNCTION_LIST_NIL(), xFUNCTION_LIST_NIL(),
        xFUNCTION_LIST_NIL(), xPRAGMA_LIST_LIST_NIL(), p.with_get, p.with_set, p.origin,
        xPRAGMA_LIST_NIL(), p.external, "i", "c", "p", "f", "n", p.list,
        REPRESENTATION_HASHED_CARD(3), xTYPE_LIST_NIL(), 1, 2, 3, p.on_stack, p.boxed, p.finite,
        p.productive, p.kind);
    EXPECT_EQ(t->WITH_GET, p.with_get);
    EXPECT_EQ(t->WITH_SET, p.with_set);
    EXPECT_EQ(t->ORIGIN, p.origin);
    EXPECT_EQ(t->EXTERNAL, p.external);
    EXPECT_EQ(t->LIST, p.list);
    EXPECT_EQ(t->ON_STACK, p.on_stack);
    EXPECT_EQ(t->BOXED, p.boxed);
    EXPECT_EQ(t->FINITE, p.finite);
    EXPECT_EQ(t->PRODUCTIVE, p.productive);
    EXPECT_EQ(t->KIND, p.kind);
    // The scheme and the representation are variants held inside the node, so their tags are
    // checked together with the packed fields.
    EXPECT_EQ(t->SCHEME.TAG, TAG_SCHEME_LIST);
    EXPECT_EQ(t->REPRESENTATION.TAG, TAG_REPRESENTATION_HASHED_CARD);
    EXPECT_EQ(t->REPRESENTATION.REPRESENTATION_HASHED_CARD.COUNT, 3u);
    EXPECT_STREQ(t->ITERATED_BY_NEXT, "n");
    EXPECT_EQ(t->INDEX, 1u);
    EXPECT_EQ(t->LOWLINK, 2u);
    EXPECT_EQ(t->COMPONENT, 3u);
  }
}

// The phases and the generated C rely on these numbers: the last tag of
// each variant, and the tags that the in-place rewrites write.
TEST(Enumeration, TagsKeepTheirDeclaredNumbers) {
  // The numbers count from 0: VALUE has the nine constructors listed in VALUE_CASES, so V_LIST,
  // the last, is 8. A change that renumbers one of these constants has to be matched in whatever
  // relies on the number, not only in this table.
  const struct {
    const char *name;
    int tag, expected;
  } tags[] = {
      {"I_SEQUENCE", TAG_I_SEQUENCE, 11}, {"I_CALL", TAG_I_CALL, 18},
      {"B_IF", TAG_B_IF, 13},             {"B_PROCESS", TAG_B_PROCESS, 24},
      {"V_CALL", TAG_V_CALL, 7},          {"V_LIST", TAG_V_LIST, 8},
      {"D_CALL", TAG_D_CALL, 6},          {"D_LIST", TAG_D_LIST, 7},
      {"PRAGMA_LIST", TAG_PRAGMA_LIST, 7}, {"PRAGMA_VERSION", TAG_PRAGMA_VERSION, 22},
      {"SCHEME_PREDICATE", TAG_SCHEME_PREDICATE, 6},
      {"REPRESENTATION_HASHED_CARD", TAG_REPRESENTATION_HASHED_CARD, 4},
      {"K_STRING", TAG_K_STRING, 4},      {"A_PATTERN", TAG_A_PATTERN, 3},
      {"LANGUAGE_UNKNOWN", TAG_LANGUAGE_UNKNOWN, 3}, {"SOME_TYPES", TAG_SOME_TYPES, 2},
      {"KIND_ISOMORPHIC", KIND_ISOMORPHIC, 6}, {"MODE_IN_OUT", MODE_IN_OUT, 5},
      {"ORIGIN_USER_DEFINED", ORIGIN_USER_DEFINED, 2}, {"QUALIFIER_OUT", QUALIFIER_OUT, 2},
      {"COMPARISON_BINDING", COMPARISON_BINDING, 1},
  };
  // EXPECT_EQ does not stop the test, so one run reports every number that moved, each under its
  // printed name.
  for (const auto &t : tags) EXPECT_EQ(t.tag, t.expected) << t.name;
  // The widest tag fits its field.
  EXPECT_EQ(xB_PROCESS(xPROCESS(NAMED("P"), nullptr), xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(),
                       false, false, 0)
                ->TAG,
            TAG_B_PROCESS);
}

TEST(Enumeration, LargestValueFitsItsField) {
  // MODE_IN_OUT is 5, binary 101, and takes three bits. The other two fields are set to nonzero
  // values, so that a mode written too wide, or a field cleared by its neighbour, would show.
  VARIABLE_BINDING v = xVARIABLE_BINDING(MODE_IN_OUT, type_named("T"), true, 7);
  EXPECT_EQ(v->MODE, MODE_IN_OUT);
  EXPECT_EQ(v->CLOBBERED, 1);
  EXPECT_EQ(v->TRAP_DEPTH, 7u);
  v->MODE = MODE_VAR; // the front end overwrites the mode in place
  EXPECT_EQ(v->MODE, MODE_VAR);
  // Checked a second time because the assignment to MODE must leave the flag next to it as it was.
  EXPECT_EQ(v->CLOBBERED, 1);
}

// ------------------------------------------------------------ heap variants

// One node of each VALUE constructor, each at its own line of file 3.
struct ValueCase {
  const char *name;
  // The location is left to the caller, so that a test can give each node a different one and
  // recognise it afterwards.
  VALUE (*build)(SOURCE_LOCATION);
  // The expected tag, which is also the key looked up in the owners of a SelectorCase.
  VALUE_TAG tag;
};

// Like the other builders, this one starts with ANY_TYPE, so the later change to SOME_TYPES is
// visible as a change of tag.
VALUE constant_value(SOURCE_LOCATION l) {
  return xV_CONSTANT(K_NATURAL(NAMED("5")), ANY_TYPE(), l);
}
VALUE result_value(SOURCE_LOCATION l) { return xV_RESULT(ANY_TYPE(), l); }
// The QUALIFIER row of SELECTOR_CASES expects QUALIFIER_OUT, so the two have to be changed
// together.
VALUE variable_value(SOURCE_LOCATION l) {
  return xV_VARIABLE(variable_named("x"), QUALIFIER_OUT, ANY_TYPE(), l);
}
// The inner nodes are V_RESULT here and in the field, update and coercion builders; the VALUE row
// of SELECTOR_CASES recognises the selected operand by that tag.
VALUE array_value(SOURCE_LOCATION l) {
  return xV_ARRAY(result_value(0), result_value(0), ANY_TYPE(), l);
}
VALUE field_value(SOURCE_LOCATION l) {
  return xV_FIELD(result_value(0), ABSENT_EVENT(), variable_named("f"), ANY_TYPE(), l);
}
// The ellipsis flag has to be true: the ARGUMENT_ELLIPSIS row returns the flag itself as its
// verdict, for this node and for V_CALL.
VALUE update_value(SOURCE_LOCATION l) {
  return xV_UPDATE(result_value(0), ABSENT_EVENT(), xARGUMENT_LIST_NIL(), true, ANY_TYPE(), l);
}
VALUE coercion_value(SOURCE_LOCATION l) {
  return xV_COERCION(result_value(0), type_named("T"), ANY_TYPE(), l);
}
// Of the five flags only the fourth, ARGUMENT_ELLIPSIS, is true. The last, FROM_IDENTIFIER, has to
// stay false, since its selector row passes on the negated flag.
VALUE call_value(SOURCE_LOCATION l) {
  return xV_CALL(function_named("f"), xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(), false, false,
                 false, true, false, ANY_TYPE(), l);
}
// The last function is the one the NIL selector returns; its row only asks that it is not null.
VALUE list_value(SOURCE_LOCATION l) {
  return xV_LIST(xVALUE_LIST_NIL(), function_named("INSERT"), function_named("CONS"),
                 function_named("NIL"), ANY_TYPE(), l);
}

// Two tests walk this table, one for the common fields and one for the selectors. A new VALUE
// constructor needs a builder and a row here to be covered by them.
const ValueCase VALUE_CASES[] = {
    {"V_CONSTANT", constant_value, TAG_V_CONSTANT}, {"V_RESULT", result_value, TAG_V_RESULT},
    {"V_VARIABLE", variable_value, TAG_V_VARIABLE}, {"V_ARRAY", array_value, TAG_V_ARRAY},
    {"V_FIELD", field_value, TAG_V_FIELD},          {"V_UPDATE", update_value, TAG_V_UPDATE},
    {"V_COERCION", coercion_value, TAG_V_COERCION}, {"V_CALL", call_value, TAG_V_CALL},
    {"V_LIST", list_value, TAG_V_LIST},
};

TEST(HeapVariant, TypesAndLocationAnswerForEveryValueConstructor) {
  uint32_t line = 100;
  for (const ValueCase &c : VALUE_CASES) {
    SCOPED_TRACE(c.name);
    SOURCE_LOCATION l = MAKE_LOCATION(3, ++line);
    VALUE v = c.build(l);
    // The types are set before anything is read, so a setter that wrote over the tag or the
    // location would be caught by the checks that follow.
    SET_VALUE_TYPES(v, SOME_TYPES(xTYPE_LIST_NIL()));
    EXPECT_EQ(v->TAG, c.tag);
    EXPECT_EQ(GET_VALUE_LOCATION(v), l);
    // The event argument can be given or left out; both forms have to return the same location.
    EXPECT_EQ(GET_VALUE_LOCATION(v, MOLVEN_EVENT_UNEXPECTED_0), l);
    EXPECT_EQ(GET_VALUE_TYPES(v).TAG, TAG_SOME_TYPES);
  }
}

// Which constructors answer a selector: every other one raises.
struct SelectorCase {
  const char *selector;
  // The event is handed on to the selector, so that a raise is reported to the RAISES call that
  // supplied it. A wrong field gives false instead, which keeps the two kinds of failure apart.
  bool (*select)(VALUE v, MOLVEN_LIB_EVENT event); // false: the field was wrong
  // A constructor listed here has to answer, and one not listed has to raise, so a missing entry
  // fails the test just as a surplus one does.
  std::vector<VALUE_TAG> owners;
};

VALUE selected_node; // the node the current RAISES body selects from

const SelectorCase SELECTOR_CASES[] = {
    {"VARIABLE",
     [](VALUE v, MOLVEN_LIB_EVENT e) {
       // V_VARIABLE and V_FIELD each hold a VARIABLE in their own part of the node. The tag picks
       // the part to compare with, so an answer taken from the wrong part gives false.
       VARIABLE x = GET_VALUE_VARIABLE(v, e);
       return x == (v->TAG == TAG_V_VARIABLE ? v->V_VARIABLE.VARIABLE : v->V_FIELD.VARIABLE);
     },
     {TAG_V_VARIABLE, TAG_V_FIELD}},
    {"QUALIFIER", [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_QUALIFIER(v, e) == QUALIFIER_OUT; },
     {TAG_V_VARIABLE}},
    {"VALUE", [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_VALUE(v, e)->TAG == TAG_V_RESULT; },
     {TAG_V_ARRAY, TAG_V_FIELD, TAG_V_UPDATE, TAG_V_COERCION}},
    {"ARGUMENTS",
     [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_ARGUMENTS(v, e) == xARGUMENT_LIST_NIL(); },
     {TAG_V_UPDATE, TAG_V_CALL}},
    {"ARGUMENT_ELLIPSIS", [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_ARGUMENT_ELLIPSIS(v, e); },
     {TAG_V_UPDATE, TAG_V_CALL}},
    {"CONSTANT",
     [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_CONSTANT(v, e).TAG == TAG_K_NATURAL; },
     {TAG_V_CONSTANT}},
    {"TYPE", [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_TYPE(v, e) != nullptr; },
     {TAG_V_COERCION}},
    {"NIL", [](VALUE v, MOLVEN_LIB_EVENT e) { return GET_VALUE_NIL(v, e) != nullptr; }, {TAG_V_LIST}},
    {"FROM_IDENTIFIER", [](VALUE v, MOLVEN_LIB_EVENT e) { return !GET_VALUE_FROM_IDENTIFIER(v, e); },
     {TAG_V_CALL}},
};

// Set together with selected_node before each RAISES call: the lambda captures nothing and reaches
// both through these variables.
const SelectorCase *current_selector;

// Nine selectors are tried on nine constructors, 81 pairs. The owner lists have 15 entries in all,
// so 15 pairs have to answer and the other 66 have to raise.
TEST(HeapVariant, SelectorsAnswerForTheirConstructorsAndRaiseForOthers) {
  for (const SelectorCase &s : SELECTOR_CASES) {
    for (const ValueCase &c : VALUE_CASES) {
      SCOPED_TRACE(std::string(s.selector) + " of " + c.name);
      bool owns = std::find(s.owners.begin(), s.owners.end(), c.tag) != s.owners.end();
      selected_node = c.build(MAKE_LOCATION(3, 1));
      current_selector = &s;
      // Static, so that the lambda can write to it without a capture. It therefore keeps its value
      // from one pair to the next and has to be cleared before each run.
      static bool answered;
      answered = false;
      bool raised = RAISES([](MOLVEN_LIB_EVENT e) {
        answered = current_selector->select(selected_node, e);
      });
      // Tests both directions at once: an owner that raises fails, and so does another constructor
      // that answers.
      EXPECT_EQ(raised, !owns);
      // After a raise the assignment in the lambda has not happened, so the verdict means
      // something only for an owner.
      if (owns) {
        EXPECT_TRUE(answered);
      }
    }
  }
}

TEST(HeapVariant, NullNodeRaisesEvenForAFieldEveryConstructorHas) {
  // The types can be read from each constructor in VALUE_CASES, so no tag is wrong for this
  // selector; the raise has to come from the null node itself.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_VALUE_TYPES(nullptr, e); }));
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_INSTRUCTION_BODY(nullptr, e); }));
}

TEST(HeapVariant, LocationOfASequenceIsNoField) {
  INSTRUCTION sequence = xI_SEQUENCE(xINSTRUCTION_LIST_NIL());
  selected_node = nullptr;
  // Static for the same reason as the other variables shared with RAISES: the lambdas have no
  // captures and read the node when they run.
  static INSTRUCTION node;
  node = sequence;
  // xI_SEQUENCE takes a list and no location, so there is nothing to select. The I_RETURN node
  // that follows is the counterpart: the same selector answers once the constructor has the field.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_INSTRUCTION_LOCATION(node, e); }));
  node = xI_RETURN(MAKE_LOCATION(3, 8));
  EXPECT_FALSE(RAISES([](MOLVEN_LIB_EVENT e) { GET_INSTRUCTION_LOCATION(node, e); }));
}

// The flags of one constructor share a byte: each reads back alone, and a
// later in-place change of one leaves the others.
TEST(HeapVariant, CallFlagsReadBackExactly) {
  // The first and the last of the five flags are set and the three between them clear, so a shift
  // by one position would change what is read.
  VALUE v = xV_CALL(function_named("f"), xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(), true, false,
                    false, false, true, ANY_TYPE(), 0);
  EXPECT_TRUE(GET_VALUE_INFIX(v, MOLVEN_EVENT_UNEXPECTED_0));
  EXPECT_FALSE(GET_VALUE_PARENTHESISED(v, MOLVEN_EVENT_UNEXPECTED_0));
  EXPECT_FALSE(GET_VALUE_JUNCTION_ELLIPSIS(v, MOLVEN_EVENT_UNEXPECTED_0));
  EXPECT_FALSE(GET_VALUE_ARGUMENT_ELLIPSIS(v, MOLVEN_EVENT_UNEXPECTED_0));
  EXPECT_TRUE(GET_VALUE_FROM_IDENTIFIER(v, MOLVEN_EVENT_UNEXPECTED_0));
  // The setter changes the node in place. Before it the flags read true, false, false, false,
  // true; after it only the second differs: true, true, false, false, true.
  SET_V_CALL_PARENTHESISED(v);
  EXPECT_TRUE(v->V_CALL.INFIX);
  EXPECT_TRUE(v->V_CALL.PARENTHESISED);
  EXPECT_FALSE(v->V_CALL.JUNCTION_ELLIPSIS);
  EXPECT_FALSE(v->V_CALL.ARGUMENT_ELLIPSIS);
  EXPECT_TRUE(v->V_CALL.FROM_IDENTIFIER);

  // The two flags stand next to each other in the argument list and get opposite values, so
  // passing them in the wrong order would fail.
  INSTRUCTION call = xI_CALL(ABSENT_VARIABLE(), function_named("g"), xJUNCTION_LIST_NIL(),
                             xARGUMENT_LIST_NIL(), false, true, MAKE_LOCATION(3, 2));
  EXPECT_FALSE(call->I_CALL.JUNCTION_ELLIPSIS);
  EXPECT_TRUE(call->I_CALL.ARGUMENT_ELLIPSIS);
}

TEST(HeapVariant, BehaviourFieldsKeepTheirOrder) {
  EVENT g = event_named("G");
  // Two elements, first the empty list and then a list holding G. The test compares the address of
  // the outer list and does not walk it.
  EVENT_LIST_LIST synchronisations =
      xEVENT_LIST_LIST_CONS(xEVENT_LIST_NIL(),
                            xEVENT_LIST_LIST_CONS(xEVENT_LIST_CONS(g, xEVENT_LIST_NIL()),
                                                  xEVENT_LIST_LIST_NIL()));
  BEHAVIOUR_LIST branches = xBEHAVIOUR_LIST_CONS(
      xB_STOP(0), xBEHAVIOUR_LIST_CONS(xB_NULL(0), xBEHAVIOUR_LIST_NIL()));
  BEHAVIOUR par = xB_PAR(xEVENT_LIST_NIL(), synchronisations, branches, MAKE_LOCATION(3, 5));
  // Comparing with a second call of xEVENT_LIST_NIL works because the empty list of a type is one
  // shared cell, as the list tests further down check for VARIABLE_LIST.
  EXPECT_EQ(GET_BEHAVIOUR_GATES(par, MOLVEN_EVENT_UNEXPECTED_0), xEVENT_LIST_NIL());
  EXPECT_EQ(GET_BEHAVIOUR_SYNCHRONISATIONS(par, MOLVEN_EVENT_UNEXPECTED_0), synchronisations);
  EXPECT_EQ(GET_BEHAVIOUR_BRANCHES(par, MOLVEN_EVENT_UNEXPECTED_0), branches);

  BEHAVIOUR only = xB_IF(true, xVALUE_LIST_NIL(), xBEHAVIOUR_LIST_NIL(), MAKE_LOCATION(3, 6));
  EXPECT_TRUE(GET_BEHAVIOUR_ONLY(only, MOLVEN_EVENT_UNEXPECTED_0));
  EXPECT_EQ(GET_BEHAVIOUR_LOCATION(only, MOLVEN_EVENT_UNEXPECTED_0), MAKE_LOCATION(3, 6));

  // The guard is a PRESENT option, so WHERE is checked by its tag; the gate is the same node G and
  // is checked by its address.
  BEHAVIOUR action = xB_ACTION(g, xARGUMENT_LIST_NIL(), true, PRESENT_VALUE(result_value(0)),
                               MAKE_LOCATION(3, 7));
  EXPECT_TRUE(GET_BEHAVIOUR_ARGUMENT_ELLIPSIS(action, MOLVEN_EVENT_UNEXPECTED_0));
  EXPECT_EQ(GET_BEHAVIOUR_WHERE(action, MOLVEN_EVENT_UNEXPECTED_0).TAG, TAG_PRESENT);
  EXPECT_EQ(GET_BEHAVIOUR_GATE(action, MOLVEN_EVENT_UNEXPECTED_0), g);

  INSTRUCTION case_ = xI_CASE(xVALUE_LIST_NIL(), xVARIABLE_LIST_NIL(),
                              xPATTERN_LIST_LIST_LIST_NIL(), xINSTRUCTION_LIST_NIL(), false,
                              MAKE_LOCATION(3, 8));
  EXPECT_FALSE(case_->I_CASE.EXHAUSTIVE);
}

// ------------------------------------------------ value records and variants

TEST(ValueRecord, UpdaterReturnsACopyAndLeavesTheRecord) {
  LOTOS_NAME_STATUS status(xFUNCTION_LIST_NIL(), ABSENT_PROCESS(), ABSENT_TYPE());
  PROCESS p = xPROCESS(NAMED("P"), nullptr);
  // The updater takes the new field value first and the record second. Its result has to be kept,
  // because the record passed in stays as it was.
  LOTOS_NAME_STATUS updated = SET_LOTOS_NAME_STATUS_PROCESS(PRESENT_PROCESS(p), status);
  EXPECT_EQ(status.PROCESS.TAG, TAG_ABSENT);
  EXPECT_EQ(updated.PROCESS.TAG, TAG_PRESENT);
  EXPECT_EQ(GET_PROCESS_OPTION_PROCESS(updated.PROCESS, MOLVEN_EVENT_UNEXPECTED_0), p);
  // The fields not named by the updater have to come over from the old record unchanged.
  EXPECT_EQ(updated.FUNCTIONS, status.FUNCTIONS);
  EXPECT_EQ(updated.TYPE.TAG, TAG_ABSENT);
}

TEST(ValueVariant, PragmaConstructorsStoreTagAndFields) {
  // The two languages and the two names differ, so a constructor that mixed up the first pair (C,
  // "first") with the next pair (unknown "ADA", "next") would fail.
  PRAGMA iterated = PRAGMA_ITERATEDBY(LANGUAGE_C(), "first", LANGUAGE_UNKNOWN("ADA"), "next", 77);
  EXPECT_EQ(iterated.TAG, TAG_PRAGMA_ITERATEDBY);
  EXPECT_EQ(iterated.PRAGMA_ITERATEDBY.LANGUAGE.TAG, TAG_LANGUAGE_C);
  EXPECT_STREQ(iterated.PRAGMA_ITERATEDBY.NAME, "first");
  EXPECT_EQ(iterated.PRAGMA_ITERATEDBY.NEXT_LANGUAGE.TAG, TAG_LANGUAGE_UNKNOWN);
  EXPECT_STREQ(iterated.PRAGMA_ITERATEDBY.NEXT_LANGUAGE.LANGUAGE_UNKNOWN.NAME, "ADA");
  EXPECT_STREQ(iterated.PRAGMA_ITERATEDBY.NEXT_NAME, "next");
  EXPECT_EQ(GET_PRAGMA_LOCATION(iterated), 77u);
  // "!nat_inf" and "!nat_sup" keep an unsigned bound, the others a signed number.
  EXPECT_EQ(PRAGMA_NAT_SUP(4294967295u, 0).PRAGMA_NAT_SUP.BOUND, 4294967295u);
  // A negative number shows that the sign is kept.
  EXPECT_EQ(PRAGMA_INT_INF(-5, 0).PRAGMA_INT_INF.NUMBER, -5);
  EXPECT_EQ(PRAGMA_LIST_PRAGMA(9).TAG, TAG_PRAGMA_LIST);
  EXPECT_EQ(PRAGMA_VERSION("1.0", 0).TAG, 22);
  EXPECT_EQ(REPRESENTATION_HASHED_BITS(8).REPRESENTATION_HASHED_BITS.COUNT, 8u);
  SCHEME array = SCHEME_ARRAY(K_NATURAL(NAMED("0")), K_NATURAL(NAMED("9")), type_named("T"));
  // TEXT is a number standing for the text. NAMED called twice with "9" gives the same number, so
  // it can be compared with a fresh one, and the lower bound "0" would not match.
  EXPECT_EQ(array.SCHEME_ARRAY.UPPER.K_NATURAL.DIGITS.TEXT, NAMED("9").TEXT);
}

TEST(ValueVariant, TypeSetSelectorRaisesUnlessSomeTypes) {
  // Both constructors without a list have to raise. The selector goes by the tag, not by whether a
  // list could be read.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_TYPE_SET_TYPES(VOID_TYPE(), e); }));
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_TYPE_SET_TYPES(ANY_TYPE(), e); }));
  // SOME_TYPES of no type is a valid set, distinct from VOID_TYPE.
  static TYPE_LIST got;
  EXPECT_FALSE(RAISES([](MOLVEN_LIB_EVENT e) {
    got = GET_TYPE_SET_TYPES(SOME_TYPES(xTYPE_LIST_NIL()), e);
  }));
  EXPECT_EQ(got, xTYPE_LIST_NIL());
  EXPECT_NE(SOME_TYPES(xTYPE_LIST_NIL()).TAG, VOID_TYPE().TAG);
  // A type set is one word, its tag read from it: each constructor reads
  // back as itself, and the list of ANY_TYPE reads as empty, as an unset
  // list does.
  EXPECT_EQ(VOID_TYPE().TAG, TAG_VOID_TYPE);
  EXPECT_EQ(ANY_TYPE().TAG, TAG_ANY_TYPE);
  EXPECT_EQ(SOME_TYPES(xTYPE_LIST_NIL()).TAG, TAG_SOME_TYPES);
  // Reading the field directly checks no tag, so here ANY_TYPE yields an empty list, where
  // GET_TYPE_SET_TYPES above raises.
  EXPECT_EQ(ANY_TYPE().SOME_TYPES.TYPES->TAG, TAG_NIL);
  EXPECT_EQ(TYPE_LIST_LENGTH(ANY_TYPE().SOME_TYPES.TYPES), 0u);
}

TEST(ValueVariant, ConstantFieldsInDeclaredOrder) {
  SPELLING minus = NAMED("-"), digits = NAMED("5");
  // Sign and digits have the same type, so the compiler would accept them in either order; the
  // different texts reveal a swap.
  CONSTANT k = K_INTEGER(minus, digits);
  EXPECT_EQ(k.K_INTEGER.SIGN.TEXT, minus.TEXT);
  EXPECT_EQ(k.K_INTEGER.DIGITS.TEXT, digits.TEXT);
  // K_REAL takes its sign as an option, unlike K_INTEGER, which takes a plain spelling. An
  // unsigned number is thus ABSENT and not an empty text.
  CONSTANT unsigned_real = K_REAL(ABSENT_SPELLING(), NAMED("1E5"));
  CONSTANT signed_real = K_REAL(PRESENT_SPELLING(minus), NAMED("1E5"));
  EXPECT_EQ(unsigned_real.K_REAL.SIGN.TAG, TAG_ABSENT);
  EXPECT_EQ(signed_real.K_REAL.SIGN.TAG, TAG_PRESENT);
  EXPECT_EQ(signed_real.K_REAL.DIGITS.TEXT, unsigned_real.K_REAL.DIGITS.TEXT);
  ARGUMENT result = A_RESULT(ABSENT_VARIABLE(), variable_named("y"));
  // Built from the same kinds of fields as A_RESULT, so only the tag tells the two arguments
  // apart.
  ARGUMENT value_result = A_VALUE_RESULT(ABSENT_VARIABLE(), result.A_RESULT.VARIABLE);
  EXPECT_EQ(result.TAG, TAG_A_RESULT);
  EXPECT_EQ(value_result.TAG, TAG_A_VALUE_RESULT);
  EXPECT_EQ(value_result.A_VALUE_RESULT.VARIABLE, result.A_RESULT.VARIABLE);
}

// ------------------------------------------------------------------ options

TEST(Option, AbsentIsAllZeroAndItsPayloadRaises) {
  // Field by field: tag 0, payload 0 (padding is not copied with a value).
  const TYPE_OPTION absent = ABSENT_TYPE();
  EXPECT_EQ(absent.TAG, TAG_ABSENT);
  EXPECT_EQ(absent.TYPE, nullptr);
  // The payload of this option is a whole spelling held by value, so each of its three fields has
  // to be zero, not just one pointer.
  const SPELLING_OPTION no_sign = ABSENT_SPELLING();
  EXPECT_EQ(no_sign.TAG, TAG_ABSENT);
  EXPECT_EQ(no_sign.SPELLING.TEXT, 0u);
  EXPECT_EQ(no_sign.SPELLING.UPPER, 0u);
  EXPECT_EQ(no_sign.SPELLING.LOCATION, 0u);
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_TYPE_OPTION_TYPE(ABSENT_TYPE(), e); }));
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_FUNCTION_OPTION_FUNCTION(ABSENT_FUNCTION(), e); }));
  static FUNCTION f;
  f = function_named("f");
  static FUNCTION got;
  // The counterpart to the raises above: a PRESENT option hands back the very node put into it.
  EXPECT_FALSE(RAISES([](MOLVEN_LIB_EVENT e) {
    got = GET_FUNCTION_OPTION_FUNCTION(PRESENT_FUNCTION(f), e);
  }));
  EXPECT_EQ(got, f);
}

// -------------------------------------------------------------------- lists

TEST(List, NilIsOneCellThatConsLeavesEmpty) {
  VARIABLE_LIST nil = xVARIABLE_LIST_NIL();
  EXPECT_EQ(xVARIABLE_LIST_NIL(), nil);
  EXPECT_EQ(nil->TAG, TAG_NIL);
  VARIABLE_LIST one = xVARIABLE_LIST_CONS(variable_named("x"), nil);
  EXPECT_NE(one, nil);
  EXPECT_EQ(one->TAG, TAG_CONS);
  EXPECT_EQ(one->TAIL, nil);
  // Read again after the cons: the empty cell is shared by every list of this type that ends in
  // it, so a cons that wrote to it would damage them all.
  EXPECT_EQ(nil->TAG, TAG_NIL);
  EXPECT_EQ(xVARIABLE_LIST_NIL(), nil);
  // Every list type's empty list lies in the arena's zero block, read only:
  // its head and tail read as null.
  EXPECT_EQ(nil->HEAD, nullptr);
  EXPECT_EQ(nil->TAIL, nullptr);
  EXPECT_EQ(xTYPE_LIST_NIL()->TAIL, nullptr);
  // The tag takes no room: a cell of a list of nodes is its head and tail.
  EXPECT_EQ(sizeof(VARIABLE_LIST_CELL), 2 * sizeof(VARIABLE));
}

TEST(List, HeadAndTailRaiseOnEmptyAndNullLists) {
  // The fields of the empty cell can be read directly and give null, but the selectors must not
  // pass that null on as an element or a tail; they raise.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_VARIABLE_LIST_HEAD(xVARIABLE_LIST_NIL(), e); }));
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_VARIABLE_LIST_TAIL(xVARIABLE_LIST_NIL(), e); }));
  // A null list is a different case from the empty one: there is no cell at all to read a tag
  // from.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_PROCESS_LIST_HEAD(nullptr, e); }));
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { GET_ARGUMENT_LIST_TAIL(nullptr, e); }));
  static VARIABLE x;
  x = variable_named("x");
  static VARIABLE head;
  static VARIABLE_LIST tail;
  EXPECT_FALSE(RAISES([](MOLVEN_LIB_EVENT e) {
    VARIABLE_LIST l = xVARIABLE_LIST_CONS(x, xVARIABLE_LIST_NIL());
    head = GET_VARIABLE_LIST_HEAD(l, e);
    tail = GET_VARIABLE_LIST_TAIL(l, e);
  }));
  EXPECT_EQ(head, x);
  EXPECT_EQ(tail, xVARIABLE_LIST_NIL());
}

TEST(List, ValueElementsAreCopiedIntoTheCell) {
  ARGUMENT argument = A_VALUE(ABSENT_VARIABLE(), result_value(0));
  ARGUMENT_LIST arguments = xARGUMENT_LIST_CONS(argument, xARGUMENT_LIST_NIL());
  // Changes the local argument after the cons. The cell must still show ABSENT, which it would not
  // if it referred to the variable.
  argument.A_VALUE.FORMAL = PRESENT_VARIABLE(variable_named("x"));
  EXPECT_EQ(arguments->HEAD.A_VALUE.FORMAL.TAG, TAG_ABSENT);
  // The selector returns a copy too.
  ARGUMENT head = GET_ARGUMENT_LIST_HEAD(arguments, MOLVEN_EVENT_UNEXPECTED_0);
  // Only the tag of the copy changes, its payload stays, so the value can still be compared with
  // the one in the cell two lines on.
  head.TAG = TAG_A_PATTERN;
  EXPECT_EQ(arguments->HEAD.TAG, TAG_A_VALUE);
  EXPECT_EQ(head.A_VALUE.VALUE, arguments->HEAD.A_VALUE.VALUE);

  JUNCTION junction(ABSENT_EVENT(), event_named("E"));
  JUNCTION_LIST junctions = xJUNCTION_LIST_CONS(junction, xJUNCTION_LIST_NIL());
  junction.ACTUAL = nullptr;
  EXPECT_NE(junctions->HEAD.ACTUAL, nullptr);

  PRAGMA pragma = PRAGMA_VERSION("1", 0);
  PRAGMA_LIST pragmas = xPRAGMA_LIST_CONS(pragma, xPRAGMA_LIST_NIL());
  pragma.PRAGMA_VERSION.TEXT = "2";
  EXPECT_STREQ(pragmas->HEAD.PRAGMA_VERSION.TEXT, "1");

  GUARANTEE guarantee(nullptr, ABSENT_EVENT(), 5);
  GUARANTEE_LIST guarantees = xGUARANTEE_LIST_CONS(guarantee, xGUARANTEE_LIST_NIL());
  guarantee.LOCATION = 6;
  EXPECT_EQ(guarantees->HEAD.LOCATION, 5u);
}

// -------------------------------------------- the end of a run on a failure

struct FailedSelection {
  const char *what;
  void (*select)();
};

// The first row leaves the event out and the other three pass MOLVEN_EVENT_UNEXPECTED_0. All four
// have to end the run in the same way.
const FailedSelection FAILED_SELECTIONS[] = {
    {"head of the empty list", [] { GET_PROCESS_LIST_HEAD(xPROCESS_LIST_NIL()); }},
    {"tail of a null list", [] { GET_VALUE_LIST_TAIL(nullptr, MOLVEN_EVENT_UNEXPECTED_0); }},
    {"payload of an absent option",
     [] { GET_VALUE_OPTION_VALUE(ABSENT_VALUE(), MOLVEN_EVENT_UNEXPECTED_0); }},
    {"field of another constructor",
     [] { GET_PATTERN_FUNCTION(xD_ANY(ABSENT_TYPE(), ANY_TYPE(), 0), MOLVEN_EVENT_UNEXPECTED_0); }},
};

TEST(FailedSelectionDeathTest, EndsTheRunWithTheUnexpectedDumpAndSigterm) {
  for (const FailedSelection &f : FAILED_SELECTIONS) {
    SCOPED_TRACE(f.what);
    // EXPECT_EXIT runs the selection in a child process, so the signal ends only the child and the
    // loop goes on with the next row. An ordinary exit, whatever its status, does not satisfy
    // KilledBySignal.
    EXPECT_EXIT(UNDER_OUTERMOST_TRAP(f.select), ::testing::KilledBySignal(SIGTERM),
                UNEXPECTED_DUMP);
  }
}

// A phase may hold standard containers across any call: a failed selection
// ends the run right at the raise, with the dump and SIGTERM, and no jump
// leaves the frames that own them.
void phase_holding_containers() {
  std::vector<std::string> names = {"X", "Y"};
  std::unordered_map<std::string, size_t> positions;
  for (size_t i = 0; i < names.size(); ++i) positions[names[i]] = i;
  // Both names are in the map by now, so the line reads "2 names" and shows in the output that the
  // containers were alive before the failure.
  printf("%zu names\n", positions.size());
  GET_VALUE_LIST_HEAD(xVALUE_LIST_NIL());
  printf("not reached\n");
}

TEST(FailedSelectionDeathTest, PhaseHoldingContainersEndsAtTheRaise) {
  // The pattern is anchored at both ends: the line with the count, then the dump, then nothing.
  // Were the phase to run on after the raise, its "not reached" line would break the match.
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP(phase_holding_containers), ::testing::KilledBySignal(SIGTERM),
              std::string("^2 names\n") + UNEXPECTED_DUMP + "\n$");
}

// Calls ALLOCATE until memory runs out, with the address space limited to a
// little more than is in use.
[[noreturn]] void exhaust_memory(void (*allocate)()) {
  // The death test matches what the child writes to stderr, so stdout is sent there too. Without a
  // buffer, text appears at once and is not lost if the process ends without flushing.
  dup2(2, 1);
  setvbuf(stdout, nullptr, _IONBF, 0);
  rlimit limit{};
  // The current limits are read first so that the hard limit goes back unchanged; only the soft
  // one is lowered.
  getrlimit(RLIMIT_AS, &limit);
  long pages = 0;
  FILE *statm = fopen("/proc/self/statm", "r");
  // The first number in statm is the total size of the process in pages. Status 2 differs from the
  // expected 1, so a failed setup is not taken for the shortage under test.
  if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) _exit(2);
  fclose(statm);
  // Pages in use times the page size, plus 64 MiB. For example, 5000 pages of 4096 bytes give
  // 20480000 + 67108864 = 87588864 bytes. The margin lets allocation start normally and still run
  // out soon.
  limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64 << 20);
  setrlimit(RLIMIT_AS, &limit);
  // Left only when the allocation ends the process, which is what [[noreturn]] promises. The
  // results are dropped without being released, so the use of memory keeps growing.
  for (;;) allocate();
}

// A shortage in any constructor, a node's or a list cell's, is message 190,
// the end of the run with status 1.
TEST(MemoryShortageDeathTest, ConstructorEndsTheRunWithMessage190) {
  // The lists passed in are the shared empty cells, so what uses up the memory is the B_IF node.
  // The anchored pattern asks for the message alone, with no dump before or after it.
  EXPECT_EXIT(exhaust_memory([] { xB_IF(false, xVALUE_LIST_NIL(), xBEHAVIOUR_LIST_NIL(), 0); }),
              ::testing::ExitedWithCode(1), "^molven: error: shortage of allocated memory\n$");
  // The same shortage, reached this time through the constructor of a list cell.
  EXPECT_EXIT(exhaust_memory([] {
                MOLVEN_FUNCTION_CONS_561(SUB_DOMAIN_ANY(nullptr), MOLVEN_FUNCTION_NIL_560());
              }),
              ::testing::ExitedWithCode(1), "^molven: error: shortage of allocated memory\n$");
}

} // namespace
