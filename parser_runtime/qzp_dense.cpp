// The parser's dense tables: the packed rows of the tables record the
// parser opens on unpacked into plain arrays of entries (their encoding and
// what the parse loop reads of them: qzp_parser.h), or taken from a form
// made beforehand by this same code (qz_dense_tables.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#include "parser_runtime/qz_dense_tables.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qzp_parser.h"

using namespace qz_parse;

dense_tables qz_parse::D;
static const qz_dense_form *prebuilt = nullptr; // see qz_prebuilt_dense_form

void qz_parse::release_dense_tables(void) {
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

static bool entries_fit(void) {
  if (B.last_state_code - B.last_predicate_list >= ENTRY_INDEX_LIMIT || B.nonterminal_count >= (1 << 8)) return false;
  for (QZINT x = 1; x <= B.last_reduction; x++)
    if (B.reductions[x].length >= (1 << 6)) return false;
  return true;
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

void qz_parse::make_dense_tables(const qz_tables *tables) {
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

// The column of a look-ahead that is no terminal of the tables (see dense_column).
const std::uint32_t *qz_parse::other_column(QZINT la) {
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
