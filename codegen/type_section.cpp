// The type section and the emitters the kind writers share (see
// type_section.h).
#include "codegen/type_section.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/messages.h"
#include "checks/function_lookup.h"
#include "codegen/boxing.h"
#include "codegen/declarations.h"
#include "codegen/external.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"
#include "types/kinds.h"

namespace {

bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }

// Step 3 of GENERATE_TYPE: an unboxed ordinary type with one constructor
// is its base type in C, unless that base type is a boxed type that holds
// its values through a pointer of its own choice (!pointer, !bits, !card).
void promote_to_isomorphic(TYPE t) {
  // Reads BOXED, so COMPUTE_BOXED_TYPES must have run. Calling it again on a promoted type does
  // nothing, because its kind is no longer KIND_ORDINARY.
  TYPE_BINDING b = t->BINDING;
  if (b->KIND != KIND_ORDINARY || b->BOXED || b->CONSTRUCTORS->TAG != TAG_CONS ||
      b->CONSTRUCTORS->TAIL->TAG == TAG_CONS) {
    return;
  }
  TYPE_BINDING base = GET_ISOMORPHIC_BASE_TYPE(t)->BINDING;
  const auto representation = base->REPRESENTATION.TAG;
  if (!base->BOXED || representation == TAG_REPRESENTATION_DEFAULT || representation == TAG_REPRESENTATION_NOPOINTER) {
    b->KIND = KIND_ISOMORPHIC;
  }
}

bool is_array_range_or_predicate(TYPE t) {
  const auto scheme = t->BINDING->SCHEME.TAG;
  return scheme == TAG_SCHEME_ARRAY || scheme == TAG_SCHEME_RANGE || scheme == TAG_SCHEME_PREDICATE;
}

void write_kind(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  switch (t->BINDING->KIND) {
  case KIND_ORDINARY: GENERATE_ORDINARY_TYPE(g, t, pass); return;
  case KIND_SINGLETON: GENERATE_SINGLETON_TYPE(g, t, pass); return;
  case KIND_ENUMERATION: GENERATE_ENUMERATION_TYPE(g, t, pass); return;
  case KIND_CASCADE: GENERATE_CASCADE_TYPE(g, t, pass); return;
  case KIND_NUMERAL: GENERATE_NUMERAL_TYPE(g, t, pass); return;
  case KIND_TUPLE: GENERATE_TUPLE_TYPE(g, t, pass); return;
  case KIND_ISOMORPHIC: GENERATE_ISOMORPHIC_TYPE(g, t, GET_ISOMORPHIC_BASE_TYPE(t), pass); return;
  }
  GENERATOR_IMPOSSIBLE();
}

// How a field's value is hashed (WRITE_HASH_FUNCTION).
enum class FIELD_HASH { NONE, UNSIGNED, BOOLEAN, REAL, STRING, POINTER };

// The rule is that values equal under the type's comparison must hash alike; where that is not
// assured the answer is NONE and the field is left out of the hash. That costs collisions, never a
// missed match, because LOOKUP still compares every field.
FIELD_HASH field_hash(TYPE type) {
  TYPE_BINDING b = type->BINDING;
  if (b->ORIGIN == ORIGIN_PREDEFINED) {
    const char *name = SPELLING_UPPER(type->NAME);
    if (strcmp(name, "BOOL") == 0) return FIELD_HASH::BOOLEAN;
    if (strcmp(name, "NAT") == 0 || strcmp(name, "INT") == 0 || strcmp(name, "CHAR") == 0) return FIELD_HASH::UNSIGNED;
    if (strcmp(name, "REAL") == 0) return FIELD_HASH::REAL;
    if (strcmp(name, "STRING") == 0) return FIELD_HASH::STRING;
    return FIELD_HASH::NONE;
  }
  // A comparison of the user's, or a representation of the user's, may
  // call equal values that differ in any byte.
  if (b->ORIGIN != ORIGIN_USER_DEFINED || b->EXTERNAL || !is_empty(b->COMPARED_BY) || !is_empty(b->IMPLEMENTED_BY)) {
    return FIELD_HASH::NONE;
  }
  switch (b->KIND) {
  case KIND_SINGLETON: return FIELD_HASH::NONE; // one value
  case KIND_ENUMERATION:
  case KIND_CASCADE:
  case KIND_NUMERAL: return FIELD_HASH::UNSIGNED;
  // An isomorphic type is its base type in C, so its values are hashed as the base's are.
  case KIND_ISOMORPHIC: return field_hash(GET_ISOMORPHIC_BASE_TYPE(type));
  case KIND_ORDINARY:
  // A hashed type keeps one stored copy per value, so its address identifies the value. Other
  // structs can be equal at different addresses or are no pointers at all, so they give NONE.
  case KIND_TUPLE: return IS_HASHED_TYPE(type) ? FIELD_HASH::POINTER : FIELD_HASH::NONE;
  }
  GENERATOR_IMPOSSIBLE();
}

const char *field_hash_macro(FIELD_HASH how) {
  switch (how) {
  // Callers must test for nullptr, which means that the field adds nothing to the hash.
  case FIELD_HASH::NONE: return nullptr;
  case FIELD_HASH::UNSIGNED: return "MOLVEN_PJW_UNSIGNED";
  case FIELD_HASH::BOOLEAN: return "MOLVEN_PJW_BOOLEAN";
  case FIELD_HASH::REAL: return "MOLVEN_PJW_REAL";
  case FIELD_HASH::STRING: return "MOLVEN_PJW_STRING";
  case FIELD_HASH::POINTER: return "MOLVEN_PJW_POINTER";
  }
  GENERATOR_IMPOSSIBLE();
}

// Leaves the parameter list open after the type: the forward declaration closes it at once, while
// the definition first adds the name MOLVEN_0.
void write_hash_function_head(GENERATOR &g, TYPE t) {
  WRITE(g, "static unsigned int MOLVEN_HASHVAL_", C_NAME(t), " (", C_NAME(t));
}

} // namespace

namespace {

bool is_written(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  return b->ORIGIN == ORIGIN_USER_DEFINED && !b->EXTERNAL && !is_array_range_or_predicate(t);
}

// The types whose C text must stand before T's in every pass: the base of
// an isomorphic type (whose marks it takes over), and the unboxed structs
// that a struct embeds, directly or through isomorphic types.
std::vector<TYPE> types_needed_first(TYPE t) {
  // A type that is not written itself needs nothing first, and the empty list makes it a leaf of
  // the walk in pass_order.
  std::vector<TYPE> needed;
  if (!is_written(t)) return needed;
  switch (t->BINDING->KIND) {
  case KIND_ISOMORPHIC: needed.push_back(GET_ISOMORPHIC_BASE_TYPE(t)); break;
  case KIND_ORDINARY:
  case KIND_TUPLE:
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      for (VARIABLE x : k->BINDING->PARAMETERS) {
        TYPE u = x->BINDING->TYPE;
        const KIND kind = u->BINDING->KIND;
        // A boxed struct is only a pointer inside another struct, and its typedef from PHASE_T0 is
        // enough for that. An unboxed one is embedded whole, and C wants its complete body
        // earlier. An isomorphic type counts in either case, because its own needs lead on to its
        // base type.
        const bool embedded = kind == KIND_ISOMORPHIC || ((kind == KIND_ORDINARY || kind == KIND_TUPLE) && !u->BINDING->BOXED);
        if (is_written(u) && embedded) needed.push_back(u);
      }
    }
    break;
  case KIND_SINGLETON:
  case KIND_ENUMERATION:
  case KIND_CASCADE:
  case KIND_NUMERAL: break;
  }
  return needed;
}

// The order in which the passes write the types: the modules' type lists
// one after the other, each type moved after the types it needs first.
// Each module's list is in embedding order (boxing.h), and a type mostly
// uses types of its own and earlier modules, so the order is mostly the
// lists as they are; but a type may embed one of a later module.  The
// promotion to isomorphic comes first, since it changes what is embedded.
std::vector<TYPE> pass_order() {
  std::vector<TYPE> lists;
  for (MODULE module : PROGRAM_MODULE_LIST) {
    for (TYPE t : module->BINDING->TYPES) lists.push_back(t);
  }
  // All promotions are done before the first call of types_needed_first, which reads KIND;
  // promoting during the walk would let the order depend on which types had been visited.
  for (TYPE t : lists) {
    if (is_written(t)) promote_to_isomorphic(t);
  }
  enum class STATE { NEW, OPEN, DONE };
  // Looking up a type for the first time creates its entry with the value zero, which is
  // STATE::NEW, so NEW must remain the first enumerator.
  std::unordered_map<TYPE_BINDING, STATE> state;
  std::vector<TYPE> order;
  struct FRAME {
    TYPE type;
    std::vector<TYPE> needed;
    size_t next;
  };
  for (TYPE root : lists) {
    if (state[root->BINDING] != STATE::NEW) continue;
    // A depth-first walk with its own stack, so that a long chain of embedded types does not
    // deepen the C++ call stack. A type enters ORDER when all it needs has been handled: if the
    // lists give A, B and A embeds B, A is opened, B is pushed and finished, and the order becomes
    // B, A. When the loop reaches B as a root it is skipped.
    std::vector<FRAME> stack{{root, types_needed_first(root), 0}};
    state[root->BINDING] = STATE::OPEN;
    while (!stack.empty()) {
      FRAME &top = stack.back();
      if (top.next < top.needed.size()) {
        // NEXT is advanced before the push below, so the frame resumes at its following need. TOP
        // must not be used after that push_back, which may move the frames; the continue fetches
        // it anew.
        TYPE u = top.needed[top.next++];
        if (state[u->BINDING] != STATE::NEW) continue; // written, or on a cycle left after message 184
        state[u->BINDING] = STATE::OPEN;
        stack.push_back({u, types_needed_first(u), 0});
        continue;
      }
      state[top.type->BINDING] = STATE::DONE;
      order.push_back(top.type);
      stack.pop_back();
    }
  }
  return order;
}

} // namespace

// ------------------------------------------------------------ the section

void GENERATE_TYPES(GENERATOR &g) {
  // Boxing comes first because both the promotion and the embedding order read BOXED. Each pass
  // then runs over all types before the next begins, so a struct body in PHASE_T1 can name any
  // type's typedef, and a function in PHASE_T3 can call what PHASE_T2 declared for any type.
  COMPUTE_BOXED_TYPES();
  const std::vector<TYPE> order = pass_order();
  for (TYPE t : order) GENERATE_TYPE(g, t, PHASE_T0);
  GENERATE_EXTERNAL_TYPES_BLOCK(g);
  for (PHASE_TYPE pass : {PHASE_T1, PHASE_T2, PHASE_T3}) {
    for (TYPE t : order) GENERATE_TYPE(g, t, pass);
  }
}

void GENERATE_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  // This test stands before the one on origin, so an external type of these schemes is reported as
  // well.
  if (is_array_range_or_predicate(t)) REPORT(MSG_TYPES_NOT_IMPLEMENTED, t->NAME.LOCATION);
  TYPE_BINDING b = t->BINDING;
  if (b->ORIGIN != ORIGIN_USER_DEFINED || b->EXTERNAL) return;
  if (pass == PHASE_T0) promote_to_isomorphic(t);
  write_kind(g, t, pass);
}

// A null writer is allowed and means that the kind has no text in that pass.
void WRITE_PASS(GENERATOR &g, PHASE_TYPE pass, TYPE t, void (*t0)(GENERATOR &, TYPE), void (*t1)(GENERATOR &, TYPE),
                void (*t2)(GENERATOR &, TYPE), void (*t3)(GENERATOR &, TYPE)) {
  void (*writer)(GENERATOR &, TYPE) = nullptr;
  switch (pass) {
  case PHASE_T0: writer = t0; break;
  case PHASE_T1: writer = t1; break;
  case PHASE_T2: writer = t2; break;
  case PHASE_T3: writer = t3; break;
  }
  if (writer != nullptr) writer(g, t);
}

// ------------------------------------------------------------ counts

void WRITE_UNSIGNED_TYPE_FOR_COUNT(GENERATOR &g, uint64_t n) {
  // N is a number of codes, not the largest code: 256 codes run from 0 to 255 and still fit an
  // unsigned char, while 257 need an unsigned short. In the same way 65536 codes end at 65535.
  WRITE_STRING(g, n <= 256 ? "unsigned char" : n <= 65536 ? "unsigned short" : "unsigned int");
}

// Gives 0 for an empty list as well as for constructors without parameters, so
// HAS_CONSTRUCTOR_WITH_PARAMETERS is false for both.
uint32_t MAX_CONSTRUCTOR_ARITY(FUNCTION_LIST constructors) {
  uint32_t most = 0;
  for (FUNCTION k : constructors) most = std::max(most, VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS));
  return most;
}

bool IS_SINGLETON_TYPED(VARIABLE x) { return x->BINDING->TYPE->BINDING->KIND == KIND_SINGLETON; }

// Counts only the unbroken run at the front: for singleton, singleton, other, singleton the result
// is 2.
uint32_t COUNT_LEADING_SINGLETON_PARAMETERS(VARIABLE_LIST parameters) {
  uint32_t n = 0;
  for (VARIABLE x : parameters) {
    if (!IS_SINGLETON_TYPED(x)) break;
    ++n;
  }
  return n;
}

bool HAS_CONSTRUCTOR_WITH_PARAMETERS(TYPE t) { return MAX_CONSTRUCTOR_ARITY(t->BINDING->CONSTRUCTORS) > 0; }

bool IS_HASHED_TYPE(TYPE t) {
  const auto tag = t->BINDING->REPRESENTATION.TAG;
  return tag == TAG_REPRESENTATION_HASHED_BITS || tag == TAG_REPRESENTATION_HASHED_CARD;
}

uint32_t HASH_TABLE_SIZE(TYPE t) {
  const REPRESENTATION r = t->BINDING->REPRESENTATION;
  // The size is computed as a double so that a large number of bits cannot overflow before the
  // limit is applied. Three bits give 8 buckets, zero bits give 1, and a card of 0 is raised to 1,
  // because the size is used as a modulus.
  double size = 0;
  if (r.TAG == TAG_REPRESENTATION_HASHED_BITS) {
    size = std::pow(2.0, r.REPRESENTATION_HASHED_BITS.COUNT);
  } else if (r.TAG == TAG_REPRESENTATION_HASHED_CARD) {
    size = r.REPRESENTATION_HASHED_CARD.COUNT;
  } else {
    GENERATOR_IMPOSSIBLE();
  }
  return size < 1 ? 1 : size > HASH_TABLE_SIZE_MAX ? HASH_TABLE_SIZE_MAX : static_cast<uint32_t>(size);
}

// ------------------------------------------------------------ prototypes

void WRITE_FUNCTION_PROTOTYPE(GENERATOR &g, FUNCTION f, bool definition) {
  FUNCTION_BINDING b = f->BINDING;
  if (IS_STATIC_ROUTINE(f)) WRITE_STRING(g, "static ");
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) {
    WRITE_TYPE_C_NAME(g, b->RESULT_TYPE.TYPE);
  } else {
    WRITE_STRING(g, "void");
  }
  WRITE(g, " ", FUNCTION_C_NAME(f), " (");
  WRITE_PARAMETER_DECLARATIONS(g, b->PARAMETERS, ", ");
  // Parameters and events share one C parameter list. The comma between the groups is written only
  // if both are present, and "void" only if both are empty, since empty parentheses would declare
  // no prototype in older C.
  if (b->EVENTS->TAG == TAG_CONS) {
    if (b->PARAMETERS->TAG == TAG_CONS) WRITE_STRING(g, ", ");
    WRITE_EVENT_DECLARATIONS(g, b->EVENTS, ", ", false);
  } else if (b->PARAMETERS->TAG != TAG_CONS) {
    WRITE_STRING(g, "void");
  }
  WRITE_STRING(g, definition ? ")\n" : ");\n");
}

void WRITE_FUNCTION_FORWARD_DECLARATION(GENERATOR &g, FUNCTION f) {
  WRITE_STRING(g, "\n/* forward */ ");
  WRITE_FUNCTION_PROTOTYPE(g, f, false);
}

void WRITE_TYPE_FUNCTION_FORWARD(GENERATOR &g, TYPE t, const char *name) {
  const FUNCTION_OPTION found = FIND_TYPE_FUNCTION(name, t);
  if (found.TAG == TAG_PRESENT) WRITE_FUNCTION_FORWARD_DECLARATION(g, found.FUNCTION);
}

namespace {

// "/* forward */ " in PHASE_T2; nothing in PHASE_T3; false in the others.
bool write_prototype_prefix(GENERATOR &g, PHASE_TYPE pass) {
  // Callers return without writing anything when this is false, so the prototype writers may be
  // called with any pass. The same text then serves as declaration in PHASE_T2 and as head of the
  // definition in PHASE_T3, which keeps the two in agreement.
  if (pass == PHASE_T2) WRITE_STRING(g, "/* forward */ ");
  return pass == PHASE_T2 || pass == PHASE_T3;
}

void write_prototype_end(GENERATOR &g, PHASE_TYPE pass) { WRITE_STRING(g, pass == PHASE_T2 ? ");\n" : ")\n"); }

} // namespace

void WRITE_SELECTOR_PROTOTYPE(GENERATOR &g, TYPE t, VARIABLE field, PHASE_TYPE pass) {
  if (!write_prototype_prefix(g, pass)) return;
  WRITE(g, C_NAME(field->BINDING->TYPE), " ", GET_NAME(t, field), " (", C_NAME(t), " MOLVEN_0, ",
        "MOLVEN_LIB_EVENT MOLVEN_1");
  write_prototype_end(g, pass);
}

void WRITE_UPDATER_PROTOTYPE(GENERATOR &g, TYPE t, VARIABLE field, PHASE_TYPE pass) {
  if (!write_prototype_prefix(g, pass)) return;
  WRITE(g, C_NAME(t), " ", UPDATE_NAME(t, field), " (", C_NAME(t), " MOLVEN_0, ", C_NAME(field->BINDING->TYPE),
        " MOLVEN_1, ", "MOLVEN_LIB_EVENT MOLVEN_2");
  write_prototype_end(g, pass);
}

void WRITE_SET_FORWARDS(GENERATOR &g, TYPE t) {
  // Goes over distinct names because the updater belongs to the type and the field name: a field
  // that occurs in several constructors would otherwise be declared once for each.
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    WRITE_STRING(g, "\n");
    WRITE_UPDATER_PROTOTYPE(g, t, field, PHASE_T2);
  }
}

void WRITE_PRINT_PROTOTYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  if (!write_prototype_prefix(g, pass)) return;
  WRITE(g, "void ", PRINT_NAME(t), " (FILE *MOLVEN_FILE, ", C_NAME(t), " MOLVEN_0");
  write_prototype_end(g, pass);
}

void WRITE_STRING_PROTOTYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  if (!write_prototype_prefix(g, pass)) return;
  WRITE(g, "ADT_STRING ", STRING_NAME(t), " (", C_NAME(t));
  // The parameter is named only in the definition, whose body refers to MOLVEN_0.
  if (pass == PHASE_T3) WRITE_STRING(g, " MOLVEN_0");
  write_prototype_end(g, pass);
}

void WRITE_OUTPUT_FORWARDS(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T2);
  WRITE_STRING(g, "\n");
  WRITE_STRING_PROTOTYPE(g, t, PHASE_T2);
  WRITE_DASH_SEPARATOR(g);
}

// LARGEST is the last value, not the count. With 2 the next-iterator sees 0 < 2 and 1 < 2,
// stepping to 1 and then 2, and 2 < 2 ends the loop, so 0, 1 and 2 are visited. The macro changes
// its argument, which must therefore be a variable. The #ifndef lets a definition made earlier
// stand.
void WRITE_COUNTING_ITERATORS(GENERATOR &g, TYPE t, uint32_t largest) {
  WRITE(g, "\n#ifndef ", FIRST_NAME(t), "\n#define ", FIRST_NAME(t), "() 0\n", "#endif\n");
  WRITE(g, "\n#ifndef ", NEXT_NAME(t), "\n#define ", NEXT_NAME(t), "(MOLVEN_0) ((MOLVEN_0)++ < ", largest, ")\n",
        "#endif\n");
}

// ------------------------------------------------------------ comparisons

void WRITE_COMPARISON_MACRO(GENERATOR &g, TYPE t, const char *op) {
  // Only "=" and "<>" need translating; the other comparison operators are spelled as in C.
  const char *c_operator = strcmp(op, "=") == 0 ? "==" : strcmp(op, "<>") == 0 ? "!=" : op;
  WRITE(g, "\n#define ", OPERATOR_NAME(t, op), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) ", c_operator, " (MOLVEN_2))\n");
}

void WRITE_COMPARISON_FORWARD(GENERATOR &g, TYPE t, const char *op) {
  WRITE(g, "\n/* forward */ ADT_BOOL ", OPERATOR_NAME(t, op), " (", C_NAME(t), " MOLVEN_1, ", C_NAME(t),
        " MOLVEN_2);\n");
}

bool HAS_COMPARISON_OPERATOR(TYPE t, const char *op) {
  return t->BINDING->ORIGIN == ORIGIN_PREDEFINED || FIND_TYPE_FUNCTION(op, t).TAG == TAG_PRESENT;
}

void WRITE_VALUE_COMPARISON(GENERATOR &g, TYPE t, const char *op, const std::function<void(GENERATOR &)> &a,
                            const std::function<void(GENERATOR &)> &b) {
  const bool equality = strcmp(op, "==") == 0 || strcmp(op, "=") == 0;
  const bool difference = strcmp(op, "!=") == 0 || strcmp(op, "<>") == 0;
  // A type without its own equality operator falls back on CMP, negated for a difference. An order
  // has no such fallback: OPERATOR_NAME is written whether or not the operator exists, so the
  // caller must be sure that the type has it.
  if ((equality || difference) && !HAS_COMPARISON_OPERATOR(t, op)) {
    WRITE(g, difference ? "!" : "", CMP_NAME(t), " (", a, ", ", b, ")");
  } else {
    WRITE(g, OPERATOR_NAME(t, op), " (", a, ", ", b, ")");
  }
}

namespace {

// A separator, then "#define NAME<PARAMETERS> <BODY>".
template <class... BODY> void write_function_macro(GENERATOR &g, FUNCTION f, const char *parameters,
                                                   const BODY &...body) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n#define ", FUNCTION_C_NAME(f), parameters, " ", body..., "\n");
}

bool is_order_operator(const char *op) {
  return strcmp(op, "<") == 0 || strcmp(op, "<=") == 0 || strcmp(op, ">") == 0 || strcmp(op, ">=") == 0;
}

// An order of an enumeration or a cascade, whose codes are of an unsigned
// type narrower than int: "+ 0" promotes each operand, so that comparing
// with the first code (or the last of a full type), always true or false,
// draws no "limited range of data type" warning from gcc.
void write_unsigned_order_macro(GENERATOR &g, TYPE t, const char *op) {
  // No further parentheses are needed around the sums, since + binds tighter than the order
  // operators in C.
  WRITE(g, "\n#define ", OPERATOR_NAME(t, op), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) + 0 ", op, " (MOLVEN_2) + 0)\n");
}

} // namespace

// All operations are macros on the number that represents the value, so HASH and ORD are the value
// itself. PRED stays at 0 instead of wrapping round, and SUCC stays at ADT_INT_MAX for a numeral
// or at MOLVEN_MAX_C for the others. An operation not listed here writes nothing.
void GENERATE_NUMBER_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, bool numeral) {
  const char *op = SPELLING_TEXT(f->NAME);
  const uint64_t name = f->NAME.UPPER;
  if (IS_COMPARISON_OPERATOR(op)) {
    if (!numeral && is_order_operator(op)) write_unsigned_order_macro(g, t, op);
    else WRITE_COMPARISON_MACRO(g, t, op);
  } else if (name == NAME_HASH() || name == NAME_ORD()) {
    write_function_macro(g, f, "(MOLVEN_0)", "(MOLVEN_0)");
  } else if (name == NAME_PRED()) {
    write_function_macro(g, f, "(MOLVEN_0)", "((MOLVEN_0) == 0 ? (MOLVEN_0) : (MOLVEN_0) - 1)");
  } else if (name == NAME_SUCC() && numeral) {
    write_function_macro(g, f, "(MOLVEN_0)", "((MOLVEN_0) < ADT_INT_MAX ? (MOLVEN_0) + 1 : (MOLVEN_0))");
  } else if (name == NAME_SUCC()) {
    write_function_macro(g, f, "(MOLVEN_0)", "((MOLVEN_0) == MOLVEN_MAX_", C_NAME(t),
                         " ? (MOLVEN_0) : (MOLVEN_0) + 1)");
  } else if (name == NAME_FIRST() && !numeral) {
    write_function_macro(g, f, "()", "((", C_NAME(t), ") 0)");
  } else if (name == NAME_LAST() && !numeral) {
    write_function_macro(g, f, "()", "((", C_NAME(t), ") MOLVEN_MAX_", C_NAME(t), ")");
  } else if (name == NAME_KDR_REVAPPEND() && numeral) {
    // Only a list, set or sorted list of a single-value type has it: NIL is
    // its only base value (0, STEP 1), so a list is its length and putting
    // the first list's cells before the second adds the lengths, as many
    // applications of CONS (which raises UNEXPECTED beyond ADT_INT_MAX).
    write_function_macro(g, f, "(MOLVEN_1,MOLVEN_2)", "(*(MOLVEN_1) = MOLVEN_NUMERAL_PLUS (*(MOLVEN_1), (MOLVEN_2), ",
                         UNEXPECTED_EVENT, "))");
  }
}

// ------------------------------------------------------------ C text pieces

void WRITE_EVENT_RAISE(GENERATOR &g, const char *event) {
  WRITE(g, "/* LINTED (to avoid \"constant in conditional context\") */\n", "MOLVEN_LIB_EVENT_RAISE (", event,
        ", MOLVEN_LIB_NO_DATA, __FILE__, __LINE__, MOLVEN_LIB_KIND_RAISE);\n");
}

// The return follows the raise so that the written function ends in a return statement. It yields
// 0, so this suits only functions whose result type accepts 0, such as a number or a pointer, not
// a struct.
void WRITE_FINAL_RAISE(GENERATOR &g, const char *event) {
  WRITE_EVENT_RAISE(g, event);
  WRITE_STRING(g, "/* NOTREACHED */\nreturn 0;\n");
}

// The #ifndef guards leave an iterator macro defined earlier in place; the stubs stand only for
// types that have none.
void WRITE_ITERATOR_STUBS(GENERATOR &g, TYPE t) {
  // The first value is of the type (a structure or a pointer to one); the
  // next-iterator yields a truth value.
  WRITE(g, "\n#ifndef ", FIRST_NAME(t), "\n#define ", FIRST_NAME(t), "() MOLVEN_NO_ITERATOR_VALUE (\"", TYPE_LOCATED(t),
        "\", ", C_NAME(t), ")", "\n#endif\n");
  WRITE(g, "\n#ifndef ", NEXT_NAME(t), "\n#define ", NEXT_NAME(t), "(MOLVEN_0) MOLVEN_NO_ITERATOR (\"",
        TYPE_LOCATED(t), "\")", "\n#endif\n");
}

void WRITE_FIELD_MATCH_DISJUNCTION(GENERATOR &g, const char *argument, TYPE t, VARIABLE field) {
  const char *separator = "";
  FUNCTION previous = nullptr;
  for (const FIELD_OCCURRENCE &o : FIELDS_NAMED(g, t, field)) {
    // Comparing with the previous constructor is enough to drop repeats, because FIELDS_NAMED
    // keeps the order of the constructors and so puts the fields of one constructor side by side.
    // If no field has the name nothing is written, and the caller is left with an empty condition.
    if (o.constructor == previous) continue; // a constructor once
    previous = o.constructor;
    WRITE(g, separator, MATCH_NAME(o.constructor), " (", argument, ")");
    separator = " || ";
  }
}

void WRITE_SINGLETON_CONSTRUCTOR_CALL(GENERATOR &g, TYPE t) {
  FUNCTION_LIST constructors = t->BINDING->CONSTRUCTORS;
  if (constructors->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  WRITE(g, FUNCTION_C_NAME(constructors->HEAD), "(");
  const char *separator = "";
  // Every argument is the same constant, since a singleton type has a single value; the loop only
  // counts the parameters.
  for (VARIABLE x : constructors->HEAD->BINDING->PARAMETERS) {
    (void)x;
    WRITE(g, separator, "MOLVEN_SINGLETON");
    separator = ", ";
  }
  WRITE_STRING(g, ")");
}

// One typedef line serves both representations, because MOLVEN_STAR_C is expanded inside it. For a
// boxed type it becomes "typedef struct S (*(C));", making C a pointer to the struct, and for an
// unboxed one "typedef struct S (C);", making C the struct itself. The macro must thus be defined
// before the typedef.
void WRITE_POINTER_MACROS(GENERATOR &g, TYPE t) {
  TYPE_BINDING b = t->BINDING;
  switch (b->REPRESENTATION.TAG) {
  case TAG_REPRESENTATION_DEFAULT:
  case TAG_REPRESENTATION_POINTER:
    if (b->BOXED) WRITE(g, "\n#define MOLVEN_POINTER_", C_NAME(t), "\n");
    break;
  case TAG_REPRESENTATION_HASHED_BITS:
  // For a hashed type MOLVEN_POINTER_C stays undefined although the value is a pointer, so text
  // under that #ifdef does not apply to it.
  case TAG_REPRESENTATION_HASHED_CARD: WRITE(g, "\n#define MOLVEN_HASH_", C_NAME(t), " ", HASH_TABLE_SIZE(t),
                                             "\n"); break;
  case TAG_REPRESENTATION_NOPOINTER: break;
  }
  if (b->BOXED) {
    WRITE(g, "\n#define MOLVEN_STAR_", C_NAME(t), "(MOLVEN_0) (*(MOLVEN_0))\n", "\n#define MOLVEN_SCALAR_", C_NAME(t),
          "\n");
  } else {
    WRITE(g, "\n#define MOLVEN_STAR_", C_NAME(t), "(MOLVEN_0) (MOLVEN_0)\n");
  }
  WRITE(g, "\ntypedef struct MOLVEN_STRUCT_", C_NAME(t), " MOLVEN_STAR_", C_NAME(t), " (", C_NAME(t), ");\n");
}

void WRITE_STRUCT_TYPEDEF(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_POINTER_MACROS(g, t);
}

void WRITE_STRUCT_OPENING(GENERATOR &g, TYPE t) {
  WRITE(g, "\ntypedef struct MOLVEN_STRUCT_", C_NAME(t), " {\n");
  if (!t->BINDING->BOXED) WRITE_STRING(g, "MOLVEN_WHOLE_REGISTERS\n");
}

void WRITE_STRUCT_FIELD(GENERATOR &g, VARIABLE x) {
  TYPE type = x->BINDING->TYPE;
  // Whether the field is packed is settled by the C preprocessor: the macro MOLVEN_BITS of the
  // field's type stands after the field name, where C expects a bit-field width. It must be
  // defined before the struct for this to take effect.
  WRITE(g, "#ifdef MOLVEN_BITS_", C_NAME(type), "\n", "unsigned int MOLVEN_FIELD_", FIELD_NAME(x), " MOLVEN_BITS_",
        C_NAME(type), ";\n", "#else\n", C_NAME(type), " MOLVEN_FIELD_", FIELD_NAME(x), ";\n", "#endif\n");
}

void WRITE_STRUCT_FIELDS(GENERATOR &g, FUNCTION k) {
  for (VARIABLE x : k->BINDING->PARAMETERS) WRITE_STRUCT_FIELD(g, x);
}

void WRITE_NUMBERED_PARAMETERS(GENERATOR &g, FUNCTION k) {
  const uint32_t n = VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS);
  for (uint32_t i = 0; i < n; ++i) WRITE(g, i == 0 ? "" : ", ", "MOLVEN_", i);
}

// Writes the front part of a comma expression, to be followed by the value. For three parameters
// with KEPT 1 it gives uses of MOLVEN_0 and MOLVEN_2, each with a comma after it. A KEPT of N or
// more marks them all as used.
void WRITE_UNUSED_NUMBERED_ARGUMENTS(GENERATOR &g, FUNCTION k, uint32_t kept) {
  const uint32_t n = VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS);
  for (uint32_t i = 0; i < n; ++i) {
    if (i != kept) WRITE(g, "molven_use (MOLVEN_", i, "), ");
  }
}

void WRITE_PARAMETER_DECLARATIONS_OR_VOID(GENERATOR &g, VARIABLE_LIST parameters) {
  if (parameters->TAG == TAG_CONS) {
    WRITE_PARAMETER_DECLARATIONS(g, parameters, ", ");
  } else {
    WRITE_STRING(g, "void");
  }
}

// ------------------------------------------------------------ to-string

void WRITE_TMP_DECLARATIONS(GENERATOR &g, uint32_t n, const char *c_type) {
  for (uint32_t i = 1; i <= n; ++i) WRITE(g, c_type, " MOLVEN_TMP_", i, ";\n");
}

// Leaves the function body open. The temporaries are numbered from 1 to N, and the caller must
// fill each of them before the text of WRITE_CONSTRUCTOR_STRING reads it.
void WRITE_STRING_FUNCTION_OPENING(GENERATOR &g, TYPE t, uint32_t n) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_STRING_PROTOTYPE(g, t, PHASE_T3);
  WRITE_STRING(g, "{\nADT_STRING MOLVEN_RESULT;\n");
  WRITE_TMP_DECLARATIONS(g, n, "ADT_STRING");
}

void WRITE_TMP_SINGLETON_STRINGS(GENERATOR &g, FUNCTION k) {
  uint32_t i = 0;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    TYPE type = x->BINDING->TYPE;
    WRITE(g, "MOLVEN_TMP_", ++i, " = ", STRING_NAME(type), " ((", C_NAME(type), ") MOLVEN_SINGLETON);\n");
  }
}

void WRITE_TMP_FIELD_STRINGS(GENERATOR &g, FUNCTION k, uint32_t first) {
  uint32_t i = first;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    TYPE type = x->BINDING->TYPE;
    WRITE(g, "MOLVEN_TMP_", i++, " = ", STRING_NAME(type), " (");
    // The value of a singleton field is not read from the struct: the constant MOLVEN_SINGLETON,
    // cast to the type, stands for it.
    if (IS_SINGLETON_TYPED(x)) {
      WRITE(g, "(", C_NAME(type), ") MOLVEN_SINGLETON);\n");
    } else {
      WRITE(g, SELECTOR_NAME(k, x), " (MOLVEN_0));\n");
    }
  }
}

void WRITE_TMP_STRLEN_SUM(GENERATOR &g, uint32_t n) {
  for (uint32_t i = 1; i <= n; ++i) WRITE(g, i == 1 ? "" : " + ", "strlen (MOLVEN_TMP_", i, ")");
}

void WRITE_PERCENT_S_LIST(GENERATOR &g, uint32_t n) {
  for (uint32_t i = 1; i <= n; ++i) WRITE(g, i == 1 ? "" : ", ", "%s");
}

void WRITE_TMP_LIST(GENERATOR &g, uint32_t n) {
  for (uint32_t i = 1; i <= n; ++i) WRITE(g, i == 1 ? "" : ", ", "MOLVEN_TMP_", i);
}

bool STRING_IS_GENERATED(TYPE t) { return !HAS_TYPE_FUNCTION(t, NAME_STRING()); }

// Decides whether the written code may free a string. One from a to-string function that the type
// itself supplies may be a constant or shared, so it is left alone, as is that of an external type
// unless the type is predefined.
bool STRING_IS_OWNED(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  return STRING_IS_GENERATED(t) && (!b->EXTERNAL || b->ORIGIN == ORIGIN_PREDEFINED);
}

void WRITE_TMP_FREES(GENERATOR &g, FUNCTION k, VARIABLE skipped) {
  uint32_t i = 0;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    // A skipped field has no temporary and takes no number: for fields A, B, C with B skipped, A
    // is MOLVEN_TMP_1 and C is MOLVEN_TMP_2.
    if (x == skipped) continue;
    ++i;
    if (STRING_IS_OWNED(x->BINDING->TYPE)) WRITE(g, "free (MOLVEN_TMP_", i, ");\n");
  }
}

void WRITE_CONSTRUCTOR_STRING(GENERATOR &g, TYPE t, FUNCTION k, uint32_t n) {
  WRITE(g, "ADT_ALLOC_STRING (MOLVEN_RESULT, ");
  // Without fields the text is the bare name, and the 1 is for its final zero.
  if (n == 0) {
    WRITE(g, NAME_LENGTH(k, 1), ", \"", STRING_NAME(t), "\");\n", "sprintf (MOLVEN_RESULT, \"%s\", \"",
          PRINTED_NAME(k), "\");\n");
    return;
  }
  WRITE_TMP_STRLEN_SUM(g, n);
  // The 2 * n + 2 covers what surrounds the name and the fields: " (" takes 2, ")" takes 1, the
  // final zero 1, and the n - 1 separators ", " take 2 each. For two fields that is 2 + 1 + 1 + 2
  // = 6. A change to the format below must be matched here, or sprintf writes past the allocation.
  WRITE(g, " + ", NAME_LENGTH(k, 2 * n + 2), ", \"", STRING_NAME(t), "\");\n", "sprintf (MOLVEN_RESULT, \"%s (");
  WRITE_PERCENT_S_LIST(g, n);
  WRITE(g, ")\", \"", PRINTED_NAME(k), "\", ");
  WRITE_TMP_LIST(g, n);
  WRITE_STRING(g, ");\n");
}

// ------------------------------------------------------------ printing

void WRITE_SINGLETON_FIELD_PRINTS(GENERATOR &g, VARIABLE_LIST parameters) {
  for (VARIABLE_LIST l = parameters; l->TAG == TAG_CONS; l = l->TAIL) {
    TYPE type = l->HEAD->BINDING->TYPE;
    WRITE(g, PRINT_NAME(type), " (MOLVEN_FILE, ", [type](GENERATOR &g) { WRITE_SINGLETON_CONSTRUCTOR_CALL(g, type); },
          ");\n");
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, "fprintf (MOLVEN_FILE, \", \");\n");
  }
}

// ------------------------------------------------------------ hash-consing

void WRITE_HASH_FUNCTION_FORWARD(GENERATOR &g, TYPE t) {
  WRITE_STRING(g, "\n/* forward */ ");
  write_hash_function_head(g, t);
  WRITE_STRING(g, ");\n");
}

// Gives one value as a number, starting the hash macros from 0. For NONE every value yields 0,
// which keeps equal values equal, and molven_use still mentions the argument.
void WRITE_VALUE_CODE(GENERATOR &g, TYPE type) {
  switch (field_hash(type)) {
  case FIELD_HASH::NONE: WRITE_STRING(g, "(molven_use (MOLVEN_0), (ADT_NAT) 0)"); return;
  case FIELD_HASH::UNSIGNED: WRITE_STRING(g, "((ADT_NAT) (MOLVEN_0))"); return;
  case FIELD_HASH::BOOLEAN: WRITE_STRING(g, "((ADT_NAT) ((MOLVEN_0) & 1))"); return;
  case FIELD_HASH::REAL:
  case FIELD_HASH::STRING:
  case FIELD_HASH::POINTER: WRITE(g, "((ADT_NAT) ", field_hash_macro(field_hash(type)), " (0, (MOLVEN_0)))"); return;
  }
  GENERATOR_IMPOSSIBLE();
}

// The position of the constructor is mixed in first, so that values of different constructors with
// the same field contents tend to differ. The macros are chained through MOLVEN_HASH, each taking
// the result so far. The tests form one else-if chain, so a value is hashed under a single
// constructor.
void WRITE_HASH_FUNCTION(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  write_hash_function_head(g, t);
  WRITE_STRING(g, " MOLVEN_0)\n{\nunsigned int MOLVEN_HASH = 0;\n");
  uint32_t position = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, position == 0 ? "" : "else ", "if (", MATCH_NAME(k), " (MOLVEN_0)) {\n",
          "MOLVEN_HASH = MOLVEN_PJW_UNSIGNED (MOLVEN_HASH, ", position, ");\n");
    ++position;
    for (VARIABLE x : k->BINDING->PARAMETERS) {
      const char *macro = field_hash_macro(field_hash(x->BINDING->TYPE));
      if (macro != nullptr) WRITE(g, "MOLVEN_HASH = ", macro, " (MOLVEN_HASH, ", SELECTOR_NAME(k, x),
                                  " (MOLVEN_0));\n");
    }
    WRITE_STRING(g, "}\n");
  }
  WRITE_STRING(g, "return MOLVEN_HASH;\n}\n");
}

void WRITE_BODY_ALLOCATION(GENERATOR &g, TYPE t, FUNCTION k, const char *target) {
  WRITE(g, "MOLVEN_ALLOC_BODY (", target, ", MOLVEN_BODY_", C_NAME(t), ", ", C_NAME(t), ", \"", FUNCTION_LOCATED(k),
        "\", \"", FUNCTION_C_NAME(k), "\");\n");
}

// The text is written into constructor functions and acts only while the table is still NULL.
// calloc clears the buckets, and LOOKUP and STORE rely on NULL meaning an empty one. The second
// test catches a failed calloc and stops the program before the table is indexed.
void WRITE_HASH_TABLE_ALLOCATION(GENERATOR &g, TYPE t, const char *kind_word) {
  WRITE(g, "if (MOLVEN_TABLE_", C_NAME(t), " == NULL)\nMOLVEN_TABLE_", C_NAME(t), " = (MOLVEN_ITEM_", C_NAME(t),
        " **) calloc (MOLVEN_HASH_", C_NAME(t), ", sizeof (MOLVEN_ITEM_", C_NAME(t), " *));\n", "if (MOLVEN_TABLE_",
        C_NAME(t), " == NULL) {\n", "fprintf (stdout, \"%s\\n\", \"memory shortage while creating hash table of ",
        kind_word, " type ", TYPE_LOCATED(t), "\");\n", SIGNAL_STOP, "}\n");
}
