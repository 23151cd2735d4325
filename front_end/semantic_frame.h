// The frame of the semantic actions: the attribute stacks that run parallel
// to the parse stack, the access of an action to its rule's right-hand side,
// the globals the actions leave behind, and the parse verdicts.
//
// Writing an action
// -----------------
// Actions 1..LAST_ACTION are numbered like the grammar's productions (the
// build writes LAST_ACTION, the highest, from the grammar).  They live in
// group files front_end/actions_<group>.cpp; each file defines
//     bool PERFORM_<GROUP>_ACTION(int action)   // <GROUP> = <group> in upper case
// that performs the actions it knows and returns true, and returns false for
// any other number.  The build finds the group files by their name (no
// CMake edit): SEMANTIC_ACTIONS asks each group in turn.  A rule whose
// left-hand side keeps symbol 1's attributes as they are (value ::=
// operand), or has none, needs no action: the grammar gives it action 0,
// so that the parser does not call the frame for it, and no group lists it
// (the group files name such rules in comments).  Every other number has
// exactly one case among the groups: the test grammar_actions checks it
// against the grammar, and a number that no group knows raises the
// compiler's UNEXPECTED event at its first reduction.  Inside an action:
//     ATTRIBUTE<k>(n)   symbol n's attribute in stack k (n from 1), typed
//     RESULT<k>()       the left-hand side's attribute in stack k
//     SYMBOL_TOKEN(n), SYMBOL_TEXT(n), LOC(n), SYMBOL_FILE_NAME(n),
//     SYMBOL_SPELLING(n, location), FIXED_SPELLING(text, location)
// k is the stack number or its STACK_ name below.  The left-hand side takes
// the element of the first symbol (of an empty rule, the next element), and
// RESULT writes there in place, with no copy: so read symbol 1's attribute in
// a stack before setting that stack's result, and set every attribute that a
// rule using the symbol reads, since a stack the action leaves alone passes
// on symbol 1's attribute (an empty rule's is unset).
// Example, action 1 (compilation-unit ::= predefined-library module-declaration):
//     case 1:
//       PROGRAM_MODULE_LIST = xMODULE_LIST_CONS(ATTRIBUTE<STACK_MODULE>(1),
//                                               ATTRIBUTE<STACK_MODULE_LIST>(2));
//       return true;
// Attributes are plain values: the records start zero-filled and move as
// bytes when the stacks grow, so no attribute type has a constructor or a
// destructor.
#pragma once

#include <cstdint>

#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "parser_runtime/varnok.h"
#include "tree/tree.h"

// An action number that no group, or not the group whose range holds it,
// knows: the compiler's UNEXPECTED event, at this file and line.
#define ACTION_IMPOSSIBLE() TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__)

// ------------------------------------------------------- attribute stacks

// The element of the four stacks of flags: false or true.
typedef bool FLAG;

// Every stack: number, element type, name.  A name other than the type's
// says which attribute of the symbol the stack carries.
#define ATTRIBUTE_STACKS(X)                         \
  X(0, ARGUMENT, ARGUMENT)                          \
  X(1, ARGUMENT_LIST, ARGUMENT_LIST)                \
  X(2, BEHAVIOUR, BEHAVIOUR)                        \
  X(3, BEHAVIOUR_LIST, BEHAVIOUR_LIST)              \
  X(4, CHANNEL, CHANNEL)                            \
  X(5, CHANNEL_LIST, CHANNEL_LIST)                  \
  X(6, CONSTANT, CONSTANT)                          \
  X(7, FLAG, ARGUMENT_ELLIPSIS)                     \
  X(8, FLAG, JUNCTION_ELLIPSIS)                     \
  X(9, EVENT, EVENT)                                \
  X(10, EVENT_LIST, EVENT_LIST_LAST)                \
  X(11, EVENT_LIST, EVENT_LIST)                     \
  X(12, EVENT_LIST_LIST, EVENT_LIST_LIST)           \
  X(13, FUNCTION, FUNCTION)                         \
  X(14, FUNCTION_LIST, FUNCTION_LIST)               \
  X(15, GUARANTEE_LIST, GUARANTEE_LIST)             \
  X(16, INSTRUCTION, INSTRUCTION)                   \
  X(17, INSTRUCTION_LIST, INSTRUCTION_LIST)         \
  X(18, FLAG, SIGN_OPERATOR)                        \
  X(19, FLAG, UNSIGNED_LITERAL)                     \
  X(20, JUNCTION, JUNCTION)                         \
  X(21, JUNCTION_LIST, JUNCTION_LIST)               \
  X(22, LOOP, LOOP)                                 \
  X(23, MODE, MODE)                                 \
  X(24, MODULE, MODULE)                             \
  X(25, MODULE_LIST, MODULE_LIST_LAST)              \
  X(26, MODULE_LIST, MODULE_LIST)                   \
  X(27, EVENT_OPTION, EVENT_OPTION)                 \
  X(28, LOOP_OPTION, LOOP_OPTION)                   \
  X(29, TYPE_OPTION, TYPE_OPTION)                   \
  X(30, VALUE_OPTION, VALUE_OPTION)                 \
  X(31, PATTERN, PATTERN)                           \
  X(32, PATTERN_LIST, PATTERN_LIST)                 \
  X(33, PATTERN_LIST_LIST, PATTERN_LIST_LIST)       \
  X(34, PATTERN_LIST_LIST_LIST, PATTERN_LIST_LIST_LIST) \
  X(35, PRAGMA, PRAGMA)                             \
  X(36, PRAGMA_LIST, PRAGMA_LIST)                   \
  X(37, PRAGMA_LIST_LIST, PRAGMA_LIST_LIST)         \
  X(38, PROCESS, PROCESS)                           \
  X(39, PROCESS_LIST, PROCESS_LIST)                 \
  X(40, SCHEME, SCHEME)                             \
  X(41, SPELLING, SPELLING)                         \
  X(42, TYPE, TYPE)                                 \
  X(43, TYPE_LIST, TYPE_LIST)                       \
  X(44, VALUE, VALUE)                               \
  X(45, VALUE_LIST, VALUE_LIST)                     \
  X(46, VARIABLE, VARIABLE)                         \
  X(47, VARIABLE_LIST, VARIABLE_LIST_LAST)          \
  X(48, VARIABLE_LIST, VARIABLE_LIST)               \
  X(49, VARIABLE_LIST_LIST, VARIABLE_LIST_LIST)     \
  X(50, FUNCTION, BRACKET_HEAD)                     \
  X(51, VARIABLE, BRACKET_INDEX)

constexpr int ATTRIBUTE_STACK_COUNT = 52;

// STACK_<name>: the number of each stack (STACK_MODULE_LIST_LAST = 25, ...).
enum ATTRIBUTE_STACK_NUMBER : int {
#define ATTRIBUTE_STACK_ENUMERATOR(number, type, name) STACK_##name = number,
  ATTRIBUTE_STACKS(ATTRIBUTE_STACK_ENUMERATOR)
#undef ATTRIBUTE_STACK_ENUMERATOR
};

// The element type of stack K: ATTRIBUTE_TYPE<K>.
template <int K> struct ATTRIBUTE_STACK_TYPE;
#define ATTRIBUTE_STACK_TYPE_OF(number, type, name) \
  template <> struct ATTRIBUTE_STACK_TYPE<number> { typedef ::type ELEMENT; };
ATTRIBUTE_STACKS(ATTRIBUTE_STACK_TYPE_OF)
#undef ATTRIBUTE_STACK_TYPE_OF
template <int K> using ATTRIBUTE_TYPE = typename ATTRIBUTE_STACK_TYPE<K>::ELEMENT;

// The 52 stacks are 52 arrays, ATTRIBUTE_ARRAYS.<name>, each of
// ATTRIBUTE_STACK_SIZE + 2 elements; element i belongs to parse-stack
// element i.  Once the stack is deep, an array's memory is taken from the
// system as deep as it is written: a deeply nested phrase costs only the
// stacks that its symbols carry (a parenthesised value, its value and two
// flags), not the 52, and the pages above a stack that has fallen far are
// given back as it falls (semantic_frame.cpp).
// Results are written in place, in the first symbol's element, because a
// separate result copied to the left-hand side after every action (52
// attributes, most of them unchanged) cost more than most actions.
struct ATTRIBUTE_STACK_ARRAYS {
#define ATTRIBUTE_ARRAY_FIELD(number, type, name) ::type *name;
  ATTRIBUTE_STACKS(ATTRIBUTE_ARRAY_FIELD)
#undef ATTRIBUTE_ARRAY_FIELD
};
extern ATTRIBUTE_STACK_ARRAYS ATTRIBUTE_ARRAYS;
extern int64_t ATTRIBUTE_STACK_SIZE;

// The array of stack K: ATTRIBUTE_ARRAY<K>::of().
template <int K> struct ATTRIBUTE_ARRAY;
#define ATTRIBUTE_ARRAY_OF(number, type, name)                       \
  template <> struct ATTRIBUTE_ARRAY<number> {                       \
    static ::type *&of() { return ATTRIBUTE_ARRAYS.name; }          \
  };
ATTRIBUTE_STACKS(ATTRIBUTE_ARRAY_OF)
#undef ATTRIBUTE_ARRAY_OF

// Element INDEX of stack K.
template <int K> inline ATTRIBUTE_TYPE<K> &ATTRIBUTE_AT(QZINT index) { return ATTRIBUTE_ARRAY<K>::of()[index]; }

// Parse-stack index of right-hand-side symbol N (from 1) of the rule being
// reduced; the left-hand side goes to index FIRST_SYMBOL_INDEX().
inline QZINT SYMBOL_INDEX(int n) { return qz_parse_stack.top - qz_parse_stack.length + n - 1; }
inline QZINT FIRST_SYMBOL_INDEX() { return qz_parse_stack.top - qz_parse_stack.length; }

// Symbol N's attribute in stack K.
template <int K> inline const ATTRIBUTE_TYPE<K> &ATTRIBUTE(int n) { return ATTRIBUTE_AT<K>(SYMBOL_INDEX(n)); }

// The left-hand side's attribute in stack K.
template <int K> inline ATTRIBUTE_TYPE<K> &RESULT() { return ATTRIBUTE_AT<K>(FIRST_SYMBOL_INDEX()); }

// ------------------------------------------------ tokens and locations

// The token of symbol N: the scanned token of a terminal, the first token of
// a nonterminal's phrase (of an empty phrase only its position is defined:
// that of the next token).
inline const qz_token &SYMBOL_TOKEN(int n) { return qz_parse_stack.base[SYMBOL_INDEX(n)].token; }

// The text of symbol N's token as scanned (a literal keeps its quotes).
const char *SYMBOL_TEXT(int n);

// The file name of symbol N's token, renumbered like LOC (at include depth 0
// when the source manager holds renumbering records).
const char *SYMBOL_FILE_NAME(int n);

// The location of a source position: include index of its file, line
// through CLAMP_LINE_NUMBER (also used by the scanner actions for the current
// token); LOC(n): that of symbol N's token.
SOURCE_LOCATION POSITION_LOCATION_OF_ANY_FILE(const qz_source_index &position);

// The include index of the file of the last location made, by the address
// of the file's path as the source manager keeps it: during a parse the path
// table only grows and its paths stay where they are, so an address keeps
// its index.  Forgotten before each parse.
struct FILE_INDEX_MEMO {
  const char *FILE_NAME = nullptr;
  uint32_t INDEX = 0;
};
extern FILE_INDEX_MEMO LAST_LOCATION_FILE;

// Inline, since nearly every action makes a location: a position in the file
// of the last location, with no renumbering and a line that fits, is that
// file's index and the line at once; any other is made out of line.
inline SOURCE_LOCATION POSITION_LOCATION(const qz_source_index &position) {
  if (position.file_name == LAST_LOCATION_FILE.FILE_NAME && position.file_name != nullptr &&
      qz_source_state.relocations == nullptr && position.line < LOCATION_LINE_MAX)
    return PACK_LOCATION(LAST_LOCATION_FILE.INDEX, static_cast<uint32_t>(position.line));
  return POSITION_LOCATION_OF_ANY_FILE(position);
}
inline SOURCE_LOCATION LOC(int n) { return POSITION_LOCATION(SYMBOL_TOKEN(n).position); }

// MAKE_SPELLING (SYMBOL_TEXT (n), LOCATION), and the same for a text that
// never changes (a string literal): the two table indexes of each text are
// found once per parse and remembered.  SYMBOL_SPELLING is inline, since
// nearly every name is made through it: a text already made this parse is
// found in TOKEN_SPELLING_MEMOS, by its IDENTIFIER_TABLE index; any other is
// made out of line.
struct SPELLING_MEMO {
  uint64_t TEXT = 0; // 0: not made yet
  uint64_t UPPER = 0;
};
extern SPELLING_MEMO *TOKEN_SPELLING_MEMOS;
extern size_t TOKEN_SPELLING_MEMO_COUNT;
// Whether MEMO holds a spelling made (and still within the tables).
inline bool SPELLING_MEMO_VALID(const SPELLING_MEMO &memo) {
  return memo.TEXT != 0 && memo.TEXT < static_cast<uint64_t>(IDENTIFIER_TABLE.top) &&
         memo.UPPER < static_cast<uint64_t>(NAME_TABLE.top);
}
SPELLING SYMBOL_SPELLING_MADE(int n, SOURCE_LOCATION location);
inline SPELLING SYMBOL_SPELLING(int n, SOURCE_LOCATION location) {
  const uint64_t entry = static_cast<uint64_t>(SYMBOL_TOKEN(n).string_entry);
  if (entry < TOKEN_SPELLING_MEMO_COUNT && SPELLING_MEMO_VALID(TOKEN_SPELLING_MEMOS[entry])) {
    const SPELLING_MEMO &memo = TOKEN_SPELLING_MEMOS[entry];
    return SPELLING(memo.TEXT, memo.UPPER, location);
  }
  return SYMBOL_SPELLING_MADE(n, location);
}
SPELLING FIXED_SPELLING(const char *text, SOURCE_LOCATION location);

// The file name and line of a source position, renumbered like locations.
const char *POSITION_FILE_NAME(const qz_source_index &position);
uint64_t POSITION_LINE(const qz_source_index &position);

// ------------------------------------------------ globals of the actions

// The type whose declaration is being parsed; ABSENT_TYPE elsewhere.
extern TYPE_OPTION CURRENT_TYPE;

// Uses of deprecated or conflicting constructs, reported when the parse is
// closed at the location of the first use.
struct DEPRECATION_COUNTER {
  uint32_t COUNT;
  SOURCE_LOCATION FIRST_LOCATION; // 0 while there is none
};
extern DEPRECATION_COUNTER CASE_IN_VAR_USES;        // message 17
extern DEPRECATION_COUNTER RAISE_BEFORE_EVENT_USES; // message 21
extern DEPRECATION_COUNTER EVAL_IN_INSTRUCTION_USES; // message 20
extern DEPRECATION_COUNTER EVAL_IN_BEHAVIOUR_USES;  // message 19
extern DEPRECATION_COUNTER SELECT_USES;             // message 16, with ALT_COUNT
extern uint32_t ALT_COUNT;

// COUNT += 1; FIRST_LOCATION := LOCATION when still 0.
void COUNT_USE(DEPRECATION_COUNTER &counter, SOURCE_LOCATION location);

// Results of a parse: the module list of the main parse (predefined module
// first, then the imports in post-order, then the main module); the type,
// functions and version of a scheme library.
extern MODULE_LIST PROGRAM_MODULE_LIST;
extern TYPE_OPTION PARSED_SCHEME_TYPE;
extern FUNCTION_LIST PARSED_SCHEME_FUNCTIONS;
extern PRAGMA PARSED_SCHEME_VERSION;

// ------------------------------------------------------------ verdicts

// Whether the parse just closed reported errors (or stopped its actions
// after a global recovery), and whether it reported warnings.
bool HAS_PARSE_ERRORS();
bool HAS_PARSE_WARNINGS();
