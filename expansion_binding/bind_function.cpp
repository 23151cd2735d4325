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
// function is filed under a hash of its name and profile (result type name,
// number of exception parameters, and per run of parameters of one mode
// class and type name those and its length), which two functions of one
// name and profile share.
#include <vector>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/bind_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "expansion_binding/profile_comparison.h"
#include "front_end/semantic_frame.h"
#include "tree/array_constructor.h"

using namespace binding;

namespace {

// ------------------------------------------------------------ profiles

uint64_t mix(uint64_t h, uint64_t n) { return (h ^ n) * 0x100000001B3ull; }

uint64_t count(EVENT_LIST l) {
  uint64_t n = 0;
  for (; l->TAG == TAG_CONS; l = l->TAIL) ++n;
  return n;
}

// The modes that COMPATIBLE_MODES does not tell apart share one class.
uint64_t mode_class(MODE m) { return IS_IN_MODE(m) ? MODE_IN : IS_OUT_MODE(m) ? MODE_OUT : m; }

// A hash of F's name and of what IS_SAME_PROFILE compares: two functions of
// one name and profile have the same hash (never 0).  Each run of
// parameters of one mode class and type name counts once, with its length:
// an array's constructor whose parameters are not made yet (up to 2^32 of
// one type, tree/array_constructor.h) hashes at once as it will once made.
uint64_t profile_hash(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  uint64_t h = mix(0xCBF29CE484222325ull, f->NAME.UPPER);
  h = mix(h, b->RESULT_TYPE.TAG == TAG_PRESENT ? b->RESULT_TYPE.TYPE->NAME.UPPER + 1 : 0);
  h = mix(h, count(b->EVENTS));
  // A parameter's mode class (below 8) and type name in one word.
  const auto key = [](MODE m, TYPE t) { return t->NAME.UPPER << 3 | mode_class(m); };
  uint64_t run_key = 0, run = 0;
  TYPE element;
  if ((run = PENDING_PARAMETERS(b, element)) != 0) run_key = key(MODE_IN, element);
  for (VARIABLE p : b->PARAMETERS) {
    const uint64_t k = key(p->BINDING->MODE, p->BINDING->TYPE);
    if (run != 0 && k == run_key) {
      ++run;
      continue;
    }
    if (run != 0) h = mix(mix(h, run_key), run);
    run_key = k;
    run = 1;
  }
  if (run != 0) h = mix(mix(h, run_key), run);
  return h != 0 ? h : 1;
}

// --------------------------------------------------- refused "with" functions

bool allowed_kind(uint64_t name, KIND kind) {
  if (name == NAME_SUCC() || name == NAME_PRED())
    return kind == KIND_ENUMERATION || kind == KIND_CASCADE || kind == KIND_NUMERAL;
  return kind == KIND_ENUMERATION || kind == KIND_CASCADE || kind == KIND_SINGLETON; // FIRST, LAST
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

// The number of parameters, counted up to 3.
uint32_t arity(VARIABLE_LIST l) {
  uint32_t n = 0;
  for (; n < 3 && l->TAG == TAG_CONS; l = l->TAIL) ++n;
  return n;
}

enum class STANDARD_OPERATION { NONE, COMPARISON, HASH, PRED_SUCC, STRING };

// The standard operation that F's name names: the first rule whose name
// test holds decides.
STANDARD_OPERATION standard_operation(FUNCTION f) {
  if (is_comparison_symbol(f->NAME.TEXT)) return STANDARD_OPERATION::COMPARISON;
  const uint64_t name = f->NAME.UPPER;
  if (name == NAME_HASH() || name == NAME_ORD()) return STANDARD_OPERATION::HASH;
  if (name == NAME_PRED() || name == NAME_SUCC()) return STANDARD_OPERATION::PRED_SUCC;
  if (name == NAME_STRING()) return STANDARD_OPERATION::STRING;
  return STANDARD_OPERATION::NONE;
}

// The type whose standard operation F is, or null.
TYPE owner_of_type_function(FUNCTION f) {
  const STANDARD_OPERATION operation = standard_operation(f);
  if (operation == STANDARD_OPERATION::NONE) return nullptr;
  const FUNCTION_BINDING b = f->BINDING;
  if (b->RESULT_TYPE.TAG != TAG_PRESENT || b->EVENTS->TAG != TAG_NIL) return nullptr;
  const TYPE result = b->RESULT_TYPE.TYPE;
  const VARIABLE_LIST p = b->PARAMETERS;
  switch (operation) {
  case STANDARD_OPERATION::COMPARISON:
    return is_type(result, GET_BOOL_TYPE()) && arity(p) == 2 &&
                   parameter_type(p)->BINDING == parameter_type(p->TAIL)->BINDING
               ? parameter_type(p)
               : nullptr;
  case STANDARD_OPERATION::HASH:
    return is_type(result, GET_NAT_TYPE()) && arity(p) == 1 ? parameter_type(p) : nullptr;
  case STANDARD_OPERATION::PRED_SUCC:
    return arity(p) == 1 && parameter_type(p)->BINDING == result->BINDING ? result : nullptr;
  case STANDARD_OPERATION::STRING:
    return is_type(result, GET_STRING_TYPE()) && arity(p) == 1 ? parameter_type(p) : nullptr;
  case STANDARD_OPERATION::NONE: break;
  }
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

// The calls of a routine's clauses and body, or of a predicate type's
// condition, bare names that variable binding made calls included.
void check_calls_in(OCCURRENCES<FUNCTION_OCCURRENCE> occurrences) {
  for (const auto &o : occurrences) {
    switch (o.KIND) {
    case FUNCTION_OCCURRENCE::CALL: check_called(o.function(), false); break;
    case FUNCTION_OCCURRENCE::BARE_CALL: check_called(o.function(), true); break;
    }
  }
}

// The phase's run: the functions filed by profile hash so far, and whether
// a refused "with" function was removed from its type's list.
class FUNCTION_DECLARATIONS {
public:
  void declare_module_functions(MODULE_BINDING b) {
    const FUNCTION_LIST w = b->WITH_FUNCTIONS;
    const auto declare_one = [this, w](FUNCTION f) { declare(f, w); };
    for (TYPE t : b->TYPES) {
      VISIT_ROUTINES(t->BINDING->CONSTRUCTORS, declare_one);
      // Walks the list as it was: a refused function may be removed from it.
      VISIT_ROUTINES(t->BINDING->WITH_FUNCTIONS, declare_one);
    }
    VISIT_ROUTINES(b->FUNCTIONS, declare_one);
  }

  // The calls of a module's routines.  The "with" functions of a type are
  // those of its list, from which the declaration pass may have removed
  // some: when it removed none, they are those that the walk met.
  void check_module_calls(MODULE_BINDING b) const {
    for (TYPE t : b->TYPES) {
      const TYPE_BINDING tb = t->BINDING;
      for (uint32_t condition : WALKED_CONDITION(tb)) check_calls_in(OCCURRENCES_AT<FUNCTION_OCCURRENCE>(condition));
      if (removed_any_) {
        for (FUNCTION f : tb->WITH_FUNCTIONS) check_calls_in(OCCURRENCES_OF<FUNCTION_OCCURRENCE>(f->BINDING));
      } else {
        for (uint32_t f : WALKED_WITH_FUNCTIONS(tb)) check_calls_in(OCCURRENCES_AT<FUNCTION_OCCURRENCE>(f));
      }
    }
    for (uint32_t f : WALKED_FUNCTIONS(b)) check_calls_in(OCCURRENCES_AT<FUNCTION_OCCURRENCE>(f));
    for (uint32_t p : WALKED_PROCESSES(b)) check_calls_in(OCCURRENCES_AT<FUNCTION_OCCURRENCE>(p));
  }

private:
  // Declares F among the overloads of its name (W: the functions named in
  // the "with" clause of F's module header).
  void declare(FUNCTION f, FUNCTION_LIST w) {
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

  // Files F under its profile hash, after the one filed last there.
  void file(FUNCTION f) {
    uint32_t &latest = latest_by_profile_.at(profile_hash(f), 0);
    filed_.push_back({f, latest});
    latest = static_cast<uint32_t>(filed_.size());
  }

  // Message 71 at F for each function of its name and profile declared
  // before it, the latest first.  A function is filed only once its name
  // has a second function: most names have one.
  void check_profile(FUNCTION f) {
    const FUNCTION_LIST earlier = BIND_TABLE_GET_FUNCTIONS(f->NAME.UPPER);
    if (earlier->TAG == TAG_NIL) return;
    if (earlier->TAIL->TAG == TAG_NIL) file(earlier->HEAD);
    const bool constructor = f->BINDING->CONSTRUCTOR;
    const uint32_t *latest = latest_by_profile_.find(profile_hash(f));
    for (uint32_t k = latest != nullptr ? *latest : 0; k != 0; k = filed_[k - 1].previous) {
      const FUNCTION g = filed_[k - 1].function;
      if (g->NAME.UPPER != f->NAME.UPPER || !IS_SAME_PROFILE(f->BINDING, g->BINDING)) continue;
      const SOURCE_LOCATION at = g->NAME.LOCATION;
      REPORT(MSG_ALREADY_DEFINED, f->NAME.LOCATION, constructor ? "constructor function" : "function",
             SPELLING_TEXT(f->NAME), constructor ? "" : " with the same profile", file_of(at), line_of(at));
    }
    file(f);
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
      removed_any_ = true;
    } else {
      REPORT(MSG_FORBIDDEN_WITH_FUNCTION, f->NAME.LOCATION, "forbidden", SPELLING_TEXT(f->NAME), "type",
             SPELLING_TEXT(t->NAME));
    }
    return true;
  }

  // The functions declared so far, each with the one declared before it
  // under the same profile hash (an index into FILED_ plus one, 0 for
  // none), and the latest under each hash.
  struct FILED_FUNCTION {
    FUNCTION function;
    uint32_t previous;
  };
  std::vector<FILED_FUNCTION> filed_;
  HASH_INDEX latest_by_profile_;
  bool removed_any_ = false;
};

} // namespace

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
  FUNCTION_DECLARATIONS run;
  for (MODULE m : PROGRAM_MODULE_LIST) run.declare_module_functions(m->BINDING);
  for (MODULE m : PROGRAM_MODULE_LIST) run.check_module_calls(m->BINDING);
  FORGET_OCCURRENCES(); // the last phase that reads them
}
