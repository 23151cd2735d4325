// LR parser with delayed execution.
//
// The automaton first simulates the actions that each token causes on a
// light stack of states (`states`, depth d) and records them; the recorded
// actions of a token are performed on the real parse stack (tokens copied,
// semantic actions called) only when the following token is shifted.  Two
// action records alternate: "current" collects the actions of the token
// being processed, "pending" holds those of the previous token until the
// next shift.  An error therefore meets a parse stack on which the previous
// token's reductions have not yet run, and recovery may still change that
// token.  A state pushed in the simulation occupies the same index when it
// is performed, so the two stacks agree at every performed position.
//
// The simulation runs on dense tables (parse_dense), made from the packed
// rows when the parser opens or beforehand by the same code
// (qz_dense_tables.h), or, for tables that fail their checks, on the packed
// rows themselves (parse_packed); both record the same codes.  The
// dense loop makes no call between two shifts, so that its values stay in
// registers; what needs a call (a shift, a rare action, growth) is done
// outside it.
//
// State.  PS, P and T name the runtime's process-wide parse stack, parser
// state and token state, which recovery and the semantic actions read.  B
// (the open tables record's parser block) and D (its dense tables) live
// from the open to the close, across parses.  The two values of one run of
// the loop, the simulated depth and which action record is pending, are
// kept here too rather than in a context that run() would pass down:
// qz_look_further, part of the interface that recovery may call, reads the
// depth at a predicate list, and the loops hold both in registers between
// calls, storing them only before a call that reads them; run() saves and
// restores them around a parse nested in an action.  The walks remembered
// (see there) are kept here too, for the parse whose bottom they name.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "parser_runtime/qz_dense_tables.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

qz_parse_stack_t qz_parse_stack;
qz_parser_state_t qz_parser_state;

static qz_parse_stack_t &PS = qz_parse_stack;
static qz_parser_state_t &P = qz_parser_state;
static qz_parser_tables B; // copy of the parser block
static qz_token_state_t &T = qz_token_state;

static const QZINT initial_capacity = 200;
static const QZINT initial_record_capacity = 50;

static int pending_record = 0; // index in P.records of the pending record
static QZINT depth = 0;        // simulated depth d

static qz_action_record &pending(void) { return P.records[pending_record]; }
static qz_action_record &current(void) { return P.records[1 - pending_record]; }

static void grow_stacks(void) {
  QZINT capacity = 2 * P.capacity;
  PS.base = static_cast<qz_parse_element *>(
      qz_realloc(PS.base, (std::size_t)(capacity + 1) * sizeof(qz_parse_element)));
  P.states = static_cast<std::int16_t *>(
      qz_realloc(P.states, (std::size_t)(capacity + 1) * sizeof(std::int16_t)));
  P.capacity = capacity;
}

static void grow_records(void) {
  QZINT capacity = 2 * P.record_capacity;
  for (auto &r : P.records)
    r.actions = static_cast<std::int16_t *>(
        qz_realloc(r.actions, (std::size_t)(capacity + 1) * sizeof(std::int16_t)));
  P.record_capacity = capacity;
}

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

std::int16_t qz_row_action(const qz_row *row, QZINT j) { return row_lookup(B).action(row, j); }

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
static dense_tables D;
static const qz_dense_form *prebuilt = nullptr; // see qz_prebuilt_dense_form

static void release_dense_tables(void) {
  if (D.mapped_bytes != 0) munmap(D.memory, D.mapped_bytes);
  else if (D.memory) qz_free(D.memory);
  D = dense_tables{};
}

// A block of `count` entries for the dense tables.  Being written whole as
// soon as it is made, it is mapped with its pages already present: one
// call instead of a page fault for each of its hundred-odd pages, which
// this machine's kind (a virtual one) makes dear.  The heap serves when no
// mapping can be made.
static std::uint32_t *allocate_entries(std::size_t count) {
  const std::size_t bytes = (count > 0 ? count : 1) * sizeof(std::uint32_t);
  void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mapped != MAP_FAILED) {
    D.memory = mapped;
    D.mapped_bytes = bytes;
  } else {
    D.memory = qz_malloc(bytes);
  }
  return static_cast<std::uint32_t *>(D.memory);
}

// Whether action code a (not a read-further code) is within the tables: a
// reduction row, a predicate list or a state.
static bool within_tables(QZINT a) { return a >= -B.last_state_code && a <= B.last_state_code; }

// Whether action code a (within the tables) is a predicate list or the
// accepting reduction after a shift: the packed rows' loop alone follows
// those (the dense loop takes them as never made by the tables).
static bool shift_into_rare(QZINT a) {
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

static bool entries_fit(void) {
  if (B.last_state_code - B.last_predicate_list >= ENTRY_INDEX_LIMIT || B.nonterminal_count >= (1 << 8)) return false;
  for (QZINT x = 1; x <= B.last_reduction; x++)
    if (B.reductions[x].length >= (1 << 6)) return false;
  return true;
}

static std::uint32_t entry_of(std::int16_t a) {
  const std::uint32_t code = (std::uint16_t)a;
  if (a >= 0 || -a > B.last_state_code) return ENTRY_OTHER | code;
  const QZINT x = -a;
  if (x > B.last_predicate_list) return (std::uint32_t)(x - B.last_predicate_list) << 16 | code;
  if (x == 0 || x > B.last_reduction) return ENTRY_OTHER | code;
  const qz_reduction &row = B.reductions[x];
  if (row.production == 0 || row.next <= B.last_state_code) return ENTRY_OTHER | code;
  return ENTRY_REDUCE | (std::uint32_t)row.length << 24 | (std::uint32_t)(row.next - B.last_state_code) << 16 | code;
}

// Whether every reduction row's goto is a nonterminal or an action within
// the tables, and every predicate list's actions are within them.
static bool rows_and_lists_valid(void) {
  for (QZINT x = 1; x <= B.last_reduction; x++) {
    const qz_reduction &row = B.reductions[x];
    if (row.length < 0 || row.production < 0) return false;
    if (row.next > B.last_state_code ? row.next - B.last_state_code > B.nonterminal_count
                                     : !within_tables(row.next) || shift_into_rare(row.next))
      return false;
  }
  for (QZINT x = B.last_reduction + 1; x <= B.last_predicate_list; x++)
    for (const qz_predicate_pair *p = &B.predicate_lists[x - B.last_reduction - 1];; ++p) {
      if (!within_tables(p->action) || shift_into_rare(p->action)) return false;
      if (p->predicate < 0) break;
    }
  return true;
}

// Writes the entries of a packed row's actions for columns 0 .. columns - 1,
// column j at out[j * stride] (the terminal entries are stored by column):
// the row's default, then the actions of its second base, then those of its
// first, which take precedence, as in row_lookup::action.  `entry` makes an
// action's entry (and sees every action written, those overwritten too).
template <typename Entry>
static void unpack_row(const qz_row *row, QZINT columns, std::uint32_t *out, QZINT stride, Entry entry) {
  const std::uint32_t default_entry = entry(row->default_action);
  for (QZINT j = 0; j < columns; j++) out[j * stride] = default_entry;
  if (row->base <= B.last_state_code) {
    if (row->check >= 0 && row->check < columns) out[row->check * stride] = entry(row->base);
    return;
  }
  // The vector elements from + j that hold column j (j within the vector).
  auto unpack_base = [&](QZINT from) {
    const QZINT first = from < B.vector_first ? B.vector_first - from : 0;
    const QZINT end = B.vector_last - from + 1 < columns ? B.vector_last - from + 1 : columns;
    for (QZINT j = first; j < end; j++) {
      const qz_vector_element &e = B.check_vector[from + j - B.vector_first];
      if (e.check == j) out[j * stride] = entry(e.action);
    }
  };
  if (row->check != 0) unpack_base(row->check);
  unpack_base(row->base);
}

static bool is_unit_reduction(std::uint32_t e) {
  return (e & (ENTRY_OTHER | ENTRY_REDUCE)) == ENTRY_REDUCE && ((e >> 24) & 63) == 0;
}

// Replaces the unit reductions of the goto rows by the chains they start,
// one chain for each such cell (a few thousand in the KELDAR tables); a
// chain ends at the first entry that is no unit reduction, or after
// 1 + UNIT_CHAIN_CODES reductions (the loop then follows the rest).
static void follow_unit_chains(std::uint32_t *gotos) {
  std::vector<qz_unit_chain> &chains = D.made_chains;
  std::vector<std::uint32_t> row((std::size_t)D.goto_columns);
  for (QZINT s = 0; s < D.goto_states; s++) {
    std::uint32_t *cells = gotos + s * D.goto_columns;
    std::copy(cells, cells + D.goto_columns, row.begin());
    for (QZINT j = 0; j < D.goto_columns; j++) {
      if (!is_unit_reduction(row[(std::size_t)j])) continue;
      if ((QZINT)chains.size() >= ENTRY_INDEX_LIMIT) return; // the rest stays as it is
      qz_unit_chain chain{};
      std::uint32_t next = row[(std::size_t)((row[(std::size_t)j] >> 16) & 255)];
      while (chain.count < UNIT_CHAIN_CODES && is_unit_reduction(next)) {
        chain.codes[chain.count++] = (std::int16_t)next;
        next = row[(std::size_t)((next >> 16) & 255)];
      }
      chain.next = next;
      cells[j] = ENTRY_CHAIN | (std::uint32_t)chains.size() << 16 | (row[(std::size_t)j] & 0xffff);
      chains.push_back(chain);
    }
  }
}

// Makes the dense tables of B, the parser block of `tables`, into D (just
// released), or leaves D unusable.
static void build_dense_tables(const qz_tables *tables) {
  D.tables = tables;
  D.block = B;
  const QZINT states = B.last_state_code - B.last_predicate_list + 1;
  const QZINT goto_states = B.last_goto_state_code - B.last_predicate_list + 1;
  if (states <= 0 || goto_states < 0 || goto_states > states || B.eof_code <= 0 ||
      B.nonterminal_count <= 0 || B.initial_state <= 0 || B.initial_state >= states ||
      B.last_state_code + states >= INT16_MAX || B.last_reduction < 0 ||
      B.last_predicate_list < B.last_reduction || B.last_nt_reduction > B.last_reduction)
    return;
  D.states = states;
  D.terminal_columns = B.eof_code + 1;
  D.goto_columns = B.nonterminal_count + 1;
  bool valid = rows_and_lists_valid() && entries_fit();

  // The entry of every code the tables may hold, from the lowest read-further
  // code up, and its flags: 1 not in a terminal row, 2 not in a nonterminal
  // row (read-further codes are only in terminal rows); a code outside the
  // range is in neither.
  const QZINT lowest = -B.last_state_code - states + 1;
  const std::size_t codes = (std::size_t)(B.last_state_code - lowest + 1);
  std::vector<std::uint32_t> entry_by_code(codes);
  std::vector<unsigned char> refused(codes, 3);
  for (QZINT a = lowest; a <= B.last_state_code; a++) {
    entry_by_code[(std::size_t)(a - lowest)] = entry_of((std::int16_t)a);
    if (!shift_into_rare(a)) refused[(std::size_t)(a - lowest)] = a >= -B.last_state_code ? 0 : 2;
  }
  const std::size_t terminal_size = (std::size_t)(states * D.terminal_columns);
  const std::size_t goto_size = (std::size_t)(goto_states * D.goto_columns);
  std::uint32_t *const block = allocate_entries(terminal_size + goto_size);
  // The rows of one kind unpacked into `entries` as entries, every action
  // written checked.
  auto make_entries = [&](std::uint32_t *entries, const qz_row *rows, QZINT count, QZINT columns, bool by_column,
                          unsigned char flag) {
    unsigned char seen = 0;
    auto entry = [&](std::int16_t a) {
      const std::size_t i = (std::size_t)(a - lowest);
      if (i >= codes) {
        seen |= 3;
        return ENTRY_OTHER;
      }
      seen |= refused[i];
      return entry_by_code[i];
    };
    for (QZINT s = 0; s < count; s++)
      unpack_row(&rows[s], columns, entries + (by_column ? s : s * columns), by_column ? count : 1, entry);
    valid = valid && (seen & flag) == 0;
    return entries;
  };
  D.terminal_entries = make_entries(block, B.terminal_rows, states, D.terminal_columns, true, 1);
  D.goto_states = goto_states;
  std::uint32_t *const gotos = make_entries(block + terminal_size, B.nonterminal_rows, goto_states, D.goto_columns, false, 2);
  D.goto_entries = gotos;
  if (valid) follow_unit_chains(gotos);
  D.chains = D.made_chains.data();
  D.chain_count = (QZINT)D.made_chains.size();
  D.usable = valid;
}

// The dense tables of the record the parser opens on (B its parser block):
// those it has if it made them last for the same record and block, else
// those made beforehand for the record, else made now.
static void make_dense_tables(const qz_tables *tables) {
  if (D.tables == tables && std::memcmp(&D.block, &B, sizeof B) == 0) return;
  release_dense_tables();
  if (prebuilt == nullptr || prebuilt->tables != tables) {
    build_dense_tables(tables);
    return;
  }
  D.tables = tables;
  D.block = B;
  D.usable = true;
  D.states = prebuilt->states;
  D.terminal_entries = prebuilt->terminal_entries;
  D.terminal_columns = prebuilt->terminal_columns;
  D.goto_entries = prebuilt->goto_entries;
  D.goto_states = prebuilt->goto_states;
  D.goto_columns = prebuilt->goto_columns;
  D.chains = prebuilt->chains;
  D.chain_count = prebuilt->chain_count;
}

void qz_prebuilt_dense_form(const qz_dense_form *form) {
  prebuilt = form != nullptr && form->usable ? form : nullptr;
}

qz_dense_form qz_parser_dense_form(void) {
  return {D.tables,       D.usable,           D.states,       D.terminal_columns, D.goto_states,
          D.goto_columns, D.terminal_entries, D.goto_entries, D.chains,           D.chain_count};
}

qz_dense_form qz_make_dense_form(const qz_tables *tables) {
  const qz_parser_tables saved = B;
  B = tables->parser_tables;
  release_dense_tables();
  build_dense_tables(tables);
  const qz_dense_form form = qz_parser_dense_form();
  D.tables = nullptr; // not the parser's: it makes its own at its next opening
  B = saved;
  return form;
}

// The column of look-ahead la in the dense terminal actions.  A look-ahead
// that is no terminal of the tables gets the actions the packed rows give
// it, each checked like those of the dense columns.
[[gnu::noinline]] static const std::uint32_t *other_column(QZINT la) {
  if (D.other_terminal != la) {
    D.other_column.resize((std::size_t)D.states);
    const row_lookup rows(B);
    for (QZINT s = 0; s < D.states; s++) {
      const std::int16_t a = rows.action(&B.terminal_rows[s], la);
      if (a < -B.last_state_code ? -a - B.last_state_code >= D.states : !within_tables(a) || shift_into_rare(a))
        qz_internal_error("qzparser", "action beyond the states");
      D.other_column[s] = entry_of(a);
    }
    D.other_terminal = la;
  }
  return D.other_column.data();
}

static const std::uint32_t *dense_column(QZINT la) {
  if ((std::uint64_t)la < (std::uint64_t)D.terminal_columns) [[likely]]
    return D.terminal_entries + la * D.states;
  return other_column(la);
}

static const qz_row *terminal_row(QZINT state) {
  if (state < 0 || state > B.last_state_code - B.last_predicate_list)
    qz_internal_error("qzparser", "terminal row of an impossible state");
  return &B.terminal_rows[state];
}

static QZINT terminal_of(QZINT index) { return qz_get_token(index)->terminal; }

// Predicate list x: the action of the first pair whose predicate holds, or
// of the last pair (negative predicate).  The grammar's predicates see the
// parse stack's top at the simulated depth.
static std::int16_t choose_predicate(QZINT x) {
  const qz_predicate_pair *pair = &B.predicate_lists[x - B.last_reduction - 1];
  QZINT saved_top = PS.top;
  PS.top = depth;
  for (; pair->predicate >= 0; ++pair)
    if (B.parser_actions && B.parser_actions(QZ_PREDICATE, pair->predicate) != 0) break;
  PS.top = saved_top;
  return pair->action;
}

std::int16_t qz_look_further(std::int16_t a, QZINT i) {
  for (;;) {
    QZINT t = -(QZINT)a - B.last_state_code;
    i += 1;
    std::int16_t b = qz_row_action(terminal_row(t), terminal_of(i));
    if (b >= -B.last_predicate_list && b < -B.last_reduction) {
      QZINT saved = T.current;
      T.current = i;
      b = choose_predicate(-b);
      T.current = saved;
    }
    if (b < -B.last_state_code) {
      a = b;
      continue;
    }
    if (b == 0) {
      std::int16_t cell = (std::int16_t)t;
      if (B.recovery) B.recovery(QZ_STOP, &cell, i);
      return cell;
    }
    return b;
  }
}

static void copy_position(qz_parse_element &e, const qz_token &t) { e.token.position = t.position; }

// How each reduction row is performed, worked out once per tables rather
// than at every reduction performed: a semantic action, a parser action,
// or no call at all for a semantic row of action code 0 (a rule whose
// attributes pass on as they are: the grammar gives it no action, and
// leaving out the call saves the slot's frame on every such reduction).
enum reduction_kind : unsigned char { PARSER_ACTION, SEMANTIC_ACTION, NO_ACTION };
static std::vector<unsigned char> reduction_kinds; // 0 .. last_predicate_list

static void note_reduction_kinds(void) {
  reduction_kinds.assign((std::size_t)(B.last_predicate_list > 0 ? B.last_predicate_list + 1 : 1), PARSER_ACTION);
  for (QZINT x = 1; x <= B.last_reduction; x++) {
    const qz_reduction &row = B.reductions[x];
    if (row.production <= B.last_semantic_production && row.code < 10000)
      reduction_kinds[(std::size_t)x] = row.code == 0 ? NO_ACTION : SEMANTIC_ACTION;
  }
}

// ------------------------------------------------------------ walks taken whole
//
// A walk of default reductions remembered to shift (see "walks
// remembered") is taken whole: its codes are not written into the current
// record again, which holds in their place the code SKIPPED_WALK and the
// index of the walk in `skipped_walks`; performing the record performs
// the walk's codes.  No action code of dense tables is SKIPPED_WALK (their
// codes lie within the states' range, short of INT16_MAX).

constexpr std::int16_t SKIPPED_WALK = INT16_MIN;
constexpr std::size_t SKIPPED_WALKS_LIMIT = INT16_MAX; // indexes that fit a code

// Where a walk that shifts ends, the same from every landing of it.
struct walk_end {
  QZINT depth;                     // before its token's shift
  std::uint32_t entry;             // the shift's entry
  QZINT lowest;                    // the lowest depth it reached
  std::vector<std::int16_t> cells; // the states it leaves at lowest + 1 .. depth
};

struct walk_codes;

// The codes of a walk from a landing on: those of `codes` from `first`, then
// those of the rest of the walk.
struct walk_part {
  std::shared_ptr<const walk_codes> codes; // null: none
  std::size_t first = 0;
};

struct walk_codes {
  std::vector<std::int16_t> codes;
  walk_part rest; // remembered at a landing further down, if any
  std::shared_ptr<const walk_end> end;
};

static std::vector<walk_part> skipped_walks; // the walks the records take whole
static int walks_in_record[2];               // how many each of P.records takes

// A landing of a walk below the floor (see "walks remembered").
struct walk_landing {
  QZINT position;
  std::uint32_t entry; // the entry the walk took there
  QZINT record_top;    // the current record's top at the landing
  bool swap_pending;   // before the push that swaps the records (see lands_remembered)
};

// The walk of the token shifted last, while its record is not performed:
// the record and its shift's code, the look-ahead's column, the landings
// (none: nothing kept) and where it ended.
struct shifted_walk {
  const qz_action_record *record = nullptr;
  QZINT shift_code = 0;
  const std::uint32_t *column = nullptr;
  std::vector<walk_landing> landings;
  std::shared_ptr<const walk_end> end;
};
static shifted_walk last_shifted;


static int &walks_in(const qz_action_record *r) { return walks_in_record[r - P.records]; }

// The recorded actions codes[0 .. count - 1] performed on the parse stack:
// base, top and lowest as in perform_record, moved as the actions move
// them.
[[gnu::always_inline]] static inline void perform_codes(const std::int16_t *codes, QZINT count,
                                                        qz_parse_element *&base, QZINT &top, QZINT &lowest) {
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

static void finish_record(qz_action_record *r, QZINT top, QZINT lowest) {
  PS.top = top;
  P.lowest_top = lowest;
  T.lowest_kept = T.executed - T.look_back;
  r->top = r->bottom;
}

// A record, while some record takes walks whole: each walk's codes
// performed in its place.
[[gnu::noinline]] static void perform_record_taking_walks(qz_action_record *r) {
  qz_parse_element *base = PS.base;
  QZINT top = PS.top;
  QZINT lowest = P.lowest_top;
  QZINT k = r->bottom + 1;
  while (k <= r->top) {
    QZINT next = k;
    while (next <= r->top && r->actions[next] != SKIPPED_WALK) next++;
    perform_codes(r->actions + k, next - k, base, top, lowest);
    if (next > r->top) break;
    // The part is copied: an action may parse a source of its own, which
    // starts with no walk taken.
    for (walk_part part = skipped_walks[(std::size_t)r->actions[next + 1]]; part.codes; part = part.codes->rest)
      perform_codes(part.codes->codes.data() + part.first, (QZINT)(part.codes->codes.size() - part.first), base,
                    top, lowest);
    k = next + 2;
  }
  finish_record(r, top, lowest);
  walks_in(r) = 0;
  if (walks_in_record[0] == 0 && walks_in_record[1] == 0) skipped_walks.clear();
}

// Inline in the parse loop, which performs a record at nearly every shift:
// a call there cost more than the loop's own work on a record of one or
// two actions.
[[gnu::always_inline]] static inline void perform_record(qz_action_record *r) {
  if (!skipped_walks.empty()) [[unlikely]] {
    perform_record_taking_walks(r);
    return;
  }
  // The stack's base and top in locals between the action calls, which see
  // them in PS (and may move the stack: they are reloaded after each call).
  qz_parse_element *base = PS.base;
  QZINT top = PS.top;
  QZINT lowest = P.lowest_top; // see qz_parser_state_t
  perform_codes(r->actions + r->bottom + 1, r->top - r->bottom, base, top, lowest);
  finish_record(r, top, lowest);
}

void qz_perform_actions(qz_action_record *r) { perform_record(r); }

static void perform_if_any(qz_action_record &r) {
  if (r.top != r.bottom) qz_perform_actions(&r);
}

// No recovery routine: report the error at the error token and stop.
static bool no_recovery(void) {
  const char *title = P.tables->severity_titles[2];
  qz_message(qz_get_token(T.current)->position, (unsigned char)title[0],
             "error: impossible recovery from syntax error", title + 1);
  return false;
}

// A (re)start of a parse loop in state s: both records empty, the current
// one starting in s; the current record.
static qz_action_record *start_records(QZINT s) {
  current().state = (std::int16_t)s;
  for (auto &r : P.records) r.top = r.bottom;
  if (!skipped_walks.empty()) skipped_walks.clear();
  walks_in_record[0] = walks_in_record[1] = 0;
  last_shifted.record = nullptr;
  return &current();
}

// At the push of state t that follows a shift: the record of the token just
// shifted (cur, up to top) becomes pending; the one performed at the shift
// becomes current, whose top and actions the loop then uses.
[[gnu::always_inline]] static inline void swap_records(qz_action_record *&cur, qz_action_record *&pend, QZINT &top,
                                                       std::int16_t *&actions, QZINT t) {
  cur->top = top;
  std::swap(cur, pend);
  cur->state = (std::int16_t)t;
  pending_record = 1 - pending_record;
  top = cur->top;
  actions = cur->actions;
}

// A predicate list x after no shift, the records and depth stored: the
// pending record is performed first, as the grammar's predicates read the
// parse stack, and the current record's state is marked.  The action chosen.
static std::int16_t choose_after_pending(qz_action_record *cur, qz_action_record *pend, QZINT x) {
  perform_if_any(*pend);
  const std::int16_t a = choose_predicate(x);
  if (cur->state > 0) cur->state = (std::int16_t)-cur->state;
  return a;
}

// The accepting reduction a after no shift, the records and depth stored:
// recorded, then both records performed.
static bool accept_records(qz_action_record *cur, qz_action_record *pend, QZINT a) {
  if (cur->top >= P.record_capacity) grow_records();
  cur->actions[++cur->top] = (std::int16_t)a;
  perform_if_any(*pend);
  perform_if_any(*cur);
  qztoken_mngr(QZ_TOKEN_RENUMBER, 0);
  return true;
}

// The look-ahead shifted: the next token is scanned and becomes the
// look-ahead; its terminal.
static QZINT next_look_ahead(void) {
  T.current += 1;
  while (T.last_scanned < T.current) B.scan();
  return qz_token_slot(T.current)->terminal; // just scanned
}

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

static void note_written(std::vector<cell_range> *written, QZINT from, QZINT to) {
  if (written == nullptr || from > to) return;
  if (!written->empty() && from <= written->back().to + 1 && to >= written->back().from - 1) {
    cell_range &last = written->back();
    if (from < last.from) last.from = from;
    if (to > last.to) last.to = to;
    return;
  }
  written->push_back({from, to});
}

static replayed_depths replay_unperformed(QZINT limit, bool pending_only = false,
                                          std::vector<cell_range> *written = nullptr) {
  QZINT d = PS.top, lowest = PS.top;
  const qz_action_record *last_record = pending_only ? &pending() : &current();
  for (const qz_action_record *r : {&pending(), &current()}) {
    const QZINT last = r == last_record && limit - 1 < r->top ? limit - 1 : r->top;
    for (QZINT k = r->bottom + 1; k <= last; k++) {
      if (r->actions[k] == SKIPPED_WALK) {
        const walk_end &end = *skipped_walks[(std::size_t)r->actions[++k]].codes->end;
        note_written(written, end.lowest + 1, end.depth);
        d = end.depth;
        if (end.lowest < lowest) lowest = end.lowest;
        continue;
      }
      const QZINT a = r->actions[k] < 0 ? -(QZINT)r->actions[k] : r->actions[k];
      if (a > B.last_predicate_list) {
        d += 1;
        note_written(written, d, d);
      } else if (a <= B.last_reduction) {
        d -= B.reductions[a].length;
        if (d < lowest) lowest = d;
      }
    }
    if (r == last_record) break;
  }
  return {d, lowest};
}

static std::vector<cell_range> written_cells; // of the records at an error

// The error action met: recovery is called on the configuration before the
// previous token (the pending record not performed), unless a predicate
// performed it already.  True when parsing resumes, in state s with the
// look-ahead at T.current; the state stack is made again from the parse
// stack where the simulation or the recovery may have changed it (where
// the simulation of the records wrote, and from the element the recovery
// names), so that an error costs its neighbourhood, not the whole stack;
// the records start empty.  When the replay of the records does not end at
// the simulated depth, nothing is known, and the stack is made again whole.
static bool recover(QZINT &s) {
  if (pending().top != pending().bottom && pending().state < 0) qz_perform_actions(&pending());
  P.current_state = T.current == T.executed ? std::abs((int)current().state) : pending().state;
  written_cells.clear();
  const replayed_depths replayed = replay_unperformed(current().top + 1, false, &written_cells);
  if (replayed.end != depth || replayed.lowest < PS.bottom) written_cells.assign(1, {PS.bottom + 1, PS.top});
  P.changed_from = PS.bottom + 1;
  bool resumes = B.recovery ? B.recovery(QZ_RUN, nullptr, 0) != 0 : no_recovery();
  if (!resumes) return false;
  depth = PS.top;
  written_cells.push_back({P.changed_from, PS.top});
  for (const cell_range &range : written_cells) {
    const QZINT from = range.from > PS.bottom ? range.from : PS.bottom + 1;
    const QZINT to = range.to < PS.top ? range.to : PS.top;
    for (QZINT i = from; i <= to; i++) P.states[i] = (std::int16_t)PS.base[i].state;
  }
  s = P.current_state;
  return true;
}

// ------------------------------------------------------------ walks remembered
//
// With default reductions, a token that the stack cannot take is found out
// only after the reductions it allows have walked down the stack: a stray
// token after a long statement list (the grammar keeps every item of a
// right-recursive list on the stack) reduces its way down the whole list
// before the error action, and recovery then starts from the configuration
// before the walk.  A stray closer ("end" after the declarations of a
// module, ")" after a list of imports) walks down the list and shifts, and
// the token after it errs; recovery replaces the closer, the list grows by
// one, and the next closer walks it down again.  What a walk does from a
// position where one of its reductions landed depends only on the entry it
// is at, the look-ahead and the states up to there; so the landings of a
// walk are remembered when its token's record is dropped (the walk ended in
// the error action, or it shifted and the next token erred): a later walk
// that lands on one with the same entry and look-ahead errs there at once,
// or takes the rest of the walk whole (see "walks taken whole") and goes
// on at the shift it ended with, so that an error costs its neighbourhood,
// not the depth of the stack.
//
// A landing is looked at only below the loop's floor, `qz_memo_depth`
// positions under the depth of the last shift (one test on the path of the
// reductions), and remembered only where the records not yet performed had
// changed no state before the walk (there the states are the parse
// stack's, as recovery leaves them).  What is remembered at or above a
// position is forgotten before a state is written there: a landing below
// the floor, a reduction of another kind below it, a walk taken whole
// (above the lowest depth it reached), a shift (whose new floor is the
// bound), a recovery from the element it changed, and a parse with another
// bottom.

// Landings are looked at qz_memo_depth positions below the depth of the
// last shift (the parse loop reads it once per start, into `below`).
QZINT qz_memo_depth = QZ_RECOVERY_MEMO_DEPTH;

void qz_set_recovery_memo_depth(QZINT depth) {
  // Off: a depth below every stack, which no walk and no descent reaches.
  qz_memo_depth = depth == QZ_RECOVERY_MEMOS_OFF ? (QZINT)1 << 40 : depth;
}

static bool checking_remembered = false; // see qz_check_recovery_memos

void qz_check_recovery_memos(void) { checking_remembered = true; }

// A digest of the states at positions bottom + 1 .. p, for the check.
template <typename State> static std::uint64_t states_digest(const State &state_at, QZINT p) {
  std::uint64_t h = 14695981039346656037u;
  for (QZINT i = PS.bottom + 1; i <= p; i++) h = (h ^ (std::uint64_t)state_at(i)) * 1099511628211u;
  return h;
}

// What is remembered at a position: a walk from there taking `entry` for
// the look-ahead whose dense column is `column` ends in the error action,
// or (`shifts` not null) is `shifts` up to its token's shift (column null:
// nothing remembered).
struct remembered_walk {
  std::uint32_t entry = 0;
  const std::uint32_t *column = nullptr;
  walk_part shifts;
  std::uint64_t digest = 0; // of the states up to it, when they are checked
};

static std::vector<remembered_walk> remembered; // by position
static std::vector<QZINT> remembered_at;        // the positions that hold one, ascending
static QZINT remembered_highest = -1;           // the last of them, -1 for none
static QZINT remembered_bottom = -1;            // the bottom of the parse they are of
static std::vector<walk_landing> landings;      // of the walk since the last shift

static void forget_remembered_above(QZINT p) {
  while (!remembered_at.empty() && remembered_at.back() > p) {
    remembered[(std::size_t)remembered_at.back()] = remembered_walk{};
    remembered_at.pop_back();
  }
  remembered_highest = remembered_at.empty() ? -1 : remembered_at.back();
}

static void remember_at(QZINT p, remembered_walk &&walk) {
  if (checking_remembered) walk.digest = states_digest([](QZINT i) { return PS.base[i].state; }, p);
  if ((QZINT)remembered.size() <= p) remembered.resize((std::size_t)p + 1);
  if (remembered[(std::size_t)p].column == nullptr)
    remembered_at.insert(std::lower_bound(remembered_at.begin(), remembered_at.end(), p), p);
  remembered[(std::size_t)p] = std::move(walk);
  remembered_highest = remembered_at.back();
}

static void keep_remembered_of_this_parse(void) {
  if (remembered_bottom == PS.bottom) return;
  forget_remembered_above(-1);
  remembered_bottom = PS.bottom;
}

// The floor for a walk starting at depth d, what is remembered from there
// up forgotten.
static inline QZINT floor_at(QZINT d, QZINT below) {
  const QZINT floor = d - below;
  if (remembered_highest >= floor) forget_remembered_above(floor - 1);
  return floor;
}

// A reduction of the walk landed at position d below the floor, with entry
// e for the look-ahead's column: what is known of the walk from there,
// null if nothing.  If nothing, the landing is noted and what is
// remembered above it forgotten, since the walk pushes over it next.
// Nothing is known while `swap_pending`: the walk follows the reduction of
// a shift, whose state pushed next swaps the action records, and erring or
// going on here instead would leave them as they were, which recovery and
// the walks remembered read.
[[gnu::noinline, gnu::cold]] static const remembered_walk *
lands_remembered(QZINT d, std::uint32_t e, const std::uint32_t *column, QZINT record_top, bool swap_pending) {
  keep_remembered_of_this_parse();
  if (checking_remembered && d <= remembered_highest && remembered[(std::size_t)d].column != nullptr &&
      remembered[(std::size_t)d].digest != states_digest([](QZINT i) { return P.states[i]; }, d))
    qz_internal_error("qzparser", "a walk remembered on states that changed");
  if (!swap_pending && d <= remembered_highest) {
    const remembered_walk &known = remembered[(std::size_t)d];
    if (known.column == column && known.entry == e &&
        (known.shifts.codes == nullptr || skipped_walks.size() < SKIPPED_WALKS_LIMIT))
      return &known;
  }
  forget_remembered_above(d);
  landings.push_back({d, e, record_top, swap_pending});
  return nullptr;
}

// The walk since the last shift ended in the error action, for the
// look-ahead's column: its landings where no state had changed before it
// are remembered.
static void remember_erring_walk(const std::uint32_t *column) {
  if (landings.empty()) return;
  const QZINT unchanged = replay_unperformed(landings.front().record_top).lowest;
  keep_remembered_of_this_parse();
  for (const walk_landing &l : landings) {
    if (l.position <= unchanged && l.position > PS.bottom) remember_at(l.position, {l.entry, column, {}});
  }
  landings.clear();
}

// At the shift of a token, whose code is `shift_code` in `record`, at depth
// d with entry e, the walk since the last shift having gone down to
// `lowest`: its landings made after the records' swap kept with where it
// ended (the states it leaves copied), in case the next token errs.  An
// earlier walk kept is dropped: its record is performed now.
[[gnu::noinline, gnu::cold]] static void keep_shifted_walk(const qz_action_record *record, QZINT shift_code,
                                                           const std::uint32_t *column, QZINT d, std::uint32_t e,
                                                           QZINT lowest) {
  last_shifted.record = nullptr;
  last_shifted.landings.clear();
  for (const walk_landing &l : landings)
    if (!l.swap_pending) last_shifted.landings.push_back(l);
  if (last_shifted.landings.empty() || lowest < PS.bottom) return;
  walk_end end{d, e, lowest, {}};
  for (QZINT i = lowest + 1; i <= d; i++) end.cells.push_back(P.states[i]);
  last_shifted.record = record;
  last_shifted.shift_code = shift_code;
  last_shifted.column = column;
  last_shifted.end = std::make_shared<const walk_end>(std::move(end));
}

// At an error, the walk of the token shifted last, if its record is the
// pending one and is to be dropped unperformed: its landings where no state
// had changed before it are remembered, with the codes from each to the
// shift (up to a walk it took whole, whose codes follow).
static void remember_shifted_walk(void) {
  const qz_action_record &r = pending();
  if (last_shifted.record != &r || r.state < 0 || r.top < last_shifted.shift_code) {
    last_shifted.record = nullptr;
    return;
  }
  last_shifted.record = nullptr;
  const QZINT first = last_shifted.landings.front().record_top;
  auto codes = std::make_shared<walk_codes>();
  for (QZINT k = first + 1; k < last_shifted.shift_code; k++) {
    if (r.actions[k] == SKIPPED_WALK) {
      codes->rest = skipped_walks[(std::size_t)r.actions[k + 1]];
      break;
    }
    codes->codes.push_back(r.actions[k]);
  }
  codes->end = last_shifted.end;
  const QZINT unchanged = replay_unperformed(first, true).lowest;
  keep_remembered_of_this_parse();
  const std::shared_ptr<const walk_codes> shared = std::move(codes);
  for (const walk_landing &l : last_shifted.landings) {
    if (l.position <= unchanged && l.position > PS.bottom)
      remember_at(l.position, {l.entry, last_shifted.column, {shared, (std::size_t)(l.record_top - first)}});
  }
}

// Where the parse loop goes on after a walk taken whole: the current
// record's top, the depth, entry and floor.  Returned, not written through
// references, so that the loop's own variables stay in registers.
struct walk_taken {
  QZINT top, depth;
  std::uint32_t entry;
  QZINT floor;
};

// A walk landed where it is remembered to shift, the part of it from there
// being `part`: taken whole (in the current record `cur`, up to `top`),
// with the states it leaves.
[[gnu::noinline, gnu::cold]] static walk_taken take_walk_whole(const walk_part part, qz_action_record *cur,
                                                               QZINT top) {
  const walk_end &end = *part.codes->end;
  while (end.depth >= P.capacity) grow_stacks();
  if (top + 2 > P.record_capacity) grow_records();
  cur->actions[++top] = SKIPPED_WALK;
  cur->actions[++top] = (std::int16_t)skipped_walks.size();
  cur->top = top;
  skipped_walks.push_back(part);
  walks_in(cur) += 1;
  for (std::size_t i = 0; i < end.cells.size(); i++) P.states[end.lowest + 1 + (QZINT)i] = end.cells[i];
  forget_remembered_above(end.lowest);
  return {top, end.depth, end.entry, end.lowest};
}

// The parse loop on the dense tables.  An action code above the predicate
// lists pushes a state on the state stack; a reduction pops its states and
// finds the next action in its row, or in the goto row of the state it
// uncovers.  Every code is recorded in the current record; the shift of a
// token performs the pending record and scans the next token.
static bool parse_dense(void) {
  const std::uint32_t *const gotos = D.goto_entries;
  const qz_unit_chain *const chains = D.chains;
  const QZINT goto_columns = D.goto_columns;
  const std::uint64_t goto_states = (std::uint64_t)D.goto_states;
  const QZINT last_state_code = B.last_state_code;
  const QZINT last_predicate_list = B.last_predicate_list;
  const QZINT last_reduction = B.last_reduction;
  const QZINT below = qz_memo_depth; // see "walks remembered"
  for (auto &r : P.records) r.bottom = r.top;
  depth = PS.bottom;
  QZINT s = B.initial_state;
  const std::uint32_t *la_column = dense_column(B.eof_code);
  for (;;) {
    // Loop head: (re)start in state s with the look-ahead's column la_column.
    if (s < 0 || s >= D.states) qz_internal_error("qzparser", "terminal row of an impossible state");
    // The current record (its top and actions), the simulated depth and the
    // state stack in locals; each is stored back before a call that reads
    // it and reloaded after a call that may have moved it (actions may run
    // a nested parse, which grows the arrays).
    qz_action_record *cur = start_records(s), *pend = &pending();
    QZINT top = cur->top, d = depth;
    std::int16_t *actions = cur->actions, *states = P.states;
    std::uint32_t e = la_column[s]; // the entry of the next action
    bool shift_mark = false;
    QZINT floor = floor_at(d, below); // see "walks remembered"
    landings.clear();
    // Room in the record for CODES more codes and in the stack for one more
    // state, the arrays taken again where they moved.
    auto make_room = [&](QZINT codes) {
      if (top + codes > P.record_capacity) grow_records();
      if (d >= P.capacity) grow_stacks();
      actions = cur->actions;
      states = P.states;
    };
    for (;;) {
      // The pushes and reductions between two shifts, with no call, so that
      // the loop's values stay in registers; whatever else (a shift, a rare
      // action, a full array) stops it and is done below.
      enum { OTHER, FULL, NO_GOTO, DEEP } stop;
      for (;;) {
        if (e & ENTRY_OTHER) [[unlikely]] {
          stop = OTHER;
          break;
        }
        // Room for a unit chain's codes, whatever the entry.
        if (top + 1 + UNIT_CHAIN_CODES > P.record_capacity || d >= P.capacity) [[unlikely]] {
          stop = FULL;
          break;
        }
        actions[++top] = (std::int16_t)e;
        if (e & ENTRY_CHAIN) {
          const qz_unit_chain &chain = chains[(e >> 16) & (ENTRY_INDEX_LIMIT - 1)];
          std::memcpy(actions + top + 1, chain.codes, UNIT_CHAIN_CODES * sizeof(std::int16_t));
          top += chain.count;
          e = chain.next;
          continue;
        }
        if (e & ENTRY_REDUCE) {
          // Its states popped, the goto of the state it uncovers.
          d -= (e >> 24) & 63;
          const QZINT state = states[d];
          if ((std::uint64_t)state >= goto_states) [[unlikely]] { // also a negative state
            stop = NO_GOTO;
            break;
          }
          e = gotos[state * goto_columns + ((e >> 16) & 255)];
          if (d < floor) [[unlikely]] {
            stop = DEEP;
            break;
          }
          continue;
        }
        const QZINT t = e >> 16; // a state pushed
        states[++d] = (std::int16_t)t;
        if (shift_mark) {
          shift_mark = false;
          swap_records(cur, pend, top, actions, t);
        }
        e = la_column[t];
      }
      cur->top = top;
      depth = d;
      if (stop == NO_GOTO) qz_internal_error("qzparser", "nonterminal row of an impossible state");
      if (stop == FULL) {
        make_room(1 + UNIT_CHAIN_CODES);
        continue;
      }
      if (stop == DEEP) {
        const remembered_walk *known = lands_remembered(d, e, la_column, top, shift_mark);
        if (known == nullptr) {
          floor = d;
          continue;
        }
        if (known->shifts.codes == nullptr) break; // as the error action would, further down
        const walk_taken taken = take_walk_whole(known->shifts, cur, top);
        top = taken.top;
        d = taken.depth;
        e = taken.entry;
        floor = taken.floor;
        actions = cur->actions;
        states = P.states;
        continue;
      }
      const std::int16_t a = (std::int16_t)e;
      if (a < -last_state_code) {
        // A read-further code: the action it decides on is followed next.
        const std::int16_t b = qz_look_further(a, T.current);
        if (!within_tables(b) || shift_into_rare(b)) qz_internal_error("qzparser", "action beyond the states");
        e = entry_of(b);
        actions = cur->actions;
        landings.clear(); // what follows reads further than the look-ahead
        continue;
      }
      const QZINT x = a < 0 ? -a : a; // the code without its shift
      if (x == 0) break;               // error
      if (x > last_reduction && x <= last_predicate_list) { // a predicate list (never after a shift)
        e = entry_of(choose_after_pending(cur, pend, x));
        actions = cur->actions;
        states = P.states;
        landings.clear(); // what follows depends on a predicate
        continue;
      }
      if (a < 0 && x <= last_reduction && B.reductions[x].production == 0)
        return accept_records(cur, pend, a); // the accepting reduction (never after a shift)
      if (top >= P.record_capacity || d >= P.capacity) {
        make_room(1);
        continue;
      }
      actions[++top] = a;
      cur->top = top;
      if (a < 0) {
        // A reduction whose row gives its next action directly.
        const qz_reduction &row = B.reductions[x];
        d -= row.length;
        e = entry_of(row.next);
        if (d < floor) {
          forget_remembered_above(d);
          floor = d;
        }
        continue;
      }
      // The shift of a token: the previous token's record is performed, the
      // next token scanned, and the shift's state pushed or its reduction
      // made (the arrays' room was checked above).
      if (!landings.empty() || last_shifted.record != nullptr) [[unlikely]]
        keep_shifted_walk(cur, top, la_column, d, e, floor);
      if (pend->top != pend->bottom) {
        perform_record(pend);
        actions = cur->actions;
        states = P.states;
      }
      la_column = dense_column(next_look_ahead());
      landings.clear();
      if (x <= last_predicate_list) {
        shift_mark = true;
        const qz_reduction &row = B.reductions[x];
        d -= row.length;
        floor = floor_at(d, below);
        if (row.next <= last_state_code) {
          e = entry_of(row.next);
          continue;
        }
        const QZINT state = states[d];
        if ((std::uint64_t)state >= goto_states) qz_internal_error("qzparser", "nonterminal row of an impossible state");
        e = gotos[state * goto_columns + (row.next - last_state_code)];
        continue;
      }
      const QZINT t = x - last_predicate_list;
      floor = floor_at(d, below);
      states[++d] = (std::int16_t)t;
      shift_mark = false;
      swap_records(cur, pend, top, actions, t);
      e = la_column[t];
    }
    cur->top = top;
    depth = d;
    remember_erring_walk(la_column);
    remember_shifted_walk();
    if (!recover(s)) return false;
    forget_remembered_above(P.changed_from - 1);
    la_column = dense_column(terminal_of(T.current));
  }
}

// The parse loop on the packed rows, for tables whose dense form was not
// made: every action is looked up in its row and checked.
static bool parse_packed(void) {
  // Loop invariants in locals: the tables do not change during a parse, and
  // the compiler cannot know that across the calls to the scanner and the
  // actions.
  const row_lookup rows(B);
  const QZINT last_predicate_list = B.last_predicate_list;
  const QZINT last_reduction = B.last_reduction;
  // States 0 .. goto_rows - 1 have a nonterminal row (none when negative).
  const QZINT last_goto_state = B.last_goto_state_code - last_predicate_list;
  const std::uint64_t goto_rows = last_goto_state >= 0 ? (std::uint64_t)last_goto_state + 1 : 0;

  for (auto &r : P.records) r.bottom = r.top;
  depth = PS.bottom;
  QZINT la = B.eof_code;
  QZINT s = B.initial_state;
  for (;;) {
    // Loop head: (re)start in state s with look-ahead la.
    qz_action_record *cur = start_records(s), *pend = &pending();
    QZINT a = rows.action(terminal_row(s), la); // an int16 action code, widened once
    bool shift_mark = false;
    QZINT top = cur->top, d = depth;
    std::int16_t *actions = cur->actions, *states = P.states;
    for (;;) {
      if (a < -rows.last_state_code) [[unlikely]] {
        cur->top = top;
        depth = d;
        a = qz_look_further((std::int16_t)a, T.current);
        actions = cur->actions;
      }
      if (top >= P.record_capacity) [[unlikely]] {
        cur->top = top;
        grow_records();
        actions = cur->actions;
      }
      actions[++top] = (std::int16_t)a;
      QZINT x = a;
      if (a > 0) {
        cur->top = top;
        if (pend->top != pend->bottom) {
          perform_record(pend);
          actions = cur->actions;
          states = P.states;
        }
        la = next_look_ahead();
        shift_mark = true;
      } else {
        x = -a;
      }
      if (x > last_predicate_list) {
        if (x > rows.last_state_code) qz_internal_error("qzparser", "action beyond the states");
        QZINT t = x - last_predicate_list;
        if (d >= P.capacity) [[unlikely]] {
          grow_stacks();
          states = P.states;
        }
        states[d + 1] = (std::int16_t)t;
        if (shift_mark) {
          shift_mark = false;
          swap_records(cur, pend, top, actions, t);
        }
        d += 1;
        a = rows.action(&B.terminal_rows[t], la);
        continue;
      }
      if (x > last_reduction) [[unlikely]] {
        cur->top = top - 1; // the list code is not an action to perform
        depth = d;
        a = choose_after_pending(cur, pend, x);
        top = cur->top;
        actions = cur->actions;
        states = P.states;
        continue;
      }
      if (x == 0) [[unlikely]] break; // error
      const qz_reduction &row = B.reductions[x];
      if (row.production == 0) [[unlikely]] {
        cur->top = top - 1; // recorded again as it is accepted
        depth = d;
        return accept_records(cur, pend, a);
      }
      d -= row.length;
      a = row.next;
      if (a > rows.last_state_code) {
        const QZINT state = states[d];
        if ((std::uint64_t)state >= goto_rows) [[unlikely]] // also catches a negative state
          qz_internal_error("qzparser", "nonterminal row of an impossible state");
        a = rows.action(&B.nonterminal_rows[state], a - rows.last_state_code);
      }
    }
    cur->top = top;
    depth = d;
    if (!recover(s)) return false;
    la = terminal_of(T.current);
  }
}

static bool parse(void) {
  return D.usable && D.tables == P.tables ? parse_dense() : parse_packed();
}

static bool run(void) {
  qz_parse_stack_t saved_header = PS;
  qz_action_record saved_records[2] = {P.records[0], P.records[1]};
  int saved_pending = pending_record;
  QZINT saved_depth = depth;
  QZINT saved_lowest = P.lowest_top;
  // The walks the records take whole, for a parse nested in an action.
  std::vector<walk_part> saved_walks;
  std::swap(saved_walks, skipped_walks);
  const int saved_walks_in[2] = {walks_in_record[0], walks_in_record[1]};
  PS.bottom = PS.top + 5;
  while (PS.bottom >= P.capacity) grow_stacks();
  P.lowest_top = PS.bottom; // every state above it is this parse's
  PS.top = PS.bottom;
  P.states[PS.bottom] = 0;
  PS.base[PS.bottom].state = 0;
  bool accepted = parse();
  PS.production = saved_header.production;
  PS.top = saved_header.top;
  PS.length = saved_header.length;
  PS.bottom = saved_header.bottom;
  for (int k = 0; k < 2; k++) {
    P.records[k].top = saved_records[k].top;
    P.records[k].bottom = saved_records[k].bottom;
    P.records[k].state = saved_records[k].state;
  }
  pending_record = saved_pending;
  depth = saved_depth;
  skipped_walks = std::move(saved_walks);
  walks_in_record[0] = saved_walks_in[0];
  walks_in_record[1] = saved_walks_in[1];
  last_shifted.record = nullptr;
  if (saved_lowest < P.lowest_top) P.lowest_top = saved_lowest;
  return accepted;
}

static void allocate(void) {
  P.capacity = initial_capacity;
  P.record_capacity = initial_record_capacity;
  PS.base = static_cast<qz_parse_element *>(
      qz_calloc((std::size_t)P.capacity + 1, sizeof(qz_parse_element)));
  P.states = static_cast<std::int16_t *>(qz_calloc((std::size_t)P.capacity + 1, sizeof(std::int16_t)));
  for (auto &r : P.records) {
    r.actions = static_cast<std::int16_t *>(
        qz_calloc((std::size_t)P.record_capacity + 1, sizeof(std::int16_t)));
    r.top = r.bottom = 1;
    r.state = 0;
  }
  PS.top = PS.bottom = 0;
  pending_record = 0;
}

static void release(void) {
  for (auto &r : P.records) {
    if (r.actions) qz_free(r.actions);
    r.actions = nullptr;
  }
  if (P.states) qz_free(P.states);
  if (PS.base) qz_free(PS.base);
  P.states = nullptr;
  PS.base = nullptr;
  P.capacity = P.record_capacity = 0;
}

static void start(void) {
  qztoken_mngr(QZ_TOKEN_RESET, 0);
  qz_token *t0 = qz_get_token(0);
  *t0 = {B.eof_code, 1, qz_source_state.current_position, nullptr};
  T.look_back = 1;
}

QZINT qzparser(QZINT what, const qz_tables *tables) {
  switch (what) {
  case QZ_ALLOCATE: allocate(); return 1;
  case QZ_OPEN:
    qzcheck_magic(tables->magic, QZ_MAGIC, "PARSER");
    P.tables = tables;
    B = tables->parser_tables;
    make_dense_tables(tables);
    note_reduction_kinds();
    qztoken_mngr(QZ_TOKEN_ALLOCATE, 2);
    if (B.recovery) B.recovery(QZ_OPEN, nullptr, 0);
    return 1;
  case QZ_START: start(); return 1;
  case QZ_RUN: return run();
  case QZ_FINISH: qztoken_mngr(QZ_TOKEN_RENUMBER, 0); return 1;
  case QZ_CLOSE:
    qztoken_mngr(QZ_TOKEN_FREE, 0);
    if (B.recovery) B.recovery(QZ_CLOSE, nullptr, 0);
    return 1;
  case QZ_FREE:
    release();
    release_dense_tables();
    reduction_kinds = std::vector<unsigned char>();
    return 1;
  default:
    std::fprintf(qz_err(),
                 "The function \"qzparser\" is out of date with respect to its specification "
                 "because \"what_to_do\" has value %ld = 0x%lx\n",
                 (long)what, (unsigned long)what);
    qzexit(1);
  }
}
