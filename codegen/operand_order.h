// The order of evaluation, shared by the values of statements
// (operand_order.cpp) and the patterns that a case compares as a whole
// (case_operand_order.cpp).  KELDAR evaluates operands from left to right,
// C the arguments of one call in an order of its own, which shows where two
// operands of one C call may raise an event or run forever, or where one
// may and the call's C runs a part that may after it: those operands are
// then computed first, in order, into temporaries.  ORDER_WALK applies
// that rule to one kind of node; NODES says what differs from one kind to
// the other, of a node N:
//
//   NODE                             the type of the nodes
//   for_each_operand (N, VISIT)      VISIT (operand) for each operand that C
//                                    evaluates as an argument of N's call,
//                                    in KELDAR's order
//   keeps_escapes (N)                runs_after_operand (N, ...) reads the
//                                    escapes of N's operands
//   runs_after_operand (N, ESCAPED)  N's C runs a part that may raise or run
//                                    forever after an operand that may
//                                    (ESCAPED: whether each operand may, in
//                                    order), which C may evaluate after it
//   add_own (N, ORDER, WALK)         adds to ORDER what N's own C may do
//                                    (WALK: the walk, for an operand that C
//                                    does not evaluate as an argument)
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tree/tree.h"

// What the order of evaluation needs to know of an expression: whether it
// may raise or run forever, and whether some C call in it has two operands
// that may (or one before a part of the call that may), so that they must
// be computed first.
struct ORDER {
  bool ESCAPES = false;
  bool CONFLICT = false;
};

// One walk of an expression; with MEMO, the answers are kept per node and
// a node is walked once.
template <class NODES> class ORDER_WALK {
public:
  using NODE = typename NODES::NODE;

  explicit ORDER_WALK(const NODES &nodes, std::unordered_map<NODE, ORDER> *memo = nullptr)
      : nodes_(nodes), memo_(memo) {}

  ORDER operator()(NODE n) {
    if (memo_ != nullptr) {
      const auto found = memo_->find(n);
      if (found != memo_->end()) return found->second;
    }
    const ORDER result = walk(n);
    if (memo_ != nullptr) (*memo_)[n] = result;
    return result;
  }

  // Of OPERANDS, those of one C call (OWNER's, or none's when OWNER is
  // null), each that may raise or run forever, in order: COMPUTE (operand,
  // temporary), which computes what the operand's own operands need first,
  // then the operand into a temporary where TEMPORARY holds: another
  // operand may raise or run forever too, or OWNER's C runs a part that may
  // after it, so that the operand is computed first even alone.
  template <class COMPUTE>
  void for_each_computed_first(const std::vector<NODE> &operands, NODE owner, const COMPUTE &compute) {
    uint32_t escaping = 0;
    std::vector<bool> escaped;
    for (NODE operand : operands) {
      escaped.push_back((*this)(operand).ESCAPES);
      if (escaped.back()) ++escaping;
    }
    if (escaping == 1 && owner != nullptr && nodes_.runs_after_operand(owner, escaped)) ++escaping;
    for (size_t i = 0; i < operands.size(); ++i) {
      if (escaped[i]) compute(operands[i], escaping >= 2);
    }
  }

private:
  ORDER walk(NODE n) {
    ORDER order;
    uint32_t escaping = 0;
    std::vector<bool> escaped; // kept where N's C may run a part between its operands
    const bool keep = nodes_.keeps_escapes(n);
    nodes_.for_each_operand(n, [&](NODE operand) {
      const ORDER of_operand = (*this)(operand);
      if (keep) escaped.push_back(of_operand.ESCAPES);
      if (of_operand.ESCAPES) ++escaping;
      order.ESCAPES = order.ESCAPES || of_operand.ESCAPES;
      order.CONFLICT = order.CONFLICT || of_operand.CONFLICT;
    });
    if (escaping >= 2 || (escaping == 1 && nodes_.runs_after_operand(n, escaped))) order.CONFLICT = true;
    nodes_.add_own(n, order, *this);
    return order;
  }

  NODES nodes_;
  std::unordered_map<NODE, ORDER> *memo_;
};

// What the order of evaluation asks of calls, in values and in patterns: a
// call of F given JUNCTIONS may raise an event or run forever; the calls of
// CONS (or INSERT; null for an empty list) and NIL that build a brace list
// may; one of those runs after an element that may (ESCAPED: whether each
// element may, in order), where C may run it first.
bool CALL_MAY_ESCAPE(FUNCTION f, JUNCTION_LIST junctions);
bool LIST_CALLS_MAY_ESCAPE(FUNCTION cons, FUNCTION nil);
bool LIST_CALL_AFTER_ELEMENT(FUNCTION cons, FUNCTION nil, const std::vector<bool> &escaped);
