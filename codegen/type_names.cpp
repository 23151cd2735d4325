// The fields and constructors of a type by name (see type_names.h).
#include "codegen/type_names.h"

#include <algorithm>
#include <unordered_set>

#include "codegen/generator.h"
#include "codegen/walk.h"

namespace {

// The fields of a constructor that HAS_FIELD_NAMED compares one by one;
// beyond them it asks the table of the constructor's type.
constexpr size_t WALKED_FIELDS = 16;

// The entries named NAME of ENTRIES, whose names are NAMES, sorted.
template <class ENTRY>
std::span<const ENTRY> named(const std::vector<ENTRY> &entries, const std::vector<uint64_t> &names, uint64_t name) {
  const auto [first, last] = std::equal_range(names.begin(), names.end(), name);
  return {entries.data() + (first - names.begin()), entries.data() + (last - names.begin())};
}

// ENTRIES sorted by name, those of one name kept in order, and NAMES
// made their names; NAME_OF gives the name of an entry.
template <class ENTRY, class NAME_OF>
void sort_by_name(std::vector<ENTRY> &entries, std::vector<uint64_t> &names, NAME_OF name_of) {
  std::stable_sort(entries.begin(), entries.end(),
                   [name_of](const ENTRY &a, const ENTRY &b) { return name_of(a) < name_of(b); });
  names.reserve(entries.size());
  for (const ENTRY &e : entries) names.push_back(name_of(e));
}

} // namespace

std::span<const VARIABLE> DISTINCT_FIELDS(GENERATOR &g, TYPE t) { return g.NAMES.distinct_fields(t); }

bool HAS_FIELD_NAMED(GENERATOR &g, FUNCTION k, VARIABLE x) {
  const uint64_t name = x->NAME.UPPER;
  VARIABLE_LIST l = k->BINDING->PARAMETERS;
  for (size_t walked = 0; walked < WALKED_FIELDS; ++walked, l = l->TAIL) {
    if (l->TAG == TAG_NIL) return false;
    if (l->HEAD->NAME.UPPER == name) return true;
  }
  // Many fields: those of the name, one per constructor at most.
  const FUNCTION_BINDING b = k->BINDING;
  if (b->RESULT_TYPE.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  for (const FIELD_OCCURRENCE &o : FIELDS_NAMED(g, b->RESULT_TYPE.TYPE, x)) {
    if (o.constructor->BINDING == b) return true;
  }
  return false;
}

std::span<const FIELD_OCCURRENCE> FIELDS_NAMED(GENERATOR &g, TYPE t, VARIABLE field) {
  return g.NAMES.fields_named(t, field);
}

std::span<const NUMBERED_CONSTRUCTOR> CONSTRUCTORS_NAMED(GENERATOR &g, TYPE t, FUNCTION k) {
  return g.NAMES.constructors_named(t, k);
}

const TYPE_NAMES::OF_TYPE &TYPE_NAMES::of(TYPE t) {
  if (t->BINDING == last_) return *last_names_;
  const auto [found, added] = types_.try_emplace(t->BINDING);
  OF_TYPE &names = found->second;
  last_ = t->BINDING;
  last_names_ = &names;
  if (!added) return names;
  uint32_t position = 0;
  std::unordered_set<uint64_t> field_names;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    names.constructors.emplace_back(++position, k);
    for (VARIABLE x : k->BINDING->PARAMETERS) {
      names.fields.push_back({k, x});
      if (field_names.insert(x->NAME.UPPER).second) names.distinct_fields.push_back(x);
    }
  }
  sort_by_name(names.fields, names.field_names, [](const FIELD_OCCURRENCE &o) { return o.field->NAME.UPPER; });
  sort_by_name(names.constructors, names.constructor_names,
               [](const NUMBERED_CONSTRUCTOR &k) { return k.second->NAME.UPPER; });
  return names;
}

std::span<const VARIABLE> TYPE_NAMES::distinct_fields(TYPE t) { return of(t).distinct_fields; }

std::span<const FIELD_OCCURRENCE> TYPE_NAMES::fields_named(TYPE t, VARIABLE field) {
  const OF_TYPE &names = of(t);
  return named(names.fields, names.field_names, field->NAME.UPPER);
}

std::span<const NUMBERED_CONSTRUCTOR> TYPE_NAMES::constructors_named(TYPE t, FUNCTION k) {
  const OF_TYPE &names = of(t);
  return named(names.constructors, names.constructor_names, k->NAME.UPPER);
}
