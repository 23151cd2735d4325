// What the parser's files share: the parse loops and records
// (qzparser.cpp), the dense tables (qzp_dense.cpp) and the walks
// remembered (qzp_walks.cpp).  The walk memo itself, and the rules of its
// validity, are in qz_memos.h.
#ifndef MOLVEN_PARSER_RUNTIME_QZP_PARSER_H
#define MOLVEN_PARSER_RUNTIME_QZP_PARSER_H

#include <cstdint>
#include <vector>

#include "parser_runtime/qz_dense_tables.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_memos.h"
#include "parser_runtime/qz_tables.h"

namespace qz_parse {

// ------------------------------------------------------------ tables

// The parser block of the tables record the parser is open on (copied
// there when it opens).
extern qz_parser_tables B;

// What a row lookup needs of the tables.  The parse loop keeps a copy in
// locals, where the compiler can hold it in registers across the calls to
// the scanner and the actions (it cannot know that those leave B alone).
struct row_lookup {
  QZINT last_state_code;          // rows whose base is not above it hold one entry
  const qz_vector_element *check; // check vector, element of index `first`
  QZINT first;                    // vector_first
  std::uint64_t count;            // elements, 0 for an empty vector

  explicit row_lookup(const qz_parser_tables &b)
      : last_state_code(b.last_state_code), check(b.check_vector), first(b.vector_first),
        count(b.vector_last >= b.vector_first ? (std::uint64_t)(b.vector_last - b.vector_first + 1) : 0) {}

  // Element i of the check vector if it belongs to column j, else null.  One
  // unsigned comparison tests both ends of the vector.
  const qz_vector_element *element(QZINT i, QZINT j) const {
    const std::uint64_t k = (std::uint64_t)(i - first);
    return k < count && check[k].check == j ? &check[k] : nullptr;
  }

  // The action of column j in a compressed row.
  std::int16_t action(const qz_row *row, QZINT j) const {
    if (row->base <= last_state_code) return j == row->check ? row->base : row->default_action;
    if (const qz_vector_element *e = element(row->base + j, j)) return e->action;
    if (row->check != 0)
      if (const qz_vector_element *e = element(row->check + j, j)) return e->action;
    return row->default_action;
  }
};

// A unit chain: reductions of length 0 met one after the other through the
// goto row of one state.  A rule A ::= B whose state was folded into its
// reduction is reached by the goto on B, pops nothing and goes on with the
// goto on A of the same state, so that from a goto row's cell the codes it
// records up to the next other action are known in advance.  The cell's
// entry records the first code; the chain holds the codes that follow and
// the entry of the action after them, so that the parse loop appends the
// codes and goes on, instead of loading the same state and its goto once
// for each reduction of the chain (qz_unit_chain).  The loop copies all the
// places of `codes` and counts only `count` of them.
constexpr int UNIT_CHAIN_CODES = QZ_UNIT_CHAIN_CODES;

// The rows unpacked into plain arrays, so that the parse looks an action up
// with one load instead of the row's default, bases and checks.  They are
// made when the parser opens on a tables record other than the last one
// (or taken from the form made beforehand for that record, if any), and
// only from tables whose every action leads to a reduction row,
// predicate list or state that exists (checked then, once): the parse can
// then follow them without testing each one.  Other tables are parsed from
// the packed rows, each action checked.  Recovery keeps to the packed rows,
// whose order of entries it enumerates.
//
// Each entry holds, beside its action code, what the parse needs to follow
// the action (see `entry_of`), so that a reduction finds its length and
// nonterminal without loading its reduction row first: the parse is a chain
// of loads, each waiting for the one before, and this takes one load out of
// every reduction's link.
struct dense_tables {
  const qz_tables *tables = nullptr; // the record they were made from
  qz_parser_tables block{};          // its parser block then
  bool usable = false;               // false: the parse uses the packed rows
  QZINT states = 0;                  // states with a terminal row
  // By terminal, then state: the look-ahead changes once a token, so the
  // parse takes its column once and looks each state up in it.
  const std::uint32_t *terminal_entries = nullptr; // terminal * states + state
  QZINT terminal_columns = 0;                      // eof_code + 1
  std::vector<std::uint32_t> other_column;         // the column of a look-ahead that is no terminal
  QZINT other_terminal = -1;                       // whose column it holds, if any
  const std::uint32_t *goto_entries = nullptr;     // state * goto_columns + nonterminal
  QZINT goto_states = 0;                           // states with a nonterminal row
  QZINT goto_columns = 0;                          // nonterminal_count + 1
  const qz_unit_chain *chains = nullptr;           // see follow_unit_chains
  QZINT chain_count = 0;
  // What the parser made itself: the entries, in one block (see
  // allocate_entries), and the chains.  A form made beforehand owns its own.
  void *memory = nullptr;
  std::size_t mapped_bytes = 0; // 0: the block is on the heap
  std::vector<qz_unit_chain> made_chains;
};
extern dense_tables D;

// Whether action code a (not a read-further code) is within the tables: a
// reduction row, a predicate list or a state.
inline bool within_tables(QZINT a) { return a >= -B.last_state_code && a <= B.last_state_code; }

// Whether action code a (within the tables) is a predicate list or the
// accepting reduction after a shift: the packed rows' loop alone follows
// those (the dense loop takes them as never made by the tables).
inline bool shift_into_rare(QZINT a) {
  if (a <= 0 || a > B.last_predicate_list) return false;
  return a > B.last_reduction || B.reductions[a].production == 0;
}

// An entry of the dense tables: the action code a in bits 0-15 and above
// them what the parse loop needs to follow it at once:
//   - a state pushed without a shift: the state in bits 16-28;
//   - a reduction without a shift whose row goes to a nonterminal: the flag
//     ENTRY_REDUCE, the nonterminal (the goto column) in bits 16-23 and the
//     row's length in bits 24-29;
//   - anything else (a shift, the error, the accepting reduction, a
//     predicate list, a read-further code, a row whose next action is given
//     directly): the flag ENTRY_OTHER, which stops the loop's fast path;
//   - in a goto row only, a reduction that starts a unit chain (see
//     follow_unit_chains): the flag ENTRY_CHAIN and the chain's index in
//     bits 16-28.
// make_dense_tables makes entries only for tables whose states, lengths and
// nonterminals fit these fields.
constexpr std::uint32_t ENTRY_CHAIN = 1u << 29;
constexpr std::uint32_t ENTRY_REDUCE = 1u << 30;
constexpr std::uint32_t ENTRY_OTHER = 1u << 31;
constexpr QZINT ENTRY_INDEX_LIMIT = 1 << 13; // states and chains

// An action code's entry (the tables' codes fit, see make_dense_tables).
inline std::uint32_t entry_of(std::int16_t a) {
  const std::uint32_t code = (std::uint16_t)a;
  if (a >= 0 || -a > B.last_state_code) return ENTRY_OTHER | code;
  const QZINT x = -a;
  if (x > B.last_predicate_list) return (std::uint32_t)(x - B.last_predicate_list) << 16 | code;
  if (x == 0 || x > B.last_reduction) return ENTRY_OTHER | code;
  const qz_reduction &row = B.reductions[x];
  if (row.production == 0 || row.next <= B.last_state_code) return ENTRY_OTHER | code;
  return ENTRY_REDUCE | (std::uint32_t)row.length << 24 | (std::uint32_t)(row.next - B.last_state_code) << 16 | code;
}

// The dense tables of the record the parser opens on (B its parser block):
// those it has if it made them last for the same record and block, else
// those made beforehand for the record, else made now.
void make_dense_tables(const qz_tables *tables);
void release_dense_tables(void);

// The column of look-ahead la in the dense terminal actions.  A look-ahead
// that is no terminal of the tables gets the actions the packed rows give
// it, each checked like those of the dense columns.
[[gnu::noinline]] const std::uint32_t *other_column(QZINT la);

[[gnu::always_inline]] inline const std::uint32_t *dense_column(QZINT la) {
  if ((std::uint64_t)la < (std::uint64_t)D.terminal_columns) [[likely]]
    return D.terminal_entries + la * D.states;
  return other_column(la);
}


// ------------------------------------------------------------ records

// How each reduction row is performed, worked out once per tables rather
// than at every reduction performed: a semantic action, a parser action,
// or no call at all for a semantic row of action code 0 (a rule whose
// attributes pass on as they are: the grammar gives it no action, and
// leaving out the call saves the slot's frame on every such reduction).
enum reduction_kind : unsigned char { PARSER_ACTION, SEMANTIC_ACTION, NO_ACTION };
extern std::vector<unsigned char> reduction_kinds; // 0 .. last_predicate_list


inline void copy_position(qz_parse_element &e, const qz_token &t) { e.token.position = t.position; }

// The recorded actions codes[0 .. count - 1] performed on the parse stack:
// base, top and lowest as in perform_record, moved as the actions move
// them.
[[gnu::always_inline]] inline void perform_codes(const std::int16_t *codes, QZINT count,
                                                 qz_parse_element *&base, QZINT &top, QZINT &lowest) {
  qz_parse_stack_t &PS = qz_parse_stack;
  qz_token_state_t &T = qz_token_state;
  const QZINT last_predicate_list = B.last_predicate_list;
  for (QZINT k = 0; k < count; k++) {
    QZINT a = codes[k];
    bool shifted = a > 0;
    if (shifted) {
      // Before the look-ahead, on a kept page: its slot needs no check.
      base[top].token = *qz_token_slot(T.executed);
      T.executed += 1;
    } else {
      a = -a;
    }
    if (a > last_predicate_list) {
      base[++top].state = a - last_predicate_list;
      continue;
    }
    const qz_reduction &row = B.reductions[a];
    PS.production = row.production;
    if (row.production == 0) continue;
    const unsigned char kind = reduction_kinds[(std::size_t)a];
    QZINT length = row.length;
    if (a > B.last_nt_reduction && !shifted) {
      length -= 1;
      if (row.length == 0) copy_position(base[top], *qz_get_token(T.executed));
      top -= 1;
    }
    PS.top = top;
    PS.length = length;
    if (kind == NO_ACTION) {
      top -= length;
    } else {
      if (kind == SEMANTIC_ACTION) {
        if (B.semantic_actions) B.semantic_actions(QZ_RUN, row.code);
      } else if (B.parser_actions) {
        B.parser_actions(QZ_RUN, row.code);
      }
      base = PS.base;
      top = PS.top - PS.length;
    }
    base[top].token.terminal = kind == PARSER_ACTION ? -1 : 0;
    if (top < lowest) lowest = top;
  }
}

// The record performed up to `top`, having gone down to `lowest`: the
// parse stack's top and lowest top set, the tokens behind it released.
void finish_record(qz_action_record *r, QZINT top, QZINT lowest);

void grow_stacks(void);
void grow_records(void);
qz_action_record &pending(void); // the record of the token shifted last

// The records not yet performed replayed from the performed top, as
// qz_perform_actions would move it: the pending record, then the current
// one (or, with `pending_only`, the pending one alone), the last up to its
// action `limit` (excluded): the depth they end at and the lowest they
// reached.  With `written`, the positions of the state stack the parse
// loop wrote for them, as ranges.
struct replayed_depths {
  QZINT end, lowest;
};
struct cell_range {
  QZINT from, to;
};
replayed_depths replay_unperformed(QZINT limit, bool pending_only = false, std::vector<cell_range> *written = nullptr);

// ------------------------------------------------------------ walks remembered

inline int &walks_in(const qz_action_record *r) {
  return qz_walk_memos.walks_in_record[r - qz_parser_state.records];
}

void forget_remembered_above(QZINT p);

// The floor for a walk starting at depth d, what is remembered from there
// up forgotten.
inline QZINT floor_at(QZINT d, QZINT below) {
  const QZINT floor = d - below;
  if (qz_walk_memos.highest >= floor) forget_remembered_above(floor - 1);
  return floor;
}

[[gnu::cold]] const remembered_walk *lands_remembered(QZINT d, std::uint32_t e, const std::uint32_t *column,
                                                      QZINT record_top, bool swap_pending);
void remember_erring_walk(const std::uint32_t *column);
[[gnu::cold]] void keep_shifted_walk(const qz_action_record *record, QZINT shift_code, const std::uint32_t *column,
                                     QZINT d, std::uint32_t e, QZINT lowest);
void remember_shifted_walk(void);

// Where the parse loop goes on after a walk taken whole: the current
// record's top, the depth, entry and floor.  Returned, not written through
// references, so that the loop's own variables stay in registers.
struct walk_taken {
  QZINT top, depth;
  std::uint32_t entry;
  QZINT floor;
};
[[gnu::cold]] walk_taken take_walk_whole(const walk_part part, qz_action_record *cur, QZINT top);

// Record r performed, while some record takes walks whole.
[[gnu::noinline]] void perform_record_taking_walks(qz_action_record *r);

} // namespace qz_parse

#endif
