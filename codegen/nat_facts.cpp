// What a routine's body shows of its NAT variables (see nat_facts.h).
#include "codegen/nat_facts.h"

#include <algorithm>
#include <cstring>

#include "codegen/walk.h"
#include "expansion_binding/bind.h"

// ------------------------------------------------------------ one value

NAT_FACT NAT_FACT::AT_LEAST(uint64_t k) {
  NAT_FACT fact;
  fact.least_ = k;
  return fact;
}

NAT_FACT NAT_FACT::NOT_EQUAL(uint64_t k) {
  NAT_FACT fact;
  fact.exclude(k);
  return fact;
}

bool NAT_FACT::ADMITS(uint64_t v) const {
  return v >= least_ && !std::binary_search(excluded_, excluded_ + count_, v);
}

bool NAT_FACT::IMPLIES(const NAT_FACT &other) const {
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
      if (!ADMITS(v) && !other.ADMITS(v)) fact.exclude(v);
    }
  }
  return fact;
}

NAT_FACT NAT_FACT::MINUS(uint64_t k) const {
  NAT_FACT fact = AT_LEAST(least_ >= k ? least_ - k : 0);
  for (uint32_t i = 0; i < count_; ++i) {
    if (excluded_[i] >= k) fact.exclude(excluded_[i] - k);
  }
  return fact;
}

NAT_FACT NAT_FACT::PLUS(uint64_t k) const {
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
  for (const ENTRY &e : other.entries_) SET(e.first, OF(e.first).MEET(e.second));
}

// What both sides know, in place: each entry kept is one of these.
void NAT_FACTS::JOIN(const NAT_FACTS &other) {
  if (!other.reached_) return;
  if (!reached_) {
    *this = other;
    return;
  }
  auto kept = entries_.begin();
  auto b = other.entries_.cbegin();
  for (const ENTRY &a : entries_) {
    while (b != other.entries_.cend() && before(b->first, a.first)) ++b;
    if (b == other.entries_.cend()) break;
    if (!(b->first == a.first)) continue;
    const NAT_FACT fact = a.second.JOIN(b->second);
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
  if (!reached_ || !other.reached_) return;
  std::erase_if(entries_, [&](const ENTRY &e) { return !other.OF(e.first).IMPLIES(e.second); });
}

// ------------------------------------------------------------ operations

NAT_OPERATION NAT_OPERATION_OF(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (b->ORIGIN != ORIGIN_PREDEFINED) return NAT_OPERATION::NONE;
  static const struct {
    const char *implemented_by;
    NAT_OPERATION operation;
  } operations[] = {
      {"ADT_EQ_NAT", NAT_OPERATION::EQUAL},      {"ADT_ID_NAT", NAT_OPERATION::EQUAL},
      {"ADT_NE_NAT", NAT_OPERATION::NOT_EQUAL},  {"ADT_DF_NAT", NAT_OPERATION::NOT_EQUAL},
      {"ADT_LT_NAT", NAT_OPERATION::LESS},       {"ADT_LE_NAT", NAT_OPERATION::LESS_EQUAL},
      {"ADT_GT_NAT", NAT_OPERATION::GREATER},    {"ADT_GE_NAT", NAT_OPERATION::GREATER_EQUAL},
      {"NAT_MINUS", NAT_OPERATION::MINUS},       {"ADT_MINUS_NAT", NAT_OPERATION::MINUS},
      {"NAT_DIV", NAT_OPERATION::DIV},           {"ADT_DIV_NAT", NAT_OPERATION::DIV},
      {"NAT_MOD", NAT_OPERATION::MOD},           {"ADT_MOD_NAT", NAT_OPERATION::MOD},
      {"ADT_NOT_BOOL", NAT_OPERATION::NOT},
      {"ADT_AND_BOOL", NAT_OPERATION::AND},      {"ADT_AND_THEN_BOOL", NAT_OPERATION::AND_THEN},
      {"ADT_OR_BOOL", NAT_OPERATION::OR},        {"ADT_OR_ELSE_BOOL", NAT_OPERATION::OR_ELSE},
  };
  for (const auto &o : operations) {
    if (std::strcmp(b->IMPLEMENTED_BY, o.implemented_by) == 0) return o.operation;
  }
  return NAT_OPERATION::NONE;
}

bool VALUE_OPERANDS(VALUE v, size_t count, VALUE *operands) {
  if (v->TAG != TAG_V_CALL) return false;
  size_t n = 0;
  for (const ARGUMENT &a : v->V_CALL.ARGUMENTS) {
    if (a.TAG != TAG_A_VALUE || n == count) return false;
    operands[n++] = a.A_VALUE.VALUE;
  }
  return n == count;
}

bool IS_NAT_TYPE(TYPE t) { return t->BINDING == GET_NAT_TYPE()->BINDING; }

namespace {

VALUE past_coercions(VALUE v) {
  while (v->TAG == TAG_V_COERCION) v = v->V_COERCION.VALUE;
  return v;
}

// The value of a NAT literal in decimal digits (beyond the NAT range when
// more digits are written).
bool decimal_value(const CONSTANT &k, uint64_t &value) {
  if (k.TAG != TAG_K_NATURAL) return false;
  const char *text = SPELLING_TEXT(k.K_NATURAL.DIGITS);
  value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c == '_') continue;
    if (*c < '0' || *c > '9') return false;
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*c - '0'), UINT64_C(1) << 33);
  }
  return true;
}

// A constructor of NAT: 0 without parameters, SUCC with one.
bool is_nat_constructor(FUNCTION f, bool with_parameter) {
  const FUNCTION_BINDING b = f->BINDING;
  return b->CONSTRUCTOR && b->ORIGIN == ORIGIN_PREDEFINED && (b->PARAMETERS->TAG == TAG_CONS) == with_parameter &&
         b->RESULT_TYPE.TAG == TAG_PRESENT && IS_NAT_TYPE(b->RESULT_TYPE.TYPE);
}

} // namespace

VARIABLE_BINDING NAT_VARIABLE(VALUE v) {
  v = past_coercions(v);
  if (v->TAG != TAG_V_VARIABLE || v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE) return nullptr;
  const VARIABLE_BINDING x = v->V_VARIABLE.VARIABLE->BINDING;
  return IS_NAT_TYPE(x->TYPE) ? x : nullptr;
}

bool NAT_LITERAL(VALUE v, uint64_t &value) {
  v = past_coercions(v);
  return v->TAG == TAG_V_CONSTANT && decimal_value(v->V_CONSTANT.CONSTANT, value);
}

// "K op X" is "X op' K"; then where "X op K" holds or fails, X is at least
// K, above K, or not K.
NAT_FACT COMPARISON_FACT(NAT_OPERATION operation, uint64_t k, bool mirrored, bool holds) {
  if (mirrored) {
    switch (operation) {
    case NAT_OPERATION::LESS: operation = NAT_OPERATION::GREATER; break;
    case NAT_OPERATION::LESS_EQUAL: operation = NAT_OPERATION::GREATER_EQUAL; break;
    case NAT_OPERATION::GREATER: operation = NAT_OPERATION::LESS; break;
    case NAT_OPERATION::GREATER_EQUAL: operation = NAT_OPERATION::LESS_EQUAL; break;
    default: break;
    }
  }
  switch (operation) {
  case NAT_OPERATION::EQUAL: return holds ? NAT_FACT::AT_LEAST(k) : NAT_FACT::NOT_EQUAL(k);
  case NAT_OPERATION::NOT_EQUAL: return holds ? NAT_FACT::NOT_EQUAL(k) : NAT_FACT::AT_LEAST(k);
  case NAT_OPERATION::LESS: return holds ? NAT_FACT() : NAT_FACT::AT_LEAST(k);
  case NAT_OPERATION::LESS_EQUAL: return holds ? NAT_FACT() : NAT_FACT::AT_LEAST(k + 1);
  case NAT_OPERATION::GREATER: return holds ? NAT_FACT::AT_LEAST(k + 1) : NAT_FACT();
  case NAT_OPERATION::GREATER_EQUAL: return holds ? NAT_FACT::AT_LEAST(k) : NAT_FACT();
  default: return NAT_FACT();
  }
}

NAT_FACT MATCHED_FACT(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_LIST: return NAT_FACT();
  case TAG_D_AS: return MATCHED_FACT(p->D_AS.PATTERN);
  case TAG_D_COERCION: return MATCHED_FACT(p->D_COERCION.PATTERN);
  case TAG_D_CONDITION: return MATCHED_FACT(p->D_CONDITION.PATTERN);
  case TAG_D_CONSTANT: {
    uint64_t k = 0;
    return decimal_value(p->D_CONSTANT.CONSTANT, k) ? NAT_FACT::AT_LEAST(k) : NAT_FACT();
  }
  case TAG_D_CALL: {
    const ARGUMENT_LIST a = p->D_CALL.ARGUMENTS;
    if (!is_nat_constructor(p->D_CALL.FUNCTION, true) || a->TAG != TAG_CONS || a->HEAD.TAG != TAG_A_PATTERN) {
      return NAT_FACT();
    }
    return MATCHED_FACT(a->HEAD.A_PATTERN.PATTERN).PLUS(1);
  }
  }
  GENERATOR_IMPOSSIBLE();
}

NAT_FACT UNMATCHED_FACT(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_CONDITION:
  case TAG_D_LIST: return NAT_FACT();
  case TAG_D_AS: return UNMATCHED_FACT(p->D_AS.PATTERN);
  case TAG_D_COERCION: return UNMATCHED_FACT(p->D_COERCION.PATTERN);
  case TAG_D_CONSTANT: {
    uint64_t k = 0;
    return decimal_value(p->D_CONSTANT.CONSTANT, k) ? NAT_FACT::NOT_EQUAL(k) : NAT_FACT();
  }
  case TAG_D_CALL: return is_nat_constructor(p->D_CALL.FUNCTION, false) ? NAT_FACT::NOT_EQUAL(0) : NAT_FACT();
  }
  GENERATOR_IMPOSSIBLE();
}
