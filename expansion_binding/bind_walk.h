// The occurrences of names that the binding phases look at, listed by one
// walk over the whole program.
//
// The seven binding phases visit the same routine bodies, but each looks at
// one kind of name only, and a routine body is mostly values that hold
// none.  Rather than walk the whole tree seven times, type binding walks it
// once (RECORD_OCCURRENCES), resolving the type references as it meets
// them, and lists for each later phase the occurrences that the phase looks
// at, in the order of the walk: the events of "trap" and "hide" for their
// channels; uses of events, loop labels, processes and functions; the
// beginnings and ends of the scopes that declare events and loop labels.
// Every phase then goes through the routines in its own order and, for
// each, through its own occurrences of that routine.  A phase that needs
// nothing of a routine but its occurrences finds the routines of a module
// or a type where the walk put them (WALKED_FUNCTIONS ...), in the order of
// their lists, and never reads the routines again; the others find a
// routine's occurrences by its binding record (OCCURRENCES_OF).
//
// Variables are not listed: the walk binds them as it meets them (below),
// since a variable's scope and uses are all inside one routine and their
// binding needs nothing that the phases before variable binding compute.
// Binding them there reads each value and pattern once, while the walk has
// it in the cache; variable binding only reports, in its own order, the
// messages kept for it (VARIABLE_MESSAGES_OF).
//
// The walk visits each construct in the order that every phase visits it
// (a "trap": the channels of its events, its handlers, the beginning of the
// scope of its events, its body, the end of that scope), so a phase sees
// its occurrences in the order of a walk of its own.  A node that a phase
// rewrites in place (an action into a process call) stays listed by its
// address, and a later phase finds it rewritten.  The lists live from type
// binding to the end of function binding (FORGET_OCCURRENCES): they are
// the one state that the binding phases hand on to one another.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "tree/tree.h"

// What each phase finds listed, and the node of each occurrence.
enum class CHANNEL_OCCURRENCE : uint8_t {
  EVENTS, // EVENT_LIST: the event parameters of a routine, the events of a "trap" or a "hide"
};
enum class EVENT_OCCURRENCE : uint8_t {
  PARAMETERS,     // EVENT_LIST: the event parameters of a routine, first (when it has any)
  PARAMETERS_END, // EVENT_LIST: the same, last
  SCOPE_BEGIN, // EVENT_LIST: declared by "trap" or "hide" for what follows
  SCOPE_END,   // EVENT_LIST: their scope ends
  USE,         // EVENT: raised, accessed, passed, synchronised, the exception of a clause
  ACTION,      // BEHAVIOUR: a B_ACTION, before its offers
};
enum class LOOP_OCCURRENCE : uint8_t {
  BEGIN, // LOOP (null when unlabelled): a loop's body begins
  END,   // LOOP (null when unlabelled): a loop's body ends
  BREAK, // LOOP: the label of a "break"
};
enum class PROCESS_OCCURRENCE : uint8_t {
  ACTION, // BEHAVIOUR: a B_ACTION (or the B_PROCESS that event binding made of it)
  CALL,   // BEHAVIOUR: a B_PROCESS as written
};
enum class FUNCTION_OCCURRENCE : uint8_t {
  CALL,      // FUNCTION: called in a value, a pattern or a statement
  BARE_CALL, // FUNCTION: called by a bare name (FROM_IDENTIFIER), no visible variable
};

// An occurrence: its kind and its node, read as the kind says.
template <typename Kind> struct OCCURRENCE {
  Kind KIND;
  uint32_t NODE; // the node's reference (tree/tree_ref.h)
  EVENT_LIST events() const { return EVENT_LIST::AT(NODE); }
  EVENT event() const { return EVENT::AT(NODE); }
  BEHAVIOUR behaviour() const { return BEHAVIOUR::AT(NODE); }
  LOOP loop() const { return LOOP::AT(NODE); }
  FUNCTION function() const { return FUNCTION::AT(NODE); }
};

// A message of variable binding, kept by the walk: "not declared" at
// VARIABLE when EARLIER is null, else "already declared" at VARIABLE,
// naming EARLIER.
struct VARIABLE_MESSAGE {
  VARIABLE variable;
  VARIABLE earlier;
};

// Elements of a list in the order of the walk, for a range-for.
template <typename Element> struct LISTED {
  const Element *first;
  const Element *last; // one past the last
  const Element *begin() const { return first; }
  const Element *end() const { return last; }
  bool empty() const { return first == last; }
};
template <typename Kind> using OCCURRENCES = LISTED<OCCURRENCE<Kind>>;

// Routines by their places in the order of the walk, for a range-for.
struct WALKED {
  uint32_t first, last; // one past the last
  struct PLACE {
    uint32_t at;
    uint32_t operator*() const { return at; }
    PLACE &operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const PLACE &other) const { return at != other.at; }
  };
  PLACE begin() const { return {first}; }
  PLACE end() const { return {last}; }
};

// Where a type reference stands, which decides whether it is reported when
// it names no type.
enum class TYPE_REFERENCE : uint8_t {
  WRITTEN,           // in a declaration or routine of a module: reported
  GENERATED_PROFILE, // a parameter or result type of a generated function: not reported
  GENERATED_BODY,    // in the clauses or body of a generated function, where
                     // expansion may have put one record many times: reported once
};

// Type binding's side of the walk (bind_type.cpp): it resolves every type
// reference that the walk meets, and keeps for the length of the walk the
// references it reported undefined.
class TYPE_RESOLVER {
public:
  // Binds the reference T, or reports it as WHERE says.
  void RESOLVE(TYPE reference, TYPE_REFERENCE where);

private:
  // Expansion puts the element type written in a scheme declaration into
  // the copies of its library's bodies, so that one record is met many
  // times there: it is reported once.
  std::unordered_set<TYPE> reported_undefined_;
};

// Walks every module and lists its occurrences; called by type binding,
// whose walk it is: it has TYPES resolve every type reference as it meets
// it, per module in the order of its types (the types of their schemes,
// their constructors and "with" functions), channels, functions and
// processes.
void RECORD_OCCURRENCES(TYPE_RESOLVER &types);

// The occurrences of one phase in a function or a process (its "require"
// then "ensure" clauses, its body), or in the condition V of a predicate
// type "X : T where V".
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(FUNCTION_BINDING f);
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(PROCESS_BINDING p);
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(TYPE_BINDING predicate_type);

// The routines as the walk met them: the functions, the processes of a
// module; the condition of a predicate type (none for another type), the
// "with" functions of a type, as its list held them at the walk.
WALKED WALKED_FUNCTIONS(MODULE_BINDING m);
WALKED WALKED_PROCESSES(MODULE_BINDING m);
WALKED WALKED_CONDITION(TYPE_BINDING t);
WALKED WALKED_WITH_FUNCTIONS(TYPE_BINDING t);

// The occurrences of one phase in the routine at a place of the walk.
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_AT(uint32_t place);

// The messages of variable binding kept in the same, and whether any was.
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(FUNCTION_BINDING f);
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(PROCESS_BINDING p);
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(TYPE_BINDING predicate_type);
bool ANY_VARIABLE_MESSAGES();

// Releases the lists; called at the end of function binding.
void FORGET_OCCURRENCES();

// ------------------------------------------- variable binding in the walk
// Done by bind_variable.cpp as the walk meets them, with a scope table of
// its own (the binding table holds the types during the walk), which the
// walk makes for its length.  A message is kept in MESSAGES, where the walk
// gives it to the routine being walked.

namespace binding {

class VARIABLE_SCOPES {
public:
  explicit VARIABLE_SCOPES(std::vector<VARIABLE_MESSAGE> &messages);

  // A routine: its parameters (the variable of a predicate type) are
  // declared at level 1 for its clauses and body, which begin at level 2.
  void ENTER_ROUTINE_VARIABLES(VARIABLE_LIST parameters);
  void LEAVE_ROUTINE_VARIABLES(VARIABLE_LIST parameters);
  void ENTER_CONDITION_VARIABLE(VARIABLE x);
  void LEAVE_CONDITION_VARIABLE(VARIABLE x);

  // A "var" or a "case": its variables declared at the current level for
  // what follows, one level deeper, until the end of their scope.
  void BEGIN_VARIABLE_SCOPE(VARIABLE_LIST l);
  void END_VARIABLE_SCOPE(VARIABLE_LIST l);

  // A variable assigned, received, listed by "use" or named by "as".
  void BIND_VARIABLE_USE(VARIABLE x);

  // A bare name in a value or a pattern: bound to the visible variable of
  // its name, or rewritten into a constant call (then true).
  bool BIND_NAME_IN_VALUE(VALUE v);
  bool BIND_NAME_IN_PATTERN(PATTERN p);

private:
  // One slot per identifier number with the innermost declaration and the
  // level of the latest push (0 after a pop), each declaration linked to
  // the one it hides.
  struct DECLARATION {
    VARIABLE variable;
    uint32_t hidden; // the declaration of the same name it hides, plus one; 0: none
  };
  struct SLOT {
    uint32_t innermost; // a declaration, plus one; 0: none
    uint32_t level;
  };

  // Defined in bind_variable.cpp, in line where the walk calls them.
  inline VARIABLE visible(VARIABLE x, uint32_t &level_found) const;
  inline VARIABLE visible(VARIABLE x) const;
  inline void declare(VARIABLE v, uint32_t at);
  inline void declare(VARIABLE_LIST l, uint32_t at);
  inline void pop(VARIABLE v);
  inline void undeclare(VARIABLE_LIST l);
  inline void resolve(VARIABLE x);

  std::vector<VARIABLE_MESSAGE> &messages_;
  std::vector<SLOT> slots_;
  std::vector<DECLARATION> declarations_;
  uint32_t level_ = 0; // where the walk is
};

} // namespace binding
