// What the files of parser recovery share: the search for a correction
// and the simulations (qzp_rcvr.cpp), the descents of the simulations
// remembered (qzp_descents.cpp), forced insertion and global recovery
// (qzp_global_rcvr.cpp).  The descent memo itself, and the rules of its
// validity, are in qz_memos.h.
#ifndef MOLVEN_PARSER_RUNTIME_QZP_RCVR_H
#define MOLVEN_PARSER_RUNTIME_QZP_RCVR_H

#include "parser_runtime/qz_bitsarray.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_memos.h"
#include "parser_runtime/qz_tables.h"

namespace qz_recovery {

// A growable array allocated through the runtime's memory manager.
template <class T> struct grow_array {
  T *data = nullptr;
  QZINT capacity = 0;
  void ensure(QZINT n) {
    if (n <= capacity) return;
    QZINT c = capacity ? capacity : 16;
    while (c < n) c *= 2;
    data = static_cast<T *>(qz_realloc(data, (std::size_t)c * sizeof(T)));
    capacity = c;
  }
  void release() {
    if (data) qz_free(data);
    data = nullptr;
    capacity = 0;
  }
};

struct cell_change {
  QZINT position;
  std::int16_t old;
  QZINT lowest; // the lowest position of this change and those before it
};

struct row_entry {
  QZINT code; // terminal or nonterminal
  std::int16_t action;
};

struct candidate {
  QZINT model; // model_count + 1: none
  QZINT length;
  grow_array<QZINT> string; // positions 1..length
};

// Working storage, allocated at the first recovery and kept until close.
struct work_t {
  bool allocated = false;
  grow_array<std::int16_t> stack; // state-stack copy, positions copied_from .. top
  QZINT copied_from = 0;          // lowest position copied from the parse stack
  // The copy's positions up to copy_valid_top hold the parse stack's states
  // as they were when the last recovery ended, for the parse whose bottom
  // is copy_bottom.
  QZINT copy_bottom = -1;
  QZINT copy_valid_top = -1;
  grow_array<cell_change> log;    // cells overwritten, for putting back
  QZINT log_top = 0;
  grow_array<row_entry> entries; // row enumerations, used as a stack
  QZINT entries_top = 0;
  grow_array<QZINT> cand; // candidate string, positions 1..correction_capacity
  candidate acceptable, breaking;
  QZINT bound = 0;
  qzba expected = nullptr;
  bool incomplete = false;
  bool first_pass = false;
  QZINT budget = 0;
  QZINT nesting = 0; // candidate terminals being followed, one inside the other
  grow_array<qz_token> prefix;
  grow_array<const char *> comments;
  grow_array<std::uint64_t> key_states; // copy of one key-terminal state set
  // Forced insertions in a row before one input token.
  qz_source_index forced_before{};
  QZINT forced_terminal = 0;
  int forced_count = 0;
};
extern work_t W;

// The error being recovered.
extern QZINT base;               // token-manager index of token 0
extern bool token0_consumed;     // token 0 is already on the parse stack
extern qz_source_index error_at; // position of the error token

// The tables record recovery runs on, its parser and scanner blocks.
extern const qz_tables *TB;
extern const qz_parser_tables *B;
extern const qz_scanner_tables *SB;

// Tables and tokens.
const qz_row *terminal_row(QZINT s);
bool has_nonterminal_row(QZINT s);
std::int16_t action_of(QZINT s, QZINT terminal);
bool in_set(const QZINT *set, QZINT value);
bool is_generic(QZINT terminal);
const char *terminal_name(QZINT terminal);
// Entries of a row in enumeration order, pushed on the entry stack; the
// caller pops them with `entries_top = first`.
QZINT push_row_entries(const qz_row *row, QZINT last_code);
qz_token *token(QZINT k); // input token k (0: the one before the error token)
QZINT terminal_of(QZINT k);
const char *token_text(QZINT k);

// The simulations' copy of the state stack.
std::int16_t cell(QZINT i); // the state at position i of the copy
void set_cell(QZINT position, std::int16_t state);
// The lowest position a simulation has written and not put back yet: the
// cells below it are the parse stack's.
QZINT lowest_written();

// Action kinds, after the shift bit is taken off.
enum class kind { error, state, predicate, reduction, invalid };
// Inline: the simulations ask it at every action.
inline kind kind_of(std::int16_t a, QZINT *x) {
  if (a == 0) return kind::error;
  if (a < -B->last_state_code) return kind::invalid; // read-further decisions are not simulated
  *x = a < 0 ? -(QZINT)a : a;
  if (*x > B->last_state_code) return kind::invalid;
  if (*x > B->last_predicate_list) {
    *x -= B->last_predicate_list;
    return kind::state;
  }
  if (*x > B->last_reduction) return kind::predicate;
  return kind::reduction;
}

// Pops a reduction's length and looks up its next action; false when the
// stack or the row is not one the tables can produce.
bool reduce(QZINT row, QZINT &top, std::int16_t &a);
void put_back(QZINT mark); // the cells written since log entry `mark` put back
// Whether input tokens first..last parse from (top, state); the copy and
// the configuration are left as found.
bool validate_window(QZINT first, QZINT last, QZINT top, QZINT state);

// Messages, and the token stream after a rewrite.
const char *severity_title(int severity);
void message(qz_source_index at, int severity_index, const char *format, const char *const *p, QZINT n);
QZINT message_parameters(const qz_message_record &record, const QZINT *string, const char **out);
void resume_after_rewrite();

// No correction fits: a forced insertion, or global recovery.
bool no_correction();

// Of the descents.
QZINT follow_descent(QZINT &top, std::int16_t &a, QZINT t, QZINT allowed, QZINT &pushed);
void forget_descents_above(QZINT p);
void keep_valid_descents();
void release_descents();

} // namespace qz_recovery

#endif
