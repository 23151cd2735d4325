// The check shared by the constructors of a type and the profiles of a
// channel: fields of one name must have one type.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tree/tree.h"

// The fields of one type or channel met so far, by identifier number, each
// name's fields in the order met, and the names already reported.
struct FIELD_TYPE_CHECK {
  const char *OWNER_WORD; // "type" or "channel"
  SPELLING OWNER;
  std::unordered_map<uint64_t, std::vector<VARIABLE>> SEEN;
  std::unordered_set<uint64_t> REPORTED;
};

// Message 112 at the owner's name when an earlier field of P's name
// (letter case ignored) has another type; the nearest such field is named,
// and each name is reported once per owner.  Then P counts as seen.
void CHECK_FIELD_TYPE(VARIABLE p, FIELD_TYPE_CHECK &check);
