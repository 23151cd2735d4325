// The events that the traps around a construct catch, as the liveness walk
// keeps them: the list of the walk's context (innermost first, each event
// once) and, beside it, the position of each of its events by binding, so
// that a raise, a call passing events and a value that may raise find the
// innermost trapped event they reach without a search of the list,
// however many traps or handlers there are.
//
// The walk starts outside every trap with an empty table, and a
// TRAPPED_INSIDE made for each trap it enters keeps the table in step with
// the list of the trap's body, giving the table back as it was when the
// walk leaves the trap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tree/tree.h"

namespace flow {

class TRAPPED_POSITIONS {
public:
  static constexpr size_t NOWHERE = SIZE_MAX;

  // B's place, larger nearer the front of the list, or NOWHERE.
  size_t find(const void *b) const {
    const auto found = position_.find(b);
    return found == position_.end() ? NOWHERE : found->second;
  }

  // The binding of the event nearest the front of the list among EVENTS
  // from position FROM on; null when the list holds none of them.
  const void *innermost(const std::vector<EVENT> &events, size_t from) const {
    size_t first = NOWHERE;
    const void *binding = nullptr;
    for (size_t k = from; k < events.size(); k++) {
      const size_t p = find(events[k]->BINDING);
      if (p == NOWHERE || (first != NOWHERE && p <= first)) continue;
      first = p;
      binding = events[k]->BINDING;
    }
    return binding;
  }

  void push(const void *b) {
    position_[b] = bindings_.size();
    bindings_.push_back(b);
  }
  void pop() {
    position_.erase(bindings_.back());
    bindings_.pop_back();
  }
  // The list rebuilt in reverse order.
  void reverse() {
    std::reverse(bindings_.begin(), bindings_.end());
    for (size_t k = 0; k < bindings_.size(); k++) position_[bindings_[k]] = k;
  }

private:
  std::vector<const void *> bindings_; // the list's first event last
  std::unordered_map<const void *, size_t> position_;
};

// The trapped list of a trap's body: the trap's events in front of the list
// around it (an event caught there too stays where it is, and the rebuilt
// list comes out in reverse order).  While it lives, the table of positions
// mirrors it; the table is then given back as it was.
class TRAPPED_INSIDE {
public:
  TRAPPED_INSIDE(TRAPPED_POSITIONS &positions, EVENT_LIST around) : positions_(positions), list_(around) {}
  ~TRAPPED_INSIDE() {
    for (auto added = undone_.rbegin(); added != undone_.rend(); ++added) {
      if (*added)
        positions_.pop();
      else
        positions_.reverse();
    }
  }
  TRAPPED_INSIDE(const TRAPPED_INSIDE &) = delete;
  TRAPPED_INSIDE &operator=(const TRAPPED_INSIDE &) = delete;

  void add(EVENT e) {
    const bool caught = positions_.find(e->BINDING) != TRAPPED_POSITIONS::NOWHERE;
    if (!caught) {
      list_ = xEVENT_LIST_CONS(e, list_);
      positions_.push(e->BINDING);
    } else {
      EVENT_LIST rebuilt = xEVENT_LIST_NIL();
      for (EVENT trapped : list_) rebuilt = xEVENT_LIST_CONS(trapped, rebuilt);
      list_ = rebuilt;
      positions_.reverse();
    }
    undone_.push_back(!caught);
  }
  EVENT_LIST list() const { return list_; }

private:
  TRAPPED_POSITIONS &positions_;
  EVENT_LIST list_;
  std::vector<bool> undone_; // for each change of the table: an event added, or the list reversed
};

} // namespace flow
