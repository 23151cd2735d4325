// Recovery's memos: what the parser and recovery remember of the deep part
// of the stack, so that an error costs its neighbourhood, not the depth of
// the stack.  Two kinds, each one structure:
//   - the walk memo (qz_walk_memos, qzp_walks.cpp): the landings of the
//     parser's walks of default reductions, where a later walk errs at once
//     or is taken whole, and the walks the action records take whole;
//   - the descent memo (qz_descent_memos, qzp_descents.cpp): what
//     recovery's simulations did from a deep position on without consuming
//     a token.
//
// Validity, the same for both.  What is remembered at position p was worked
// out from the states at positions bottom + 1 .. p of one parse, and may be
// used only while those states are as they were: it is remembered only
// where they are the parse stack's (the walk memo: where the records not
// yet performed had changed no state before the walk; the descent memo:
// below every cell the simulations wrote and did not put back), and it is
// forgotten:
//   - whole, when the parse's bottom is not the bottom key it was
//     remembered under (`bottom`): a parse nested in an action, or the next
//     parse, starts without it, and the parse it interrupted forgets what
//     the nested one left;
//   - above the position before which a state is written: the walk memo
//     forgets above a position before the parse loop writes a state there
//     (a landing below the floor, a reduction of another kind below it, a
//     walk taken whole above the lowest depth it reached, the floor of a
//     shift);
//   - at an error, above lowest_top (qz_parser_state_t): the lowest top the
//     parse stack had since the last recovery; the states up to it are the
//     ones recovery's copy kept (the descent memo);
//   - after a recovery, above changed_from - 1 (qz_parser_state_t): the
//     recovery changed the states from changed_from up (both memos).
// Only deep positions are remembered or used, which the ordinary work near
// the top seldom reaches: for walks, those below the parse loop's floor,
// qz_memo_depth under the depth of the last shift (one test on the path of
// the reductions); for descents, those qz_memo_depth under the parse
// stack's top.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_MEMOS_H
#define MOLVEN_PARSER_RUNTIME_QZ_MEMOS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "parser_runtime/varnok.h"

// The depth from which recovery's memos are used (qz_set_recovery_memo_depth):
// QZ_RECOVERY_MEMO_DEPTH, or with the memos off a depth no stack reaches.
extern QZINT qz_memo_depth;

namespace qz_parse {

// ------------------------------------------------------------ walk memo

// The code that stands in a record for a walk taken whole, followed by the
// walk's index in `skipped_walks`.  No action code of dense tables is
// SKIPPED_WALK (their codes lie within the states' range, short of
// INT16_MAX).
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

// A landing of a walk below the floor.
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

struct walk_memo {
  // Remembered, for the parse whose bottom is `bottom`.
  std::vector<remembered_walk> remembered; // by position
  std::vector<QZINT> remembered_at;        // the positions that hold one, ascending
  QZINT highest = -1;                      // the last of them, -1 for none
  QZINT bottom = -1;
  bool checking = false; // see qz_check_recovery_memos
  // Being noted, to be remembered if its token's record is dropped.
  std::vector<walk_landing> landings; // of the walk since the last shift
  shifted_walk last_shifted;
  // Taken whole by the records not yet performed: what a parse nested in an
  // action saves and starts without.
  std::vector<walk_part> skipped_walks;
  int walks_in_record[2] = {0, 0}; // how many each of P.records takes
};
extern walk_memo qz_walk_memos;

} // namespace qz_parse

namespace qz_recovery {

// ------------------------------------------------------------ descent memo

// What a descent did from one stack position on (see qzp_descents.cpp).
struct descent {
  std::int16_t action; // the action it started with
  QZINT terminal;      // the terminal it looked at
  QZINT steps;         // the actions it took
  QZINT top;           // the top it ended at
  std::int16_t next;   // the action it ended before
  QZINT pushed;        // the last state it pushed, or -1
  QZINT cells_from;    // the cells from there to `top` are the ones it left
  std::vector<std::int16_t> cells;
  bool cut = false; // cut short by a limit after `steps` actions: it takes more, and nothing else is known
};

struct descent_memo {
  std::vector<std::vector<descent>> at; // by stack position
  QZINT bottom = -1;                    // the bottom of the parse they are of
  QZINT highest = -1;                   // none above it
};
extern descent_memo qz_descent_memos;

} // namespace qz_recovery

#endif
