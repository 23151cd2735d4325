// Function binding: every function is declared among the overloads of its
// name, numbered, and every called name is checked to denote a function.
//
// Function names are overloaded, so calls are not bound here: type checking
// chooses among the overloads that the binding table keeps per name (the
// one declared last first).  Two functions of one name may not have the
// same profile (message 71, once for each earlier function of that
// profile); functions are numbered from 0 in the order of declaration: per
// module, each type's constructors then its "with" functions, type after
// type, then the module's functions.  Besides, the predefined library's
// KDR_AND_THEN and KDR_OR_ELSE take the names "AND THEN" and "OR ELSE" of
// the operators that call them; a user function that is a standard
// operation of a type is recorded with that type; and a generated SUCC,
// PRED, FIRST or LAST that the kind of a constructor type cannot have is
// dropped when the module header's "with" clause asked for it, refused
// otherwise.
//
// Finding the earlier functions of the same profile scans nothing: each
// function is filed under the canonical form of its profile (name, result
// type name, number of exception parameters, and per parameter its mode
// class and type name), whose equality is that of IS_SAME_PROFILE.
#include <string>
#include <unordered_map>
#include <vector>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

// ------------------------------------------------------------ profiles

// The functions declared so far, by name and profile, in declaration order.
std::unordered_map<std::string, std::vector<FUNCTION>> functions_by_profile;

void append_number(std::string &key, uint64_t n) { key.append(reinterpret_cast<const char *>(&n), sizeof n); }

// The modes that COMPATIBLE_MODES does not tell apart share one class.
uint64_t mode_class(MODE m) { return IS_IN_MODE(m) ? MODE_IN : IS_OUT_MODE(m) ? MODE_OUT : m; }

// F's name and the canonical form of its profile: two functions of one name
// have the same key exactly when IS_SAME_PROFILE holds for them.
std::string profile_key(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  std::string key;
  append_number(key, f->NAME.UPPER);
  append_number(key, b->RESULT_TYPE.TAG == TAG_PRESENT ? b->RESULT_TYPE.TYPE->NAME.UPPER + 1 : 0);
  append_number(key, EVENT_LIST_LENGTH(b->EVENTS));
  for (VARIABLE p : each(b->PARAMETERS)) {
    append_number(key, mode_class(p->BINDING->MODE));
    append_number(key, p->BINDING->TYPE->NAME.UPPER);
  }
  return key;
}

// Message 71 at F for each function of its name and profile declared
// before it, the latest first; then F is filed with them.
void check_profile(FUNCTION f) {
  std::vector<FUNCTION> &same = functions_by_profile[profile_key(f)];
  const bool constructor = f->BINDING->CONSTRUCTOR;
  for (auto g = same.rbegin(); g != same.rend(); ++g) {
    const SOURCE_LOCATION at = (*g)->NAME.LOCATION;
    REPORT(MSG_ALREADY_DEFINED, f->NAME.LOCATION, constructor ? "constructor function" : "function",
           SPELLING_TEXT(f->NAME), constructor ? "" : " with the same profile", file_of(at), line_of(at));
  }
  same.push_back(f);
}

// --------------------------------------------------- refused "with" functions

bool allowed_kind(uint64_t name, KIND kind) {
  if (name == NAME_SUCC() || name == NAME_PRED())
    return kind == KIND_ENUMERATION || kind == KIND_CASCADE || kind == KIND_NUMERAL;
  return kind == KIND_ENUMERATION || kind == KIND_CASCADE || kind == KIND_SINGLETON; // FIRST, LAST
}

// A generated SUCC, PRED, FIRST or LAST of a constructor type whose kind
// cannot have it: true when F is refused, after dropping it (when W, the
// module header's "with" clause, asked for it) or reporting it.
bool refused(FUNCTION f, FUNCTION_LIST w) {
  const FUNCTION_BINDING b = f->BINDING;
  const uint64_t name = f->NAME.UPPER;
  if (b->ORIGIN != ORIGIN_GENERATED || b->RESULT_TYPE.TAG != TAG_PRESENT) return false;
  if (name != NAME_SUCC() && name != NAME_PRED() && name != NAME_FIRST() && name != NAME_LAST()) return false;
  const TYPE t = b->RESULT_TYPE.TYPE;
  const TYPE_BINDING tb = t->BINDING;
  if (tb == nullptr || tb->SCHEME.TAG != TAG_SCHEME_GENERAL || allowed_kind(name, tb->KIND)) return false;
  if (FUNCTION_LIST_MEMBER(f, w, COMPARISON_SPELLING)) {
    tb->WITH_FUNCTIONS = FUNCTION_LIST_REMOVE(f, tb->WITH_FUNCTIONS, COMPARISON_SPELLING);
  } else {
    REPORT(MSG_FORBIDDEN_WITH_FUNCTION, f->NAME.LOCATION, "forbidden", SPELLING_TEXT(f->NAME), "type", SPELLING_TEXT(t->NAME));
  }
  return true;
}

// ----------------------------------------------------- operator names

// KDR_AND_THEN and KDR_OR_ELSE take the names of the operators that call
// them; their location stays.
void name_short_circuit_operator(FUNCTION f) {
  const char *name = f->NAME.UPPER == NAME_KDR_AND_THEN()  ? "AND THEN"
                     : f->NAME.UPPER == NAME_KDR_OR_ELSE() ? "OR ELSE"
                                                           : nullptr;
  if (name != nullptr) f->NAME = MAKE_SPELLING(name, f->NAME.LOCATION);
}

// ------------------------------------------------------- type functions

bool is_comparison_symbol(uint64_t text) {
  for (uint64_t symbol : {SYMBOL_EQUAL_EQUAL(), SYMBOL_EQUAL(), SYMBOL_BANG_EQUAL(), SYMBOL_LESS_GREATER(),
                          SYMBOL_LESS(), SYMBOL_LESS_EQUAL(), SYMBOL_GREATER(), SYMBOL_GREATER_EQUAL()})
    if (text == symbol) return true;
  return false;
}

bool is_type(TYPE t, TYPE predefined) { return predefined != nullptr && t->BINDING == predefined->BINDING; }

TYPE parameter_type(VARIABLE_LIST parameters) { return parameters->HEAD->BINDING->TYPE; }

// The type whose standard operation F is, or null: the first rule whose
// name test holds decides.
TYPE owner_of_type_function(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  const VARIABLE_LIST p = b->PARAMETERS;
  const uint32_t arity = VARIABLE_LIST_LENGTH(p);
  const bool plain = b->RESULT_TYPE.TAG == TAG_PRESENT && b->EVENTS->TAG == TAG_NIL;
  const TYPE result = plain ? b->RESULT_TYPE.TYPE : nullptr;
  const uint64_t name = f->NAME.UPPER;
  if (is_comparison_symbol(f->NAME.TEXT)) {
    const bool fits = plain && is_type(result, GET_BOOL_TYPE()) && arity == 2 &&
                      parameter_type(p)->BINDING == parameter_type(p->TAIL)->BINDING;
    return fits ? parameter_type(p) : nullptr;
  }
  if (name == NAME_HASH() || name == NAME_ORD())
    return plain && is_type(result, GET_NAT_TYPE()) && arity == 1 ? parameter_type(p) : nullptr;
  if (name == NAME_PRED() || name == NAME_SUCC())
    return plain && arity == 1 && parameter_type(p)->BINDING == result->BINDING ? result : nullptr;
  if (name == NAME_STRING())
    return plain && is_type(result, GET_STRING_TYPE()) && arity == 1 ? parameter_type(p) : nullptr;
  return nullptr;
}

// ------------------------------------------------------------ use pass

// Message 73 when no function has the name of the called F; BARE: the call
// was a bare name that variable binding found no variable for.
void check_called(FUNCTION f, bool bare) {
  FUNCTION some;
  uint32_t level;
  if (!BIND_TABLE_LOOKUP_FUNCTION(f->NAME.UPPER, some, level))
    REPORT(MSG_NOT_DEFINED, f->NAME.LOCATION, bare ? "variable or function" : "function", SPELLING_TEXT(f->NAME));
}

void walk(VALUE v);
void walk(PATTERN p);
void walk(INSTRUCTION i);
void walk(BEHAVIOUR b);

template <typename List> void walk_each(List l) {
  for (auto x : each(l)) walk(x);
}

void walk(ARGUMENT_LIST l) {
  for (ARGUMENT a : each(l)) {
    switch (a.TAG) {
    case TAG_A_VALUE: walk(a.A_VALUE.VALUE); break;
    case TAG_A_PATTERN: walk(a.A_PATTERN.PATTERN); break;
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: break;
    }
  }
}

void walk_where(VALUE_OPTION where) {
  if (where.TAG == TAG_PRESENT) walk(where.VALUE);
}

void walk(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CALL:
    check_called(v->V_CALL.FUNCTION, v->V_CALL.FROM_IDENTIFIER);
    walk(v->V_CALL.ARGUMENTS);
    return;
  case TAG_V_ARRAY: walk(v->V_ARRAY.VALUE); walk(v->V_ARRAY.INDEX); return;
  case TAG_V_FIELD: walk(v->V_FIELD.VALUE); return;
  case TAG_V_COERCION: walk(v->V_COERCION.VALUE); return;
  case TAG_V_UPDATE: walk(v->V_UPDATE.VALUE); walk(v->V_UPDATE.ARGUMENTS); return;
  case TAG_V_LIST: walk_each(v->V_LIST.ELEMENTS); return;
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE: return;
  }
}

void walk(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_CALL:
    check_called(p->D_CALL.FUNCTION, p->D_CALL.FROM_IDENTIFIER);
    walk(p->D_CALL.ARGUMENTS);
    return;
  case TAG_D_LIST: walk_each(p->D_LIST.ELEMENTS); return;
  case TAG_D_AS: walk(p->D_AS.PATTERN); return;
  case TAG_D_COERCION: walk(p->D_COERCION.PATTERN); return;
  case TAG_D_CONDITION: walk(p->D_CONDITION.PATTERN); walk(p->D_CONDITION.CONDITION); return;
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return;
  }
}

template <typename Case> void walk_case(const Case &c) {
  walk_each(c.VALUES);
  for (PATTERN_LIST_LIST alternatives : each(c.PATTERNS))
    for (PATTERN_LIST patterns : each(alternatives)) walk_each(patterns);
  walk_each(c.BRANCHES);
}

template <typename For> void walk_for(const For &loop) {
  walk(loop.INIT);
  walk(loop.CONDITION);
  walk(loop.STEP);
  walk(loop.BODY);
}

void walk(INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_CALL: check_called(i->I_CALL.FUNCTION, false); walk(i->I_CALL.ARGUMENTS); return;
  case TAG_I_RESULT: walk(i->I_RESULT.VALUE); return;
  case TAG_I_ASSERT: walk(i->I_ASSERT.VALUE); return;
  case TAG_I_ASSIGN: walk(i->I_ASSIGN.VALUE); return;
  case TAG_I_ARRAY_ASSIGN: walk(i->I_ARRAY_ASSIGN.INDEX); walk(i->I_ARRAY_ASSIGN.VALUE); return;
  case TAG_I_VAR: walk(i->I_VAR.BODY); return;
  case TAG_I_LOOP: walk(i->I_LOOP.BODY); return;
  case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS); return;
  case TAG_I_IF: walk_each(i->I_IF.CONDITIONS); walk_each(i->I_IF.BRANCHES); return;
  case TAG_I_CASE: walk_case(i->I_CASE); return;
  case TAG_I_TRAP: walk_each(i->I_TRAP.BRANCHES); walk(i->I_TRAP.BODY); return;
  case TAG_I_WHILE: walk(i->I_WHILE.CONDITION); walk(i->I_WHILE.BODY); return;
  case TAG_I_FOR: walk_for(i->I_FOR); return;
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_USE:
  case TAG_I_ACCESS: return;
  }
}

void walk(BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_CALL: check_called(b->B_CALL.FUNCTION, false); walk(b->B_CALL.ARGUMENTS); return;
  case TAG_B_PROCESS: walk(b->B_PROCESS.ARGUMENTS); return;
  case TAG_B_ACTION: walk(b->B_ACTION.OFFERS); walk_where(b->B_ACTION.WHERE); return;
  case TAG_B_ANY: walk_where(b->B_ANY.WHERE); return;
  case TAG_B_ASSERT: walk(b->B_ASSERT.VALUE); return;
  case TAG_B_ASSIGN: walk(b->B_ASSIGN.VALUE); return;
  case TAG_B_ARRAY_ASSIGN: walk(b->B_ARRAY_ASSIGN.INDEX); walk(b->B_ARRAY_ASSIGN.VALUE); return;
  case TAG_B_VAR: walk(b->B_VAR.BODY); return;
  case TAG_B_LOOP: walk(b->B_LOOP.BODY); return;
  case TAG_B_HIDE: walk(b->B_HIDE.BODY); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES); return;
  case TAG_B_IF: walk_each(b->B_IF.CONDITIONS); walk_each(b->B_IF.BRANCHES); return;
  case TAG_B_CASE: walk_case(b->B_CASE); return;
  case TAG_B_TRAP: walk_each(b->B_TRAP.BRANCHES); walk(b->B_TRAP.BODY); return;
  case TAG_B_WHILE: walk(b->B_WHILE.CONDITION); walk(b->B_WHILE.BODY); return;
  case TAG_B_FOR: walk_for(b->B_FOR); return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY); walk(b->B_DISRUPT.DISRUPTING); return;
  case TAG_B_PAR: walk_each(b->B_PAR.BRANCHES); return;
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_USE:
  case TAG_B_ACCESS: return;
  }
}

template <typename Routine> void walk_routine(const Routine &r) {
  for (GUARANTEE g : each(r->REQUIRE)) walk(g.CONDITION);
  for (GUARANTEE g : each(r->ENSURE)) walk(g.CONDITION);
  walk(r->BODY);
}

void declare_module_functions(MODULE_BINDING b) {
  const FUNCTION_LIST w = b->WITH_FUNCTIONS;
  for (TYPE t : each(b->TYPES)) {
    for (FUNCTION f : each(t->BINDING->CONSTRUCTORS)) DECLARE_FUNCTION(f, w);
    // Walks the list as it was: a refused function may be removed from it.
    for (FUNCTION f : each(t->BINDING->WITH_FUNCTIONS)) DECLARE_FUNCTION(f, w);
  }
  for (FUNCTION f : each(b->FUNCTIONS)) DECLARE_FUNCTION(f, w);
}

void walk_module_uses(MODULE_BINDING b) {
  for (TYPE t : each(b->TYPES)) {
    const TYPE_BINDING tb = t->BINDING;
    if (tb->SCHEME.TAG == TAG_SCHEME_PREDICATE) walk(tb->SCHEME.SCHEME_PREDICATE.CONDITION);
    for (FUNCTION f : each(tb->WITH_FUNCTIONS)) walk_routine(f->BINDING);
  }
  for (FUNCTION f : each(b->FUNCTIONS)) walk_routine(f->BINDING);
  for (PROCESS p : each(b->PROCESSES)) walk_routine(p->BINDING);
}

} // namespace

void DECLARE_FUNCTION(FUNCTION f, FUNCTION_LIST w) {
  if (refused(f, w)) return;
  switch (f->BINDING->ORIGIN) {
  case ORIGIN_PREDEFINED: name_short_circuit_operator(f); break;
  case ORIGIN_USER_DEFINED:
    if (!f->BINDING->CONSTRUCTOR) ADD_TYPE_FUNCTION(f);
    break;
  case ORIGIN_GENERATED: break;
  }
  check_profile(f);
  f->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  BIND_TABLE_PUSH_FUNCTION(f->NAME.UPPER, f, 0);
}

void ADD_TYPE_FUNCTION(FUNCTION f) {
  if (const TYPE owner = owner_of_type_function(f))
    owner->BINDING->TYPE_FUNCTIONS = xFUNCTION_LIST_CONS(f, owner->BINDING->TYPE_FUNCTIONS);
}

void CHECK_INFIX_OPERATOR_PRIORITY(bool infix, SPELLING use, SPELLING declaration) {
  if (!infix) return;
  const struct {
    uint64_t name, symbol;
  } built_in[] = {{NAME_AND(), SYMBOL_AND()}, {NAME_DIV(), SYMBOL_DIV()}, {NAME_MOD(), SYMBOL_MOD()},
                  {NAME_OR(), SYMBOL_OR()},   {NAME_REM(), SYMBOL_REM()}, {NAME_XOR(), SYMBOL_XOR()}};
  for (const auto &op : built_in) {
    if (use.UPPER == op.name && declaration.TEXT == op.symbol && use.TEXT != op.symbol) {
      REPORT(MSG_INFIX_PRIORITY, use.LOCATION, SPELLING_TEXT(use), SPELLING_TEXT(declaration));
      return;
    }
  }
}

void BIND_FUNCTIONS() {
  BIND_TABLE_RESET_FUNCTIONS();
  RESET_BINDING_COUNTER();
  functions_by_profile.clear();
  for (MODULE m : each(PROGRAM_MODULE_LIST)) declare_module_functions(m->BINDING);
  for (MODULE m : each(PROGRAM_MODULE_LIST)) walk_module_uses(m->BINDING);
}
