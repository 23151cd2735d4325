// Argument checking: the value-parameter list of every call, the offers of
// an action written with "..." or named offers, and the arguments of every
// constructor pattern are rewritten in place into one argument per formal
// parameter (or channel field), in the formal order, each with its formal
// filled in (see ellipsis_expansion.h).  On the way:
//   161, 162  a "..." after every parameter, every field, is listed;
//   92        an empty field update;
//   105       "..." that passes an "out" or "in out" argument inside a value;
//   149, 150  an "out" or "in out" variable passed twice, or also receiving
//             the call's result;
//   85, 132, 165  "..." that cannot be expanded unambiguously.
// The same walk does junction checking (the event-parameter lists of calls,
// check_junction.cpp): alone, before argument checking, or, when type
// checking saw no call that names or elides its events (junction checking
// can then report nothing), together with it, so that the tree is read
// once.  Both visit the calls in the same order.
//
// Variables are declared in the binding table as variable binding declared
// them: a routine's parameters at level 1, its body at level 2, the
// variables of "var" and "case" at the current level with their scope one
// deeper.  Events are declared as event binding declared them: a routine's
// event parameters at level 1, its body at level 2, the events of a "trap"
// and the gates of a "hide" at the current level with their body one
// deeper; a "var" or "case" behaviour is one level deeper too (instructions
// are not).  A trap's handlers are walked before its events are declared,
// so "..." in a handler never means an event of that trap.  The mark table
// counts the "out" variables of one call by identifier number: 0, 1, then
// 2 once reported.
#include <type_traits>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "checks/check_support.h"
#include "checks/checks.h"
#include "checks/ellipsis_expansion.h"
#include "checks/typing.h"
#include "notation/explanations.h"
#include "front_end/semantic_frame.h"
#include "tree/array_constructor.h"

namespace {

// The qualifier of a variable passed by "..." as an "in" argument inside
// an "ensure" clause: the value before the call for an "in" variable, after
// it for an "out" one; an "in out" variable could mean either (message
// 85).
QUALIFIER ensure_qualifier(VARIABLE v, SOURCE_LOCATION where) {
  switch (v->BINDING->MODE) {
  case MODE_VAR: return QUALIFIER_NONE;
  case MODE_IN: case MODE_IN_VAR: return QUALIFIER_IN;
  case MODE_OUT: case MODE_OUT_VAR: return QUALIFIER_OUT;
  case MODE_IN_OUT:
    REPORT(MSG_AMBIGUOUS_ENSURE_ELLIPSIS, where);
    EXPLAIN_AMBIGUOUS_IN_OUT_PARAMETER(v);
    return QUALIFIER_NONE;
  }
  return QUALIFIER_NONE;
}

TYPE_SET type_set_of(TYPE t) { return SOME_TYPES(xTYPE_LIST_CONS(t, xTYPE_LIST_NIL())); }

bool is_named_argument(ARGUMENT a, uint64_t &name) {
  const VARIABLE_OPTION formal = GET_ARGUMENT_FORMAL(a);
  if (formal.TAG == TAG_ABSENT) return false;
  name = formal.VARIABLE->NAME.UPPER;
  return true;
}

typedef NAMED_ACTUALS<ARGUMENT_LIST, ARGUMENT, decltype(&is_named_argument)> NAMED_ARGUMENTS;

// The argument for formal F: the one of ARGUMENTS named like F, else "any"
// (pattern mode) or the variable of F's name visible at WHERE (value mode).
ARGUMENT expand_argument(VARIABLE f, ARGUMENT_LIST arguments, NAMED_ARGUMENTS &named, bool pattern_mode,
                         SOURCE_LOCATION where) {
  if (const ARGUMENT *a = named.find(arguments, f->NAME.UPPER)) {
    GET_ARGUMENT_FORMAL(*a).VARIABLE->BINDING = f->BINDING;
    return *a;
  }
  const TYPE type = f->BINDING->TYPE;
  if (pattern_mode) return A_PATTERN(PRESENT_VARIABLE(f), xD_ANY(ABSENT_TYPE(), type_set_of(type), where));
  VARIABLE visible;
  uint32_t level;
  if (!BIND_TABLE_LOOKUP_VARIABLE(f->NAME.UPPER, visible, level)) {
    REPORT(MSG_NOT_DECLARED_WHEN_EXPANDING, where, "variable", SPELLING_TEXT(f->NAME));
    return A_VALUE(ABSENT_VARIABLE(), xV_VARIABLE(f, QUALIFIER_NONE, ANY_TYPE(), f->NAME.LOCATION));
  }
  const TYPE has = visible->BINDING->TYPE;
  if (!SAME_TYPE(has, type, COMPARISON_SPELLING)) {
    REPORT(MSG_INCORRECT_WHEN_EXPANDING, where, "variable", SPELLING_TEXT(f->NAME), "type");
    EXPLAIN_HOMONYMOUS_PARAMETER("variable", SPELLING_TEXT(f->NAME), "type", SPELLING_TEXT(has->NAME),
                                 SPELLING_TEXT(type->NAME));
  }
  const VARIABLE w = xVARIABLE(SPELLING(visible->NAME.TEXT, visible->NAME.UPPER, where), visible->BINDING);
  switch (f->BINDING->MODE) {
  case MODE_IN: case MODE_IN_VAR: {
    bool in_ensure;
    TYPE_OPTION result_type, owner_type;
    FUNCTION_OPTION function;
    GET_ROUTINE_CONTEXT(in_ensure, result_type, owner_type, function);
    const QUALIFIER q = in_ensure ? ensure_qualifier(visible, where) : QUALIFIER_NONE;
    return A_VALUE(PRESENT_VARIABLE(w), xV_VARIABLE(w, q, type_set_of(type), where));
  }
  case MODE_OUT: case MODE_OUT_VAR: return A_RESULT(PRESENT_VARIABLE(w), w);
  case MODE_IN_OUT: return A_VALUE_RESULT(PRESENT_VARIABLE(w), w);
  case MODE_VAR: break;
  }
  RAISE_UNEXPECTED();
}

// An argument written positionally, now naming formal F.
ARGUMENT with_formal(ARGUMENT a, VARIABLE f) {
  switch (a.TAG) {
  case TAG_A_VALUE: return A_VALUE(PRESENT_VARIABLE(f), a.A_VALUE.VALUE);
  case TAG_A_RESULT: return A_RESULT(PRESENT_VARIABLE(f), a.A_RESULT.VARIABLE);
  case TAG_A_VALUE_RESULT: return A_VALUE_RESULT(PRESENT_VARIABLE(f), a.A_VALUE_RESULT.VARIABLE);
  case TAG_A_PATTERN: return A_PATTERN(PRESENT_VARIABLE(f), a.A_PATTERN.PATTERN);
  }
  RAISE_UNEXPECTED();
}

} // namespace

namespace {

// A positional list of one argument per formal, the most common, names its
// formals in its own cells.
bool name_formals_in_place(VARIABLE_LIST formals, ARGUMENT_LIST arguments) {
  VARIABLE_LIST f = formals;
  ARGUMENT_LIST a = arguments;
  for (; f->TAG == TAG_CONS && a->TAG == TAG_CONS; f = f->TAIL, a = a->TAIL) {
    if (GET_ARGUMENT_FORMAL(a->HEAD).TAG == TAG_PRESENT) return false;
  }
  if (f->TAG == TAG_CONS || a->TAG == TAG_CONS) return false;
  for (f = formals, a = arguments; a->TAG == TAG_CONS; f = f->TAIL, a = a->TAIL) a->HEAD = with_formal(a->HEAD, f->HEAD);
  return true;
}

} // namespace

ARGUMENT_LIST EXPAND_ARGUMENTS(VARIABLE_LIST formals, ARGUMENT_LIST arguments, bool pattern_mode,
                               SOURCE_LOCATION where) {
  if (name_formals_in_place(formals, arguments)) return arguments;
  ARGUMENT_LIST result = xARGUMENT_LIST_NIL();
  ARGUMENT_LIST *end = &result;
  NAMED_ARGUMENTS named(is_named_argument);
  for (VARIABLE f : formals) {
    ARGUMENT a;
    if (arguments->TAG == TAG_CONS && GET_ARGUMENT_FORMAL(arguments->HEAD).TAG == TAG_ABSENT) {
      a = with_formal(arguments->HEAD, f);
      arguments = arguments->TAIL;
    } else {
      a = expand_argument(f, arguments, named, pattern_mode, where);
    }
    *end = xARGUMENT_LIST_CONS(a, *end);
    end = &(*end)->TAIL;
  }
  return result;
}

namespace {

// Message 161 when "..." follows as many arguments as there are formals.
void check_parameter_ellipsis(bool ellipsis, VARIABLE_LIST formals, ARGUMENT_LIST arguments, SPELLING callee) {
  if (ellipsis && VARIABLE_LIST_LENGTH(formals) == ARGUMENT_LIST_LENGTH(arguments))
    REPORT(MSG_SUPERFLUOUS_PARAMETER_ELLIPSIS, callee.LOCATION, "value");
}

// "..." in a value call may not pass a variable to be modified (105).
void check_side_effect_arguments(ARGUMENT_LIST l) {
  for (const ARGUMENT &a : l) {
    switch (a.TAG) {
    case TAG_A_VALUE: break;
    case TAG_A_RESULT:
      REPORT(MSG_SIDE_EFFECT_ARGUMENT_EXPANDED, a.A_RESULT.VARIABLE->NAME.LOCATION, "?",
             SPELLING_TEXT(a.A_RESULT.VARIABLE->NAME));
      break;
    case TAG_A_VALUE_RESULT:
      REPORT(MSG_SIDE_EFFECT_ARGUMENT_EXPANDED, a.A_VALUE_RESULT.VARIABLE->NAME.LOCATION, "!?",
             SPELLING_TEXT(a.A_VALUE_RESULT.VARIABLE->NAME));
      break;
    case TAG_A_PATTERN: RAISE_UNEXPECTED();
    }
  }
}

// The variable an "out" or "in out" argument modifies, else null.
VARIABLE modified_variable(ARGUMENT a) {
  switch (a.TAG) {
  case TAG_A_RESULT: return a.A_RESULT.VARIABLE;
  case TAG_A_VALUE_RESULT: return a.A_VALUE_RESULT.VARIABLE;
  case TAG_A_VALUE: case TAG_A_PATTERN: return nullptr;
  }
  return nullptr;
}

// No variable is modified twice by one call (149), nor also receives its
// result RESULT, when not null (150).  Variables count by name.
void check_aliasing(ARGUMENT_LIST l, VARIABLE result) {
  if (result != nullptr) SET_VARIABLE_MARK(result, 0);
  for (const ARGUMENT &a : l) {
    if (VARIABLE x = modified_variable(a)) SET_VARIABLE_MARK(x, 0);
  }
  for (const ARGUMENT &a : l) {
    const VARIABLE x = modified_variable(a);
    if (x == nullptr) continue;
    if (GET_VARIABLE_MARK(x) == 0) {
      SET_VARIABLE_MARK(x, 1);
    } else if (GET_VARIABLE_MARK(x) == 1) {
      SET_VARIABLE_MARK(x, 2);
      REPORT(MSG_REPEATED_OUT_ARGUMENT, x->NAME.LOCATION, SPELLING_TEXT(x->NAME));
    }
  }
  if (result != nullptr && GET_VARIABLE_MARK(result) != 0)
    REPORT(MSG_RESULT_AS_OUT_ARGUMENT, result->NAME.LOCATION, SPELLING_TEXT(result->NAME));
}

// C has every field of FIELDS (LISTED of them) and more; the fields that an
// array's constructor will have are found by their names without being made.
bool has_fields_and_more(FUNCTION_BINDING c, VARIABLE_LIST fields, uint32_t listed) {
  TYPE element;
  if (const uint64_t count = PENDING_PARAMETERS(c, element)) {
    uint64_t position;
    for (VARIABLE x : fields)
      if (!PENDING_PARAMETER_NAMED(c, x->NAME.UPPER, position)) return false;
    return count > listed;
  }
  return VARIABLE_LIST_INCLUDED(fields, c->PARAMETERS, COMPARISON_SPELLING) &&
         VARIABLE_LIST_LENGTH(c->PARAMETERS) > listed;
}

// Message 92, or 162 when "..." could stand for no field: no constructor
// of the record's type has every field listed and more.
void check_update(VALUE v) {
  const auto &u = v->V_UPDATE;
  if (u.ARGUMENTS->TAG != TAG_CONS) return REPORT(MSG_EMPTY_FIELD_UPDATE, u.LOCATION);
  if (!u.ARGUMENT_ELLIPSIS) return;
  const VARIABLE_LIST fields = LEADING_NAMED_FORMALS(u.ARGUMENTS);
  const uint32_t listed = VARIABLE_LIST_LENGTH(fields);
  for (FUNCTION c : TYPE_OF_VALUE(u.VALUE)->BINDING->CONSTRUCTORS) {
    if (has_fields_and_more(c->BINDING, fields, listed)) return;
  }
  REPORT(MSG_SUPERFLUOUS_FIELD_ELLIPSIS, u.LOCATION);
}

VARIABLE optional_variable(VARIABLE_OPTION x) { return x.TAG == TAG_PRESENT ? x.VARIABLE : nullptr; }

template <typename CALL> void normalise_junctions(CALL &c) {
  NORMALISE_JUNCTIONS(c.FUNCTION->BINDING->EVENTS, c.JUNCTIONS, c.JUNCTION_ELLIPSIS, c.FUNCTION->NAME);
}

// The walk of one routine, at the nesting levels of the binding table,
// LEVEL for variables and EVENT_LEVEL for events.  JUNCTIONS and ARGUMENTS
// tell which lists it normalises.  A call's lists are normalised before its
// arguments are walked, its junctions first.  The binding table holds one
// kind of entity at a time: argument checking declares the variables,
// junction checking alone the events.  Together, they need no events: no
// call then names or leaves out an event, so none is looked up.
struct CALL_LIST_CHECK {
  bool junctions, arguments;
  uint32_t level, event_level;

  bool declares_events() const { return junctions && !arguments; }

  template <typename S> void walk(S s, uint32_t at, uint32_t event_at) {
    const uint32_t saved = level, saved_event = event_level;
    level = at;
    event_level = event_at;
    INSPECT(s, *this);
    level = saved;
    event_level = saved_event;
  }

  // A call of a function: inside a value (VALUE_CONTEXT) "..." may not
  // modify variables; a call statement or an assigned call may not alias
  // the variables it modifies, RESULT (when not null) among them.
  template <typename CALL> void function_call(CALL &c, bool value_context, VARIABLE result) {
    const FUNCTION f = c.FUNCTION;
    const VARIABLE_LIST formals = PARAMETERS_OF(f->BINDING);
    check_parameter_ellipsis(c.ARGUMENT_ELLIPSIS, formals, c.ARGUMENTS, f->NAME);
    c.ARGUMENTS = EXPAND_ARGUMENTS(formals, c.ARGUMENTS, false, f->NAME.LOCATION);
    if (value_context && c.ARGUMENT_ELLIPSIS) check_side_effect_arguments(c.ARGUMENTS);
    if (!value_context) check_aliasing(c.ARGUMENTS, result);
  }

  template <typename S> bool statement(S s) {
    constexpr uint32_t deeper = std::is_same_v<S, BEHAVIOUR> ? 1 : 0;
    switch (TWIN_OF(s)) {
    case TWIN_VAR: {
      const auto &v = TWIN_FIELDS<TWIN_VAR>(s);
      if (arguments) DECLARE_VARIABLES(v.VARIABLES, level);
      walk(v.BODY, level + 1, event_level + deeper);
      if (arguments) UNDECLARE_VARIABLES(v.VARIABLES);
      return false;
    }
    case TWIN_CASE: {
      const auto &c = TWIN_FIELDS<TWIN_CASE>(s);
      INSPECT(c.VALUES, *this);
      if (arguments) DECLARE_VARIABLES(c.VARIABLES, level);
      INSPECT(c.PATTERNS, *this);
      for (S branch : c.BRANCHES) walk(branch, level + 1, event_level + deeper);
      if (arguments) UNDECLARE_VARIABLES(c.VARIABLES);
      return false;
    }
    case TWIN_TRAP: {
      if (!declares_events()) return true;
      const auto &t = TWIN_FIELDS<TWIN_TRAP>(s);
      INSPECT(t.BRANCHES, *this);
      DECLARE_EVENTS(t.EVENTS, false, event_level);
      walk(t.BODY, level, event_level + 1);
      UNDECLARE_EVENTS(t.EVENTS);
      return false;
    }
    case TWIN_ASSIGN: {
      auto &a = TWIN_FIELDS<TWIN_ASSIGN>(s);
      if (!arguments || a.VALUE->TAG != TAG_V_CALL) return true;
      if (junctions) normalise_junctions(a.VALUE->V_CALL);
      function_call(a.VALUE->V_CALL, false, a.VARIABLE);
      INSPECT(a.VALUE->V_CALL.ARGUMENTS, *this);
      return false;
    }
    case TWIN_CALL: {
      auto &c = TWIN_FIELDS<TWIN_CALL>(s);
      if (junctions) normalise_junctions(c);
      if (arguments) function_call(c, false, optional_variable(c.RESULT));
      return true;
    }
    case TWIN_NULL: case TWIN_BREAK: case TWIN_RAISE: case TWIN_ASSERT: case TWIN_USE: case TWIN_ACCESS:
    case TWIN_ARRAY_ASSIGN: case TWIN_SEQUENCE: case TWIN_IF: case TWIN_LOOP:
    case TWIN_WHILE: case TWIN_FOR: case TWIN_NONE:
      return true;
    }
    return true;
  }

  bool operator()(INSTRUCTION i) { return statement(i); }

  bool operator()(BEHAVIOUR b) {
    if (b->TAG == TAG_B_HIDE && declares_events()) {
      DECLARE_EVENTS(b->B_HIDE.GATES, false, event_level);
      walk(b->B_HIDE.BODY, level, event_level + 1);
      UNDECLARE_EVENTS(b->B_HIDE.GATES);
      return false;
    }
    if (b->TAG == TAG_B_ACTION && arguments) action(b->B_ACTION);
    if (b->TAG == TAG_B_PROCESS) {
      auto &c = b->B_PROCESS;
      if (junctions)
        NORMALISE_JUNCTIONS(c.PROCESS->BINDING->EVENTS, c.JUNCTIONS, c.JUNCTION_ELLIPSIS, c.PROCESS->NAME);
      if (arguments) {
        const VARIABLE_LIST formals = c.PROCESS->BINDING->PARAMETERS;
        check_parameter_ellipsis(c.ARGUMENT_ELLIPSIS, formals, c.ARGUMENTS, c.PROCESS->NAME);
        c.ARGUMENTS = EXPAND_ARGUMENTS(formals, c.ARGUMENTS, false, c.PROCESS->NAME.LOCATION);
        check_aliasing(c.ARGUMENTS, nullptr);
      }
    }
    return statement(b);
  }

  bool operator()(VALUE v) {
    if (v->TAG == TAG_V_CALL) {
      if (junctions) normalise_junctions(v->V_CALL);
      if (arguments) function_call(v->V_CALL, true, nullptr);
    }
    if (v->TAG == TAG_V_UPDATE && arguments) check_update(v);
    return true;
  }

  bool operator()(PATTERN p) {
    if (p->TAG != TAG_D_CALL || !arguments) return true;
    auto &c = p->D_CALL;
    const VARIABLE_LIST formals = PARAMETERS_OF(c.FUNCTION->BINDING);
    check_parameter_ellipsis(c.ARGUMENT_ELLIPSIS, formals, c.ARGUMENTS, c.FUNCTION->NAME);
    c.ARGUMENTS = EXPAND_ARGUMENTS(formals, c.ARGUMENTS, true, c.FUNCTION->NAME.LOCATION);
    return true;
  }

  template <typename T> bool operator()(T &) { return true; }

  // The offers of an action written with "..." or named offers follow the
  // fields of the last profile of the gate's channel that they match.  The
  // offers on a gate of channel "any" have no fields to follow.
  void action(decltype(BEHAVIOUR_NODE::B_ACTION) &a) {
    const CHANNEL channel = a.GATE->BINDING->CHANNEL;
    if (!(a.ARGUMENT_ELLIPSIS || IS_NAMED_ARGUMENT_LIST(a.OFFERS)) || IS_ANY_CHANNEL(channel)) return;
    const VARIABLE_LIST_LIST matching =
        MATCHING_CHANNEL_PROFILES(channel->BINDING->PROFILES, a.OFFERS, a.ARGUMENT_ELLIPSIS);
    if (matching->TAG != TAG_CONS) RAISE_UNEXPECTED();
    a.OFFERS = EXPAND_ARGUMENTS(matching->HEAD, a.OFFERS, true, a.GATE->NAME.LOCATION);
  }

  // A routine with result type RESULT: its parameters and event parameters
  // declared at level 1, its clauses ("..." in an "ensure" clause reading
  // the values before or after the call, as the routine context says), its
  // body at level 2.
  template <typename BINDING> void routine(BINDING b, TYPE_OPTION result) {
    if (arguments) {
      SET_ROUTINE_CONTEXT(false, result, ABSENT_TYPE(), ABSENT_FUNCTION());
      DECLARE_VARIABLES(b->PARAMETERS, 1);
    }
    if (declares_events()) DECLARE_EVENTS(b->EVENTS, false, 1);
    level = event_level = 1;
    INSPECT(b->REQUIRE, *this);
    if (arguments) SET_ROUTINE_CONTEXT(true, result, ABSENT_TYPE(), ABSENT_FUNCTION());
    INSPECT(b->ENSURE, *this);
    if (arguments) SET_ROUTINE_CONTEXT(false, result, ABSENT_TYPE(), ABSENT_FUNCTION());
    walk(b->BODY, 2, 2);
    if (declares_events()) UNDECLARE_EVENTS(b->EVENTS);
    if (arguments) {
      UNDECLARE_VARIABLES(b->PARAMETERS);
      SET_ROUTINE_CONTEXT(false, ABSENT_TYPE(), ABSENT_TYPE(), ABSENT_FUNCTION());
    }
  }

  // Every routine of the program, module by module: the condition of each
  // predicate type and the functions of each type's "with" clause (the
  // generator reads their calls too), then the functions and the processes.
  void program() {
    for (MODULE m : PROGRAM_MODULE_LIST) {
      for (TYPE t : m->BINDING->TYPES) {
        const SCHEME s = t->BINDING->SCHEME;
        if (s.TAG == TAG_SCHEME_PREDICATE) {
          if (arguments) DECLARE_VARIABLE(s.SCHEME_PREDICATE.VARIABLE, 1);
          level = event_level = 1;
          INSPECT(s.SCHEME_PREDICATE.CONDITION, *this);
          if (arguments) UNDECLARE_VARIABLE(s.SCHEME_PREDICATE.VARIABLE);
        }
        for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) routine(f->BINDING, f->BINDING->RESULT_TYPE);
      }
      for (FUNCTION f : m->BINDING->FUNCTIONS) routine(f->BINDING, f->BINDING->RESULT_TYPE);
      for (PROCESS p : m->BINDING->PROCESSES) routine(p->BINDING, ABSENT_TYPE());
    }
  }
};

void check_call_lists(bool junctions, bool arguments, uint32_t identifier_count) {
  if (junctions && !arguments) BIND_TABLE_RESET_EVENTS();
  if (arguments) {
    BIND_TABLE_RESET_VARIABLES();
    MARK_TABLE_ALLOCATE(identifier_count);
    SET_ROUTINE_CONTEXT(false, ABSENT_TYPE(), ABSENT_TYPE(), ABSENT_FUNCTION());
  }
  CALL_LIST_CHECK{junctions, arguments, 1, 1}.program();
  if (arguments) MARK_TABLE_FREE();
}

} // namespace

void CHECK_JUNCTIONS() { check_call_lists(true, false, 0); }

void CHECK_ARGUMENTS(uint32_t identifier_count) { check_call_lists(false, true, identifier_count); }

void CHECK_JUNCTIONS_AND_ARGUMENTS(uint32_t identifier_count, TYPING_SURVEY typing) {
  // Junction checking's messages come before argument checking's: one walk
  // serves both only when junction checking has none to give.
  if (typing.JUNCTIONS_ALL_POSITIONAL) {
    check_call_lists(true, true, identifier_count);
  } else {
    CHECK_JUNCTIONS();
    CHECK_ARGUMENTS(identifier_count);
  }
}
