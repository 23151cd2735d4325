// The facts of NAT values and their operations (see nat_facts.h).
#include "codegen/nat_facts.h"

#include <algorithm>

// ------------------------------------------------------------ one value

NAT_FACT NAT_FACT::AT_LEAST(uint64_t k) {
  NAT_FACT fact;
  fact.least_ = k;
  return fact;
}

NAT_FACT NAT_FACT::NOT_EQUAL(uint64_t k) {
  // Excluding 0 leaves no excluded value but raises the bound, so NOT_EQUAL (0) is the same fact
  // as AT_LEAST (1).
  NAT_FACT fact;
  fact.exclude(k);
  return fact;
}

bool NAT_FACT::ADMITS(uint64_t v) const {
  return v >= least_ && !std::binary_search(excluded_, excluded_ + count_, v);
}

bool NAT_FACT::IMPLIES(const NAT_FACT &other) const {
  // Past this test, a value this fact admits can only be refused by OTHER as one of its excluded
  // values, so checking those few is enough.
  if (least_ < other.least_) return false;
  for (uint32_t i = 0; i < other.count_; ++i) {
    if (ADMITS(other.excluded_[i])) return false;
  }
  return true;
}

NAT_FACT NAT_FACT::MEET(const NAT_FACT &other) const {
  NAT_FACT fact = AT_LEAST(std::max(least_, other.least_));
  for (uint32_t i = 0; i < count_; ++i) fact.exclude(excluded_[i]);
  for (uint32_t i = 0; i < other.count_; ++i) fact.exclude(other.excluded_[i]);
  return fact;
}

// A value at least the smaller bound that neither admits is one that the
// fact of the smaller bound excludes by name.
NAT_FACT NAT_FACT::JOIN(const NAT_FACT &other) const {
  NAT_FACT fact = AT_LEAST(std::min(least_, other.least_));
  for (const NAT_FACT *side : {this, &other}) {
    for (uint32_t i = 0; i < side->count_; ++i) {
      const uint64_t v = side->excluded_[i];
      // "X >= 6" joined with "X >= 2, X != 5" gives "X >= 2, X != 5": 5 is below one bound and
      // excluded by the other side.
      if (!ADMITS(v) && !other.ADMITS(v)) fact.exclude(v);
    }
  }
  return fact;
}

NAT_FACT NAT_FACT::MINUS(uint64_t k) const {
  // X >= K is the caller's to know, so a lower bound below K becomes 0 and excluded values below K
  // are dropped. With K = 2, "X != 2" becomes "at least 1".
  NAT_FACT fact = AT_LEAST(least_ >= k ? least_ - k : 0);
  for (uint32_t i = 0; i < count_; ++i) {
    if (excluded_[i] >= k) fact.exclude(excluded_[i] - k);
  }
  return fact;
}

NAT_FACT NAT_FACT::PLUS(uint64_t k) const {
  // True only where X + K does not wrap as a NAT; the 64-bit sum here may pass 4294967295.
  NAT_FACT fact = AT_LEAST(least_ + k);
  for (uint32_t i = 0; i < count_; ++i) fact.exclude(excluded_[i] + k);
  return fact;
}

// V is excluded: the bound rises past it and the excluded values that
// follow it; above the bound V takes its place in order, the largest value
// dropped when there is no room.
void NAT_FACT::exclude(uint64_t v) {
  if (v < least_) return;
  if (v == least_) {
    // With bound 2 and excluded values 3, 4, 7, excluding 2 moves the bound to 5 and leaves only
    // 7, so each excluded value stays above the bound.
    ++least_;
    uint32_t folded = 0;
    while (folded < count_ && excluded_[folded] == least_) ++folded, ++least_;
    std::copy(excluded_ + folded, excluded_ + count_, excluded_);
    count_ -= folded;
    return;
  }
  uint64_t *end = excluded_ + count_;
  uint64_t *at = std::lower_bound(excluded_, end, v);
  if (at != end && *at == v) return;
  if (count_ == EXCLUDED_LIMIT) {
    // V is larger than the values held, so V itself is the one dropped.
    if (at == end) return;
    --end, --count_;
  }
  std::copy_backward(at, end, end + 1);
  *at = v;
  ++count_;
}

// ------------------------------------------------------ several variables

NAT_FACTS NAT_FACTS::NOWHERE() {
  NAT_FACTS facts;
  facts.reached_ = false;
  return facts;
}

NAT_FACTS NAT_FACTS::ONE(VARIABLE_BINDING x, const NAT_FACT &fact) {
  NAT_FACTS facts;
  facts.SET(x, fact);
  return facts;
}

namespace {

bool before(VARIABLE_BINDING a, VARIABLE_BINDING b) { return a.OFFSET() < b.OFFSET(); }

} // namespace

const NAT_FACT *NAT_FACTS::find(VARIABLE_BINDING x) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), x,
                                   [](const ENTRY &e, VARIABLE_BINDING y) { return before(e.first, y); });
  return at != entries_.end() && at->first == x ? &at->second : nullptr;
}

NAT_FACT NAT_FACTS::OF(VARIABLE_BINDING x) const {
  const NAT_FACT *fact = reached_ ? find(x) : nullptr;
  return fact != nullptr ? *fact : NAT_FACT();
}

void NAT_FACTS::SET(VARIABLE_BINDING x, const NAT_FACT &fact) {
  // Dead code stays dead: an assignment there must not make the path count as reached.
  if (!reached_) return;
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), x,
                                   [](const ENTRY &e, VARIABLE_BINDING y) { return before(e.first, y); });
  const bool present = at != entries_.end() && at->first == x;
  if (fact.IS_EVERY_VALUE()) {
    if (present) entries_.erase(at);
  } else if (present) {
    at->second = fact;
  } else {
    entries_.insert(at, {x, fact});
  }
}

void NAT_FACTS::MEET(const NAT_FACTS &other) {
  if (!reached_) return;
  if (!other.reached_) {
    END();
    return;
  }
  // A variable known only to OTHER starts from every value here, so it takes OTHER's fact
  // unchanged.
  for (const ENTRY &e : other.entries_) SET(e.first, OF(e.first).MEET(e.second));
}

// What both sides know, in place: each entry kept is one of these.
void NAT_FACTS::JOIN(const NAT_FACTS &other) {
  if (!other.reached_) return;
  if (!reached_) {
    *this = other;
    return;
  }
  // Both lists are in offset order, so one pass pairs them. KEPT never gets ahead of the entry
  // being read, which makes overwriting in place possible.
  auto kept = entries_.begin();
  auto b = other.entries_.cbegin();
  for (const ENTRY &a : entries_) {
    while (b != other.entries_.cend() && before(b->first, a.first)) ++b;
    if (b == other.entries_.cend()) break;
    if (!(b->first == a.first)) continue;
    const NAT_FACT fact = a.second.JOIN(b->second);
    // Two facts may share nothing: "X >= 1" and "X != 3" join to every value, which must not be
    // stored.
    if (!fact.IS_EVERY_VALUE()) *kept++ = {a.first, fact};
  }
  entries_.erase(kept, entries_.end());
}

bool NAT_FACTS::IMPLIES(const NAT_FACTS &other) const {
  if (!reached_) return true;
  if (!other.reached_) return false;
  for (const ENTRY &e : other.entries_) {
    if (!OF(e.first).IMPLIES(e.second)) return false;
  }
  return true;
}

void NAT_FACTS::KEEP_IMPLIED_BY(const NAT_FACTS &other) {
  // Without the test of OTHER, its facts would read as every value and each entry here would be
  // erased.
  if (!reached_ || !other.reached_) return;
  // An entry is kept whole or dropped, not weakened as in JOIN: "X >= 3" against "X >= 2" is
  // forgotten.
  std::erase_if(entries_, [&](const ENTRY &e) { return !other.OF(e.first).IMPLIES(e.second); });
}
