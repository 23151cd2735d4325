// The grammar tables record: everything a grammar hands to the parser
// runtime, as one aggregate that a generator initialises with constant
// initialisation (`const qz_tables NAME = { ... };`).  The runtime copies the
// scanner and parser blocks when an analyser opens and reads the rest
// through the pointers; the only table it writes is the character-class
// table (see `char_classes`).
//
// Encodings shared by the runtime and the table generators:
//
// Character classes: 384 bytes for codes -128..255; `char_classes` points at
//   the byte of code 0 (generate `classes + 128`), so the table must be a
//   writable array: the scanner writes class 2 (end of file) into code -1's
//   byte when it opens.  Codes -128..-2 repeat 128..254; class 1 is no
//   character (column 1 of a transition row flags a read-ahead state).
// Transition rows: `transition_rows` holds state_count + 2 row pointers,
//   entries 0 and state_count + 1 null; row s points at index
//   (s - 1) * last_class of one flat array of state_count * last_class + 1
//   entries, and the entry of class c (1..last_class) is row[c].
// Transition entry (qz_transition, bits above 31 zero): operand in bits 0-25,
//   READ bit 26 (advance after the transition), KEEP bit 27 (append the
//   current character first), code in bits 28-31: 0 error, 1 stay, 2 go to
//   state, 3/4 end of token with/without keyword check (operand = terminal,
//   0 = skipped text), 5/6 as 3/4 followed by the grammar action of the
//   action entry that led here, 7 start reading ahead, 8 read one more
//   character ahead (both go to state operand), 9 perform action entry
//   operand.  Build entries with qz_transition_entry().
// Action entry: `next` transition, `number` (built-in action 1..13, built-in
//   predicate kind 0..6, or grammar action number), `parameter`, `builtin`,
//   `is_predicate`.  A predicate list is the run of is_predicate entries
//   from its first one; its last member must be kind 0 (always holds).
// Parser action code a (int16): 0 error; a > 0 shift then x = a, a < 0 no
//   shift and x = -a; 1..last_reduction reduce by row x; up to
//   last_predicate_list evaluate predicate list x; up to last_state_code go
//   to state x - last_predicate_list; a < -last_state_code (terminal rows
//   only) read further in state -a - last_state_code.
// Row lookup of code j in a qz_row {default_action, base, check}: when
//   base <= last_state_code the row has one entry: base if j == check, else
//   default_action.  Otherwise vector element base + j if its check is j,
//   else (check != 0) element check + j if its check is j, else
//   default_action.
// Check vector: its indexes run from vector_first to vector_last; the
//   pointer `check_vector` designates the element of index vector_first
//   (not a virtual element 0), so element i is
//   check_vector[i - vector_first].
// Predicate lists: pairs (predicate, action); `predicate_lists` designates
//   the pair of index last_reduction + 1 (the first list code), so list x
//   starts at predicate_lists[x - last_reduction - 1].  A list ends with the
//   first pair whose predicate is negative; its action is the default.
// Reduction rows (row 0 unused): code, production (0 accepts), length,
//   next (> last_state_code: nonterminal next - last_state_code, else an
//   action code).
// Sets: sorted QZINT arrays, element 0 the count, then ascending values.
// Bit sets (key-terminal states): element 0 the bit count, then 64-bit words,
//   bit i in word 1 + i / 64 at bit i % 64.
// Message records: parameter count, format, parameter list.
// Function slots receive (what, number); varnok passes the tables record's
//   address, converted to QZINT, as the number with every code but -5/-6.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_TABLES_H
#define MOLVEN_PARSER_RUNTIME_QZ_TABLES_H

#include <cstdint>

#include "parser_runtime/varnok.h"

typedef std::uint64_t qz_transition;

enum qz_transition_code : unsigned {
  QZ_ERROR = 0,
  QZ_STAY = 1,
  QZ_GOTO = 2,
  QZ_END_KEYWORD = 3,
  QZ_END = 4,
  QZ_END_KEYWORD_ACTION = 5,
  QZ_END_ACTION = 6,
  QZ_START_LOOKAHEAD = 7,
  QZ_LOOKAHEAD = 8,
  QZ_ACTION = 9,
};

constexpr qz_transition QZ_OPERAND_MASK = (1u << 26) - 1;
constexpr qz_transition QZ_READ = 1u << 26;
constexpr qz_transition QZ_KEEP = 1u << 27;

constexpr qz_transition qz_transition_entry(unsigned code, std::uint32_t operand, bool read,
                                            bool keep) {
  return ((qz_transition)code << 28) | (read ? QZ_READ : 0) | (keep ? QZ_KEEP : 0) |
         (operand & QZ_OPERAND_MASK);
}
constexpr unsigned qz_transition_code_of(qz_transition e) { return (unsigned)(e >> 28) & 15u; }
constexpr QZINT qz_transition_operand(qz_transition e) { return (QZINT)(e & QZ_OPERAND_MASK); }

struct qz_action_entry { // 32 bytes
  qz_transition next;
  QZINT number;
  QZINT parameter;
  unsigned char builtin;
  unsigned char is_predicate;
};

struct qz_message_record {
  QZINT parameter_count;
  const char *format;
  const QZINT *parameters;
};

// Grammar slots.
typedef QZINT (*qz_analyser_slot)(QZINT what, const qz_tables *tables);
typedef QZINT (*qz_action_slot)(QZINT what, QZINT number);
typedef void (*qz_semantic_slot)(QZINT what, QZINT number);
typedef QZINT (*qz_scanner_recovery_slot)(QZINT what, QZINT state, QZINT *class_cell);
typedef QZINT (*qz_parser_recovery_slot)(QZINT what, std::int16_t *cell, QZINT index);
typedef QZINT (*qz_keyword_slot)(const char *text, QZINT length);
typedef void (*qz_scan_slot)(void);
typedef void (*qz_unused_slot)(void);

struct qz_scanner_tables { // 24 words
  QZINT last_char;
  QZINT eof_code;
  QZINT unused_2;
  QZINT char_model_count;
  QZINT char_model_reach;
  QZINT last_class;
  QZINT counter_count;
  QZINT state_count;
  unsigned char flags[8]; // [0] has_scanner_actions, [1] no_comments
  const QZINT *keyword_set;
  const QZINT *generic_set;
  const qz_transition *const *transition_rows;
  const qz_action_entry *action_entries;
  const char *const *terminal_names;
  const void *synonyms;
  const qz_message_record *local_messages;
  unsigned char *char_classes; // writable; designates code 0
  const QZINT *dont_delete;
  const QZINT *dont_insert;
  const char *const *global_messages;
  const QZINT *const *char_models;
  qz_action_slot scanner_actions;
  qz_scanner_recovery_slot scanner_recovery;
  qz_keyword_slot keyword_recognizer;
};

constexpr int QZ_HAS_SCANNER_ACTIONS = 0; // index in flags
constexpr int QZ_NO_COMMENTS = 1;

struct qz_reduction { // row of the reduction table
  std::int16_t code;
  std::int16_t production;
  std::int16_t length;
  std::int16_t next;
};

struct qz_row { // terminal or nonterminal row of a state
  std::int16_t default_action;
  std::int16_t base;
  std::int16_t check;
};

struct qz_vector_element {
  std::int16_t check;
  std::int16_t action;
};

struct qz_predicate_pair {
  std::int16_t predicate;
  std::int16_t action;
};

struct qz_parser_tables { // 43 words
  QZINT last_nt_reduction;
  QZINT last_reduction;
  QZINT last_predicate_list;
  QZINT unused_3;
  QZINT last_goto_state_code;
  QZINT last_state_code;
  QZINT vector_first;
  QZINT vector_last;
  QZINT eof_code;
  QZINT nonterminal_count;
  QZINT last_semantic_production;
  QZINT unused_11;
  QZINT initial_state;
  QZINT final_state;
  QZINT unused_14;
  QZINT model_count;
  QZINT model_reach;
  QZINT longest_model;
  QZINT validation_length;
  QZINT followers_limit;
  QZINT correction_capacity;
  QZINT first_changing_model;
  QZINT last_keeping_model;
  const qz_reduction *reductions;
  const qz_row *terminal_rows;
  const qz_row *nonterminal_rows;
  const qz_vector_element *check_vector;  // element of index vector_first
  const std::uint64_t *const *key_terminal_states;
  const qz_predicate_pair *predicate_lists; // pair of index last_reduction + 1
  const void *lookahead_corrections;
  const void *unused_30;
  const QZINT *const *correction_models;
  const QZINT *right_context_heads;
  const qz_message_record *local_messages;
  const QZINT *dont_delete;
  const QZINT *dont_insert;
  const char *const *global_messages;
  const QZINT *key_terminals;
  qz_scan_slot scan;
  qz_parser_recovery_slot recovery;
  qz_action_slot parser_actions;
  qz_unused_slot disambiguation;
  qz_semantic_slot semantic_actions;
};

struct qz_tables {
  QZINT magic; // QZ_MAGIC
  qz_analyser_slot scanner_entry;
  qz_analyser_slot parser_entry;
  qz_scanner_tables scanner_tables;
  qz_parser_tables parser_tables;
  const char *const *severity_titles; // "", "\001warning: ", "\002error: "
  const char *summary_format;
  const void *unused;
};

static_assert(sizeof(qz_scanner_tables) == 24 * 8, "scanner block is 24 words");
static_assert(sizeof(qz_parser_tables) == 43 * 8, "parser block is 43 words");
static_assert(sizeof(qz_action_entry) == 32, "action entries are 32 bytes");
static_assert(sizeof(qz_row) == 6 && sizeof(qz_reduction) == 8, "int16 rows");

#endif
