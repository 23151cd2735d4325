// The fields and constructors of a type by name (names compared in upper
// case), as the writers of its operations ask for them.
//
// Those writers ask once per field or constructor, and the writers of
// functions once per field selected or updated, so for a type of N of them
// these answer from tables of the type, made the first time it is asked
// and kept for the run of generation (TYPE_NAMES, held by the generator):
// writing the type takes time linear in N, not quadratic.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tree/tree.h"

class GENERATOR;

// The constructors' fields, each name once (at its first occurrence over
// the constructors in order).
std::span<const VARIABLE> DISTINCT_FIELDS(GENERATOR &g, TYPE t);
// Constructor K has a field named like X.
bool HAS_FIELD_NAMED(GENERATOR &g, FUNCTION k, VARIABLE x);

// The fields of T's constructors named like FIELD, each with its
// constructor, in the order of the constructors and of their fields.
struct FIELD_OCCURRENCE {
  FUNCTION constructor;
  VARIABLE field;
};
std::span<const FIELD_OCCURRENCE> FIELDS_NAMED(GENERATOR &g, TYPE t, VARIABLE field);
// T's constructors named like K, each with its position (from 1) among
// them all, in order.
using NUMBERED_CONSTRUCTOR = std::pair<uint32_t, FUNCTION>;
std::span<const NUMBERED_CONSTRUCTOR> CONSTRUCTORS_NAMED(GENERATOR &g, TYPE t, FUNCTION k);

// The tables of the types asked so far: one per generator (GENERATOR.NAMES).
class TYPE_NAMES {
public:
  TYPE_NAMES() = default;
  TYPE_NAMES(const TYPE_NAMES &) = delete;
  TYPE_NAMES &operator=(const TYPE_NAMES &) = delete;

  std::span<const VARIABLE> distinct_fields(TYPE t);
  std::span<const FIELD_OCCURRENCE> fields_named(TYPE t, VARIABLE field);
  std::span<const NUMBERED_CONSTRUCTOR> constructors_named(TYPE t, FUNCTION k);

private:
  // A type's fields and constructors, each sorted by name (those of one
  // name in order), and their names in the same order; its fields, each
  // name once, in the order of DISTINCT_FIELDS.
  struct OF_TYPE {
    std::vector<VARIABLE> distinct_fields;
    std::vector<FIELD_OCCURRENCE> fields;
    std::vector<uint64_t> field_names;
    std::vector<NUMBERED_CONSTRUCTOR> constructors;
    std::vector<uint64_t> constructor_names;
  };
  const OF_TYPE &of(TYPE t);

  std::unordered_map<TYPE_BINDING, OF_TYPE> types_;
  // The type asked last, which the next question is nearly always about.
  TYPE_BINDING last_ = nullptr;
  const OF_TYPE *last_names_ = nullptr;
};
