// Overload resolution of calls, and the matching of offers against channel
// profiles.
//
// A call's candidates are the functions that the binding table holds for
// its name (every overload, the one declared last first).  Upward,
// COMPUTE_CALL_TYPES keeps the result types of those whose profile the
// actual parameters fit; downward, RESOLVE_CALL filters them again with the
// one type the context chose, binds the call to the single survivor and
// resolves the actual parameters with its formals' types.
//
// A profile is matched left to right against the formals not yet taken
// (remaining_formals.h): a named argument takes the formal of its name, a
// positional one the first formal not yet taken.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checks/function_lookup.h"
#include "checks/typing_support.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "tree/array_constructor.h"

using namespace typing;

namespace {

// The formal's type is among the argument's candidates; for "?X" and "!?X"
// the candidate is X's declared type.
bool argument_admits(TYPE formal, const ARGUMENT &a) {
  switch (a.TAG) {
  case TAG_A_VALUE: return TYPE_SET_CONTAINS(formal, TYPES_OF_VALUE(a.A_VALUE.VALUE));
  case TAG_A_PATTERN: return TYPE_SET_CONTAINS(formal, TYPES_OF_PATTERN(a.A_PATTERN.PATTERN));
  case TAG_A_RESULT: return same_name(formal, type_of(a.A_RESULT.VARIABLE));
  case TAG_A_VALUE_RESULT: return same_name(formal, type_of(a.A_VALUE_RESULT.VARIABLE));
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// The candidate types of the actual parameters of one call, asked of every
// overload of its name: an argument whose set is long (a NIL, which may be
// of every list type) is hashed once, so that each overload costs the same
// whatever the number of list types.
class ARGUMENT_TYPES {
public:
  explicit ARGUMENT_TYPES(ARGUMENT_LIST arguments) {
    bool some_long = false;
    for (const ARGUMENT &a : arguments) {
      const TYPE_SET s = argument_set(a);
      some_long = some_long || (s.TAG == TAG_SOME_TYPES && is_long(types_of(s)));
    }
    if (!some_long) return;
    for (const ARGUMENT &a : arguments) sets_.emplace_back(argument_set(a));
  }

  // Whether FORMAL is among the candidates of A, the POSITION-th argument.
  bool admits(uint32_t position, TYPE formal, const ARGUMENT &a) const {
    if (position < sets_.size()) return sets_[position].contains(formal);
    return argument_admits(formal, a);
  }

  // The candidates of A, as argument_admits sees them.
  static TYPE_SET argument_set(const ARGUMENT &a) {
    switch (a.TAG) {
    case TAG_A_VALUE: return TYPES_OF_VALUE(a.A_VALUE.VALUE);
    case TAG_A_PATTERN: return TYPES_OF_PATTERN(a.A_PATTERN.PATTERN);
    case TAG_A_RESULT: return single_type_set(type_of(a.A_RESULT.VARIABLE));
    case TAG_A_VALUE_RESULT: return single_type_set(type_of(a.A_VALUE_RESULT.VARIABLE));
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

private:
  // One index per argument when some set is long, else none.
  std::vector<TYPE_SET_INDEX> sets_;
};

// MATCH_ARGUMENTS, each argument's type tested by ADMITS.
template <typename ADMITS>
bool match_arguments(ARGUMENT_LIST arguments, bool ellipsis, VARIABLE_LIST formals,
                     ADMITS admits) {
  uint32_t position = 0;
  REMAINING_VARIABLES remaining(formals);
  for (const ARGUMENT &a : arguments) {
    const VARIABLE formal = MATCH_ARGUMENT_FORMAL(remaining, a);
    if (formal == nullptr) return false;
    if (!admits(position++, type_of(formal), a)) return false;
  }
  return ellipsis || remaining.empty();
}

// MATCH_ARGUMENTS against the COUNT parameters that D, an array's
// constructor, will have, of type ELEMENT and mode "in", without making
// them: a named argument takes the parameter of its name, a positional one
// the first not taken, which lies past every one that a positional argument
// took.
template <typename ADMITS>
bool match_pending_parameters(FUNCTION_BINDING d, uint64_t count, TYPE element, ARGUMENT_LIST arguments,
                              bool ellipsis, ADMITS admits) {
  uint32_t position = 0;
  uint64_t next = 0; // every parameter before it is taken
  std::unordered_set<uint64_t> named;
  for (const ARGUMENT &a : arguments) {
    const VARIABLE_OPTION formal = GET_ARGUMENT_FORMAL(a);
    if (formal.TAG == TAG_PRESENT) {
      uint64_t k;
      if (!PENDING_PARAMETER_NAMED(d, formal.VARIABLE->NAME.UPPER, k) || k < next || !named.insert(k).second)
        return false;
    } else {
      while (named.count(next) != 0) ++next;
      if (next == count) return false;
      ++next;
    }
    if (!IS_MODE_COMPATIBLE(MODE_IN, a) || !admits(position++, element, a)) return false;
  }
  return ellipsis || position == count;
}

// MATCH_ARGUMENTS against the parameters of D.
template <typename ADMITS>
bool match_profile(FUNCTION_BINDING d, ARGUMENT_LIST arguments, bool ellipsis, ADMITS admits) {
  TYPE element;
  if (const uint64_t count = PENDING_PARAMETERS(d, element))
    return match_pending_parameters(d, count, element, arguments, ellipsis, admits);
  return match_arguments(arguments, ellipsis, d->PARAMETERS, admits);
}

// The overloads of a name grouped by the name of their result type and of
// the types of their first parameters.  An overload fits a call only if
// the context admits its result type and, for every positional argument
// before which all are positional, the parameter at the same place has one
// of that argument's types: so when the context or such an argument admits
// a few types only, only the overloads of those groups are looked at, in
// list order.  Made for long lists of overloads (with N list types, HEAD,
// CONS, "==" ... have N each) and kept while the phase runs, one per list.
class OVERLOAD_INDEX {
public:
  explicit OVERLOAD_INDEX(FUNCTION_LIST overloads) {
    for (FUNCTION f : overloads) {
      const uint32_t position = functions_.size();
      functions_.push_back(f);
      const FUNCTION_BINDING d = f->BINDING;
      if (d->RESULT_TYPE.TAG == TAG_PRESENT)
        by_result_[d->RESULT_TYPE.TYPE->NAME.UPPER].push_back(position);
      uint32_t place = 0;
      TYPE element;
      if (const uint64_t count = PENDING_PARAMETERS(d, element)) {
        for (; place < count && place < INDEXED_PLACES; ++place)
          by_parameter_type_[place][element->NAME.UPPER].push_back(position);
        continue;
      }
      if (d->PARAMETERS->TAG == TAG_NIL) without_parameters_.push_back(position);
      for (VARIABLE_LIST p = d->PARAMETERS; p->TAG == TAG_CONS && place < INDEXED_PLACES;
           p = p->TAIL)
        by_parameter_type_[place++][type_of(p->HEAD)->NAME.UPPER].push_back(position);
    }
  }

  // The overloads that a call of arguments A in a context admitting
  // EXPECTED may fit, in list order; false when nothing narrows them down.
  // Of the groups that the context and the leading positional arguments
  // allow, the smallest is taken.
  bool narrow(ARGUMENT_LIST a, bool ellipsis, TYPE_SET expected,
              std::vector<FUNCTION> &fitting) const {
    // Without arguments, only the overloads without parameters fit.
    const bool constant = a->TAG == TAG_NIL && !ellipsis;
    const GROUPS *best_groups = nullptr;
    TYPE_LIST best_types = nullptr;
    size_t best_size = constant ? without_parameters_.size() : functions_.size();
    const auto consider = [&](const GROUPS &groups, TYPE_SET s) {
      if (s.TAG != TAG_SOME_TYPES || is_long(types_of(s))) return;
      const size_t size = group_size(groups, types_of(s));
      if (size >= best_size) return;
      best_groups = &groups;
      best_types = types_of(s);
      best_size = size;
    };
    consider(by_result_, expected);
    uint32_t place = 0;
    for (const ARGUMENT &argument : a) {
      if (place == INDEXED_PLACES || GET_ARGUMENT_FORMAL(argument).TAG == TAG_PRESENT) break;
      consider(by_parameter_type_[place++], ARGUMENT_TYPES::argument_set(argument));
    }
    if (best_groups != nullptr) {
      add_groups(*best_groups, best_types, fitting);
    } else if (constant) {
      add(without_parameters_, fitting);
    } else {
      return false;
    }
    return true;
  }

private:
  typedef std::unordered_map<uint64_t, std::vector<uint32_t>> GROUPS;

  // The places of parameters by whose types the overloads are grouped.
  static constexpr uint32_t INDEXED_PLACES = 2;

  void add(const std::vector<uint32_t> &positions, std::vector<FUNCTION> &fitting) const {
    for (uint32_t position : positions) fitting.push_back(functions_[position]);
  }

  static const std::vector<uint32_t> *group(const GROUPS &groups, TYPE t) {
    const auto found = groups.find(t->NAME.UPPER);
    return found != groups.end() ? &found->second : nullptr;
  }

  static size_t group_size(const GROUPS &groups, TYPE_LIST types) {
    size_t size = 0;
    for (TYPE t : types)
      if (const std::vector<uint32_t> *g = group(groups, t)) size += g->size();
    return size;
  }

  // The overloads of the groups of the names of TYPES, in list order, each
  // once: a candidate set may name one type twice (the field of one name in
  // two record types), and its group is then met twice.
  void add_groups(const GROUPS &groups, TYPE_LIST types, std::vector<FUNCTION> &fitting) const {
    if (is_single(types)) {
      if (const std::vector<uint32_t> *g = group(groups, types->HEAD)) add(*g, fitting);
      return;
    }
    std::vector<uint32_t> positions;
    for (TYPE t : types)
      if (const std::vector<uint32_t> *g = group(groups, t))
        positions.insert(positions.end(), g->begin(), g->end());
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    add(positions, fitting);
  }

  std::vector<FUNCTION> functions_;
  std::vector<uint32_t> without_parameters_;
  GROUPS by_result_, by_parameter_type_[INDEXED_PLACES];
};

// Lists of overloads longer than this are indexed.
constexpr uint32_t INDEXED_OVERLOADS = 16;

// The candidate types of the calls without parameters of each name with
// many overloads (every NIL is one, and may be of every list type),
// computed once per name while the phase runs: candidate lists are never
// changed in place, so the calls share them.
class CONSTANT_CALL_TYPES {
public:
  bool find(uint64_t name, TYPE_SET &types) const {
    const auto found = types_.find(name);
    if (found == types_.end()) return false;
    types = found->second;
    return true;
  }
  void add(uint64_t name, TYPE_SET types) {
    types_.emplace(name, types);
    if (types.TAG == TAG_SOME_TYPES) SHARE_TYPE_LIST(types_of(types));
  }

private:
  std::unordered_map<uint64_t, TYPE_SET> types_;
};

// The overload that the upward pass found for a call when it was the only
// one that the call's events and arguments fit, whatever the context
// (computed against ANY_TYPE): the downward pass then chooses it, if the
// context admits its result type, or nothing, without selecting again
// (the overloads and the candidates of the arguments are the same).  Kept
// in a table indexed by the address of the call's FUNCTION node, one call
// per slot: a call whose slot another call took is selected again.  A call
// is known by its FUNCTION node and its lists: the calls that typing makes
// for coercions share the conversion function's node.
class ONLY_FITTING {
public:
  // CALL's only fitting overload F, or none when F is null.
  void remember(const CALL_SITE &call, FUNCTION f) {
    SLOT &s = slots_[index(call.function)];
    if (f != nullptr) {
      s = {call.function, call.junctions, call.arguments, f};
    } else if (holds(s, call)) {
      s = {};
    }
  }
  FUNCTION find(const CALL_SITE &call) const {
    const SLOT &s = slots_[index(call.function)];
    return holds(s, call) ? s.overload : nullptr;
  }

private:
  struct SLOT {
    FUNCTION function;
    JUNCTION_LIST junctions;
    ARGUMENT_LIST arguments;
    FUNCTION overload;
  };
  static constexpr size_t SLOTS = 4096;
  // References count 8-byte units; nodes are at least two units apart.
  static size_t index(FUNCTION f) { return f.OFFSET() % SLOTS; }
  static bool holds(const SLOT &s, const CALL_SITE &call) {
    return s.function == call.function && s.junctions == call.junctions &&
           s.arguments == call.arguments;
  }

  SLOT slots_[SLOTS] = {};
};

} // namespace

// The run's part: the index of each long list of overloads, the candidate
// types of calls without parameters and the only fitting overloads.
struct typing::CALL_CACHES {
  std::unordered_map<FUNCTION_LIST, OVERLOAD_INDEX> overload_indexes;
  CONSTANT_CALL_TYPES constant_call_types;
  ONLY_FITTING only_fitting;
};

RUN_PART<CALL_CACHES> typing::NEW_CALL_CACHES() { return RUN_PART<CALL_CACHES>(new CALL_CACHES()); }
void typing::DROP_PART::operator()(CALL_CACHES *part) const { delete part; }

namespace {

// The index of a long list of overloads, made on first use.
const OVERLOAD_INDEX &index_of(CALL_CACHES &calls, FUNCTION_LIST overloads) {
  auto found = calls.overload_indexes.find(overloads);
  if (found == calls.overload_indexes.end())
    found = calls.overload_indexes.emplace(overloads, OVERLOAD_INDEX(overloads)).first;
  return found->second;
}

bool is_long_list(FUNCTION_LIST l) {
  for (uint32_t n = 0; n <= INDEXED_OVERLOADS; n++, l = l->TAIL)
    if (l->TAG == TAG_NIL) return false;
  return true;
}

// What a selection of overloads finds.
struct SELECTION {
  TYPE_SET types;        // the result types of the matches (VOID_TYPE for procedures)
  FUNCTION_LIST matches; // the matches, the last candidate first, when asked for
  FUNCTION single;       // the match when there is exactly one, else null
};

// The profile filter of SELECT_FUNCTIONS_BY_PROFILE over FUNCTIONS (a list
// or a vector, in the order of the candidates), each argument's type
// tested by ADMITS; the matching declarations are listed only when
// KEEP_MATCHES (the upward pass needs their result types alone).
template <typename FUNCTIONS, typename ADMITS>
SELECTION select_from(const FUNCTIONS &functions, JUNCTION_LIST j, ARGUMENT_LIST a,
                      bool junction_ellipsis, bool argument_ellipsis, TYPE_SET expected,
                      bool non_predefined_only, bool keep_matches, ADMITS admits) {
  SELECTION found{EMPTY_TYPE_SET(), xFUNCTION_LIST_NIL(), nullptr};
  TYPE_LIST_BUILDER results;
  uint32_t count = 0;
  for (FUNCTION f : functions) {
    const FUNCTION_BINDING d = f->BINDING;
    if (non_predefined_only && d->ORIGIN == ORIGIN_PREDEFINED) continue;
    const bool procedure = d->RESULT_TYPE.TAG == TAG_ABSENT;
    if (procedure ? expected.TAG != TAG_VOID_TYPE
                  : !TYPE_SET_CONTAINS(d->RESULT_TYPE.TYPE, expected))
      continue;
    if (!MATCH_JUNCTIONS(j, junction_ellipsis, d->EVENTS)) continue;
    if (!match_profile(d, a, argument_ellipsis, admits)) continue;
    if (keep_matches) found.matches = xFUNCTION_LIST_CONS(f, found.matches);
    found.single = count++ == 0 ? f : nullptr;
    if (procedure) {
      found.types = VOID_TYPE();
    } else {
      results.insert(d->RESULT_TYPE.TYPE);
    }
  }
  if (results.list()->TAG == TAG_CONS) found.types = SOME_TYPES(results.list());
  return found;
}

// SELECT_FUNCTIONS_BY_PROFILE, listing the matches only when KEEP_MATCHES.
// A long list of overloads is narrowed down through its index, and the
// long candidate sets of the arguments are hashed.
SELECTION select_by_profile(FUNCTION_LIST candidates, JUNCTION_LIST j, ARGUMENT_LIST a,
                            bool junction_ellipsis, bool argument_ellipsis, TYPE_SET expected,
                            bool non_predefined_only, bool keep_matches) {
  if (!is_long_list(candidates))
    return select_from(candidates, j, a, junction_ellipsis, argument_ellipsis, expected,
                       non_predefined_only, keep_matches,
                       [](uint32_t, TYPE formal, const ARGUMENT &argument) {
                         return argument_admits(formal, argument);
                       });
  const ARGUMENT_TYPES argument_types(a);
  const auto admits = [&argument_types](uint32_t position, TYPE formal, const ARGUMENT &argument) {
    return argument_types.admits(position, formal, argument);
  };
  std::vector<FUNCTION> fitting;
  fitting.reserve(INDEXED_OVERLOADS);
  TYPING_CONTEXT *run = context();
  if (run != nullptr && index_of(*run->calls, candidates).narrow(a, argument_ellipsis, expected, fitting))
    return select_from(fitting, j, a, junction_ellipsis, argument_ellipsis, expected,
                       non_predefined_only, keep_matches, admits);
  return select_from(candidates, j, a, junction_ellipsis, argument_ellipsis, expected,
                     non_predefined_only, keep_matches, admits);
}

// The event of the formal that the junction stands for, taken out of
// FORMALS; false when there is none.
bool match_junction_formal(REMAINING_EVENTS &formals, const JUNCTION &j, EVENT &formal) {
  if (j.FORMAL.TAG == TAG_PRESENT) return formals.take_by_name(j.FORMAL.EVENT->NAME.UPPER, formal);
  return formals.take_first(formal);
}

bool is_infix_operand(const ARGUMENT &a, uint64_t text) {
  if (a.TAG == TAG_A_VALUE && a.A_VALUE.VALUE->TAG == TAG_V_CALL) {
    const VALUE v = a.A_VALUE.VALUE;
    return v->V_CALL.INFIX && !v->V_CALL.PARENTHESISED && v->V_CALL.FUNCTION->NAME.TEXT != text;
  }
  if (a.TAG == TAG_A_PATTERN && a.A_PATTERN.PATTERN->TAG == TAG_D_CALL) {
    const PATTERN p = a.A_PATTERN.PATTERN;
    return p->D_CALL.INFIX && !p->D_CALL.PARENTHESISED && p->D_CALL.FUNCTION->NAME.TEXT != text;
  }
  return false;
}

// Whether the operator priorities of an infix call need checking: it is an
// operand of another operator without parentheses, or one of its operands
// is.
bool needs_priority_check(const CALL_SITE &call, FUNCTION_OPTION enclosing) {
  if (!call.infix) return false;
  const uint64_t text = call.function->NAME.TEXT;
  if (!call.parenthesised && enclosing.TAG == TAG_PRESENT && enclosing.FUNCTION->NAME.TEXT != text)
    return true;
  const ARGUMENT_LIST a = call.arguments;
  if (a->TAG == TAG_NIL || a->TAIL->TAG == TAG_NIL) impossible("typing_calls.cpp", __LINE__);
  return is_infix_operand(a->HEAD, text) || is_infix_operand(a->TAIL->HEAD, text);
}

// A new unbound occurrence of F's name, written afresh at F's location.
FUNCTION copy_function_name(FUNCTION f) {
  return xFUNCTION(MAKE_SPELLING(SPELLING_TEXT(f->NAME), f->NAME.LOCATION), nullptr);
}

// Message 137 and its explanation, which lists every overload of the name.
void report_incorrect_profile(const CALL_SITE &call, TYPE_SET expected) {
  REPORT(MSG_FUNCTION_INCORRECT_PROFILE, call.function->NAME.LOCATION, name_of(call.function));
  EXPLAIN_FUNCTION_PROFILE(call.context, call.result, call.function, call.junctions, call.arguments,
                           call.infix, call.junction_ellipsis, call.argument_ellipsis, expected,
                           overloads_of(call.function));
}

// Message 122 or 137 for a call that no overload fits inside the function
// G of the "with" clause of OWNER (functions that expansion generated):
// when the call compares two values of one element type T1 that lacks the
// function, the omission is blamed on T1, once per type and name.
void report_missing_type_function(const CALL_SITE &call, TYPE_SET expected, TYPE owner,
                                  FUNCTION g) {
  if (call.junctions->TAG == TAG_CONS) library_assertion_failed(MOLVEN_LIB_KIND_ASSERT);
  const ARGUMENT_LIST a = call.arguments;
  const bool applies = expected.TAG == TAG_ANY_TYPE && a->TAG == TAG_CONS &&
                       a->TAIL->TAG == TAG_CONS && a->HEAD.TAG == TAG_A_VALUE &&
                       a->TAIL->HEAD.TAG == TAG_A_VALUE;
  TYPE t1 = nullptr, t2 = nullptr;
  if (applies) {
    t1 = TYPE_OF_VALUE(a->HEAD.A_VALUE.VALUE);
    t2 = TYPE_OF_VALUE(a->TAIL->HEAD.A_VALUE.VALUE);
  }
  if (!applies || (!same_name(t1, t2) && !same_name(owner, t2))) {
    report_incorrect_profile(call, expected);
    return;
  }
  if (HAS_TYPE_FUNCTION(t1, call.function->NAME.UPPER)) return;
  t1->BINDING->TYPE_FUNCTIONS =
      xFUNCTION_LIST_CONS(copy_function_name(call.function), t1->BINDING->TYPE_FUNCTIONS);
  const SOURCE_LOCATION at =
      g->NAME.LOCATION != NO_LOCATION() ? g->NAME.LOCATION : owner->NAME.LOCATION;
  // Who needs the function: the INSERT of a set or sorted list, or another
  // function of the "with" clause.
  std::string needed_by = std::string("clause \"with ") + name_of(g) + "\" of";
  if (g->NAME.UPPER == NAME_INSERT()) {
    const uint32_t scheme = owner->BINDING->SCHEME.TAG;
    if (scheme == TAG_SCHEME_SET) {
      needed_by = "set";
    } else if (scheme == TAG_SCHEME_SORTED_LIST) {
      needed_by = "sorted list";
    } else {
      impossible("typing_calls.cpp", __LINE__);
    }
  }
  REPORT(MSG_LACKS_FUNCTION_FOR_TYPE, at, name_of(t1), name_of(call.function), needed_by.c_str(),
         name_of(owner));
}

// No overload fits the call: message 137, or inside a function of a type's
// "with" clause the rule of the missing function.  Kept out of line, so
// that the frames of the recursive typing walk stay small.
[[gnu::noinline]] void report_no_overload(const CALL_SITE &call, TYPE_SET expected) {
  const ROUTINE routine = current_routine();
  const TYPE_OPTION owner = routine.owner_type;
  const FUNCTION_OPTION function = routine.function;
  if ((owner.TAG == TAG_PRESENT) != (function.TAG == TAG_PRESENT))
    impossible("typing_calls.cpp", __LINE__);
  if (owner.TAG == TAG_PRESENT) {
    report_missing_type_function(call, expected, owner.TYPE, function.FUNCTION);
  } else {
    report_incorrect_profile(call, expected);
  }
}


} // namespace

CALL_SITE CALL_OF_VALUE(VALUE v) {
  CALL_SITE call;
  call.function = v->V_CALL.FUNCTION;
  call.junctions = v->V_CALL.JUNCTIONS;
  call.arguments = v->V_CALL.ARGUMENTS;
  call.infix = v->V_CALL.INFIX;
  call.parenthesised = v->V_CALL.PARENTHESISED;
  call.junction_ellipsis = v->V_CALL.JUNCTION_ELLIPSIS;
  call.argument_ellipsis = v->V_CALL.ARGUMENT_ELLIPSIS;
  call.context = "value";
  call.result = ABSENT_VARIABLE();
  return call;
}

CALL_SITE CALL_OF_PATTERN(PATTERN p) {
  CALL_SITE call;
  call.function = p->D_CALL.FUNCTION;
  call.junctions = xJUNCTION_LIST_NIL();
  call.arguments = p->D_CALL.ARGUMENTS;
  call.infix = p->D_CALL.INFIX;
  call.parenthesised = p->D_CALL.PARENTHESISED;
  call.junction_ellipsis = false;
  call.argument_ellipsis = p->D_CALL.ARGUMENT_ELLIPSIS;
  call.context = "pattern";
  call.result = ABSENT_VARIABLE();
  return call;
}

// ------------------------------------------------------- profile matching

FUNCTION_LIST SELECT_FUNCTIONS_BY_PROFILE(FUNCTION_LIST candidates, JUNCTION_LIST j,
                                          ARGUMENT_LIST a, bool junction_ellipsis,
                                          bool argument_ellipsis, TYPE_SET &types,
                                          TYPE_SET expected, bool non_predefined_only) {
  const SELECTION found = select_by_profile(candidates, j, a, junction_ellipsis, argument_ellipsis,
                                            expected, non_predefined_only, true);
  types = found.types;
  return found.matches;
}

bool MATCH_JUNCTIONS(JUNCTION_LIST junctions, bool ellipsis, EVENT_LIST formals) {
  // Most calls pass no events.
  if (junctions->TAG == TAG_NIL) return ellipsis || formals->TAG == TAG_NIL;
  REMAINING_EVENTS remaining(formals);
  for (const JUNCTION &j : junctions) {
    EVENT formal;
    if (!match_junction_formal(remaining, j, formal)) return false;
    if (!SAME_CHANNEL(formal->BINDING->CHANNEL, j.ACTUAL->BINDING->CHANNEL, COMPARISON_BINDING))
      return false;
  }
  return ellipsis || remaining.empty();
}

bool MATCH_ARGUMENTS(ARGUMENT_LIST arguments, bool ellipsis, VARIABLE_LIST formals) {
  return match_arguments(arguments, ellipsis, formals,
                         [](uint32_t, TYPE formal, const ARGUMENT &a) {
                           return argument_admits(formal, a);
                         });
}

bool MATCH_PROFILE(FUNCTION_BINDING d, ARGUMENT_LIST arguments, bool ellipsis) {
  return match_profile(d, arguments, ellipsis, [](uint32_t, TYPE formal, const ARGUMENT &a) {
    return argument_admits(formal, a);
  });
}

VARIABLE MATCH_ARGUMENT_FORMAL(REMAINING_VARIABLES &formals, const ARGUMENT &a) {
  const VARIABLE_OPTION named = GET_ARGUMENT_FORMAL(a);
  VARIABLE formal;
  const bool taken = named.TAG == TAG_PRESENT
                         ? formals.take_by_name(named.VARIABLE->NAME.UPPER, formal)
                         : formals.take_first(formal);
  if (!taken) return nullptr;
  const MODE m = formal->BINDING->MODE;
  if (m != MODE_VAR && !IS_MODE_COMPATIBLE(m, a)) return nullptr;
  return formal;
}

bool IS_MODE_COMPATIBLE(MODE m, ARGUMENT a) {
  switch (a.TAG) {
  case TAG_A_VALUE:
  case TAG_A_PATTERN: return IS_IN_MODE(m);
  case TAG_A_RESULT: return IS_OUT_MODE(m);
  case TAG_A_VALUE_RESULT: return m == MODE_IN_OUT;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// ------------------------------------------------------------------ calls

TYPE_SET COMPUTE_CALL_TYPES(const CALL_SITE &call, TYPE_SET expected) {
  NOTE_CALL_JUNCTIONS(call.junctions, call.junction_ellipsis);
  const bool events_checked = ARE_EXCEPTION_JUNCTIONS(call.junctions);
  const bool arguments_typed = COMPUTE_ARGUMENT_TYPES(call.arguments);
  if (!events_checked || !arguments_typed) return EMPTY_TYPE_SET();
  const FUNCTION_LIST overloads = overloads_of(call.function);
  const bool constant = call.junctions->TAG == TAG_NIL && call.arguments->TAG == TAG_NIL &&
                        !call.junction_ellipsis && !call.argument_ellipsis &&
                        expected.TAG == TAG_ANY_TYPE && is_long_list(overloads);
  CALL_CACHES *calls = context() != nullptr ? context()->calls.get() : nullptr;
  TYPE_SET types;
  FUNCTION single = nullptr;
  if (!constant || calls == nullptr || !calls->constant_call_types.find(call.function->NAME.UPPER, types)) {
    const SELECTION found = select_by_profile(overloads, call.junctions, call.arguments,
                                              call.junction_ellipsis, call.argument_ellipsis,
                                              expected, false, false);
    types = found.types;
    single = found.single;
    if (constant && calls != nullptr) calls->constant_call_types.add(call.function->NAME.UPPER, types);
  }
  if (calls != nullptr) calls->only_fitting.remember(call, expected.TAG == TAG_ANY_TYPE ? single : nullptr);
  if (IS_EMPTY_TYPE_SET(types)) report_no_overload(call, expected);
  return types;
}

void NOTE_CALL_JUNCTIONS(JUNCTION_LIST junctions, bool ellipsis) {
  TYPING_CONTEXT *run = context();
  if (run == nullptr) return;
  if (ellipsis) run->junctions_all_positional = false;
  for (const JUNCTION &j : junctions)
    if (j.FORMAL.TAG == TAG_PRESENT) run->junctions_all_positional = false;
}

void RESOLVE_CALL(const CALL_SITE &call, FUNCTION_OPTION enclosing, TYPE_SET expected) {
  FUNCTION_LIST matches;
  const TYPING_CONTEXT *run = context();
  const FUNCTION f = expected.TAG != TAG_VOID_TYPE && run != nullptr ? run->calls->only_fitting.find(call) : nullptr;
  if (f != nullptr) {
    // The selection below would find F, when the context admits its type,
    // and nothing else (procedures fit no context but VOID_TYPE).
    matches = TYPE_SET_CONTAINS(f->BINDING->RESULT_TYPE.TYPE, expected)
                  ? xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_NIL())
                  : xFUNCTION_LIST_NIL();
  } else {
    TYPE_SET ignored;
    matches = SELECT_FUNCTIONS_BY_PROFILE(overloads_of(call.function), call.junctions,
                                          call.arguments, call.junction_ellipsis,
                                          call.argument_ellipsis, ignored, expected, false);
  }
  if (!is_single(matches)) {
    REPORT(MSG_AMBIGUOUS_CALL, call.function->NAME.LOCATION, name_of(call.function));
    EXPLAIN_AMBIGUOUS_FUNCTION_CALL(call.context, call.result, call.function, call.junctions,
                                    call.arguments, call.infix, call.junction_ellipsis,
                                    call.argument_ellipsis, matches, expected);
    return;
  }
  const FUNCTION g = matches->HEAD;
  CHECK_INFIX_OPERATOR_PRIORITY(needs_priority_check(call, enclosing), call.function->NAME,
                                g->NAME);
  call.function->BINDING = g->BINDING;
  RESOLVE_ARGUMENT_TYPES(call.arguments, PARAMETERS_OF(g->BINDING),
                         call.infix ? PRESENT_FUNCTION(call.function) : ABSENT_FUNCTION());
}

// ------------------------------------------------------- channel profiles

bool MATCHES_CHANNEL_PROFILE(VARIABLE_LIST profile, ARGUMENT_LIST offers, bool ellipsis) {
  REMAINING_VARIABLES remaining(profile);
  for (const ARGUMENT &offer : offers) {
    const VARIABLE_OPTION named = GET_ARGUMENT_FORMAL(offer);
    VARIABLE parameter;
    const bool taken = named.TAG == TAG_PRESENT
                           ? remaining.take_by_name(named.VARIABLE->NAME.UPPER, parameter)
                           : remaining.take_first(parameter);
    if (!taken || !argument_admits(type_of(parameter), offer)) return false;
  }
  return remaining.empty() || ellipsis;
}

VARIABLE_LIST_LIST MATCHING_CHANNEL_PROFILES(VARIABLE_LIST_LIST profiles, ARGUMENT_LIST offers,
                                             bool ellipsis) {
  VARIABLE_LIST_LIST matching = xVARIABLE_LIST_LIST_NIL();
  for (VARIABLE_LIST profile : profiles)
    if (MATCHES_CHANNEL_PROFILE(profile, offers, ellipsis))
      matching = xVARIABLE_LIST_LIST_CONS(profile, matching);
  return matching;
}
