// Queries that relate candidate types to type definitions: coercions and
// the conversion functions of range and predicate types, the types a brace
// list can have, array element types, fields and field updates, and the
// comparison of function lists by profile.  Only the coercions build nodes,
// which their caller puts into the tree.
#include <unordered_map>

#include "checks/typing_support.h"
#include "expansion_binding/profile_comparison.h"
#include "tree/array_constructor.h"

using namespace typing;

// The run's part: the index of each long record's fields.
struct typing::FIELD_INDEXES {
  struct INDEX {
    VARIABLE_LIST fields = nullptr;
    std::unordered_map<uint64_t, VARIABLE> by_name;
  };
  std::unordered_map<FUNCTION_BINDING, INDEX> indexes;
};

RUN_PART<FIELD_INDEXES> typing::NEW_FIELD_INDEXES() { return RUN_PART<FIELD_INDEXES>(new FIELD_INDEXES()); }
void typing::DROP_PART::operator()(FIELD_INDEXES *part) const { delete part; }

namespace {

// The fields of a constructor by name: a record of many fields is hashed
// once per run of the phase, so that each selection or update of one of
// its fields costs the same whatever their number.
class FIELD_INDEX {
public:
  // C's first field named NAME (an upper-case name), or null; without a
  // run, its fields are walked.
  static VARIABLE find(FUNCTION c, uint64_t name) {
    const VARIABLE_LIST fields = c->BINDING->PARAMETERS;
    TYPING_CONTEXT *run = context();
    if (!is_long(fields) || run == nullptr) {
      for (VARIABLE field : fields)
        if (field->NAME.UPPER == name) return field;
      return nullptr;
    }
    FIELD_INDEXES::INDEX &index = run->fields->indexes[c->BINDING];
    if (index.fields != fields) {
      index.fields = fields;
      index.by_name.clear();
      for (VARIABLE field : fields) index.by_name.emplace(field->NAME.UPPER, field);
    }
    const auto found = index.by_name.find(name);
    return found == index.by_name.end() ? nullptr : found->second;
  }

private:
  static bool is_long(VARIABLE_LIST l) {
    for (uint32_t n = 0; n < 16; n++, l = l->TAIL)
      if (l->TAG == TAG_NIL) return false;
    return true;
  }
};

// The type of C's first field named NAME (an upper-case name), or null; the
// fields that an array's constructor will have are found by their names
// without being made.
TYPE field_type_of(FUNCTION c, uint64_t name) {
  TYPE element;
  uint64_t position;
  if (PENDING_PARAMETERS(c->BINDING, element) != 0)
    return PENDING_PARAMETER_NAMED(c->BINDING, name, position) ? element : nullptr;
  const VARIABLE field = FIELD_INDEX::find(c, name);
  return field != nullptr ? type_of(field) : nullptr;
}

// "N of T" for values and patterns, written once: a plain coercion when T
// is among N's types, else the conversion function of T applied to N
// coerced to that function's parameter type, recursively (range and
// predicate types form no cycle: constructor checking reports a cycle as
// unproductive types first).
template <typename NODE, typename COERCION, typename CONVERSION>
void coerce(NODE n, TYPE t, SOURCE_LOCATION location, TYPE_SET own_types, TYPE_SET &types,
            NODE &result, COERCION coercion, CONVERSION conversion) {
  result = n;
  if (TYPE_SET_CONTAINS(t, own_types)) {
    types = single_type_set(t);
    result = coercion(n, t, types, location);
    return;
  }
  types = EMPTY_TYPE_SET();
  const FUNCTION_OPTION h = FIND_CONVERSION_FUNCTION(t);
  if (h.TAG == TAG_ABSENT) return;
  const TYPE b = type_of(h.FUNCTION->BINDING->PARAMETERS->HEAD);
  NODE inner;
  coerce(n, b, location, own_types, types, inner, coercion, conversion);
  if (IS_EMPTY_TYPE_SET(types)) return;
  types = single_type_set(t);
  result = conversion(h.FUNCTION, inner, types);
}

// The parameters take values, as an element and a list passed to the
// function do: none is "out" or "in out" (which the resolution of the list
// would refuse after this query had accepted the function).
bool takes_values(VARIABLE_LIST parameters) {
  for (VARIABLE x : parameters)
    if (x->BINDING->MODE != MODE_VAR && !IS_IN_MODE(x->BINDING->MODE)) return false;
  return true;
}

} // namespace

void COERCE_VALUE(VALUE v, TYPE t, SOURCE_LOCATION location, TYPE_SET &types, VALUE &result) {
  coerce(
      v, t, location, TYPES_OF_VALUE(v), types, result,
      [](VALUE n, TYPE to, TYPE_SET ts, SOURCE_LOCATION l) { return xV_COERCION(n, to, ts, l); },
      [v](FUNCTION h, VALUE inner, TYPE_SET ts) {
        return xV_CALL(h, xJUNCTION_LIST_NIL(),
                       xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), inner), xARGUMENT_LIST_NIL()),
                       false, false, false, false, false, ts, LOCATION_OF_VALUE(v));
      });
}

void COERCE_PATTERN(PATTERN p, TYPE t, SOURCE_LOCATION location, TYPE_SET &types, PATTERN &result) {
  coerce(
      p, t, location, TYPES_OF_PATTERN(p), types, result,
      [](PATTERN n, TYPE to, TYPE_SET ts, SOURCE_LOCATION l) { return xD_COERCION(n, to, ts, l); },
      [p](FUNCTION h, PATTERN inner, TYPE_SET ts) {
        return xD_CALL(
            h, xARGUMENT_LIST_CONS(A_PATTERN(ABSENT_VARIABLE(), inner), xARGUMENT_LIST_NIL()),
            false, false, false, false, ts, LOCATION_OF_PATTERN(p));
      });
}

FUNCTION_OPTION FIND_CONVERSION_FUNCTION(TYPE t) {
  const SCHEME &scheme = t->BINDING->SCHEME;
  TYPE base;
  if (scheme.TAG == TAG_SCHEME_RANGE) {
    base = scheme.SCHEME_RANGE.TYPE;
  } else if (scheme.TAG == TAG_SCHEME_PREDICATE) {
    base = scheme.SCHEME_PREDICATE.TYPE;
  } else {
    return ABSENT_FUNCTION();
  }
  for (FUNCTION f : overloads_of_number(t->NAME.UPPER)) {
    const FUNCTION_BINDING h = f->BINDING;
    if (h->RESULT_TYPE.TAG == TAG_PRESENT && same_declaration(h->RESULT_TYPE.TYPE, t) &&
        is_single(h->PARAMETERS) && IS_IN_MODE(h->PARAMETERS->HEAD->BINDING->MODE) &&
        same_declaration(type_of(h->PARAMETERS->HEAD), base) && h->EVENTS->TAG == TAG_NIL)
      return PRESENT_FUNCTION(f);
  }
  return ABSENT_FUNCTION();
}

TYPE_SET COMPUTE_BRACE_LIST_TYPES(TYPE_SET element_types, bool empty, uint64_t name,
                                  bool &nil_found) {
  nil_found = false;
  TYPE_LIST_BUILDER nil_types;
  for (FUNCTION f : overloads_of_number(NAME_NIL())) {
    const FUNCTION_BINDING n = f->BINDING;
    if (n->PARAMETERS->TAG == TAG_NIL && PENDING_ARRAY_OF(n) == nullptr && n->EVENTS->TAG == TAG_NIL &&
        n->RESULT_TYPE.TAG == TAG_PRESENT) {
      nil_found = true;
      nil_types.insert(n->RESULT_TYPE.TYPE);
    }
  }
  const TYPE_LIST nils = nil_types.list();
  if (empty || nils->TAG == TAG_NIL) return SOME_TYPES(nils);
  // (element, R) : R functions for which an empty R exists.
  const TYPE_SET_INDEX has_nil(SOME_TYPES(nils)), is_element(element_types);
  TYPE_LIST_BUILDER built;
  for (FUNCTION f : overloads_of_number(name)) {
    const FUNCTION_BINDING c = f->BINDING;
    // An array's constructor of other than two elements is no (element, R) : R.
    TYPE element;
    const uint64_t pending = PENDING_PARAMETERS(c, element);
    if (pending != 0 && pending != 2) continue;
    const VARIABLE_LIST x = PARAMETERS_OF(c);
    if (x->TAG == TAG_NIL || !is_single(x->TAIL) || c->EVENTS->TAG == TAG_CONS ||
        c->RESULT_TYPE.TAG == TAG_ABSENT || !takes_values(x))
      continue;
    const TYPE r = c->RESULT_TYPE.TYPE;
    if (same_declaration(type_of(x->TAIL->HEAD), r) && has_nil.contains(r) &&
        is_element.contains(type_of(x->HEAD)))
      built.insert(r);
  }
  return SOME_TYPES(built.list());
}

TYPE_LIST SELECT_ARRAY_TYPES(TYPE_LIST types, TYPE_SET element_types, TYPE_LIST &elements) {
  TYPE_LIST arrays = xTYPE_LIST_NIL();
  elements = xTYPE_LIST_NIL();
  for (TYPE t : types) {
    const SCHEME &scheme = t->BINDING->SCHEME;
    if (scheme.TAG != TAG_SCHEME_ARRAY ||
        !TYPE_SET_CONTAINS(scheme.SCHEME_ARRAY.TYPE, element_types))
      continue;
    arrays = xTYPE_LIST_CONS(t, arrays);
    elements = xTYPE_LIST_CONS(scheme.SCHEME_ARRAY.TYPE, elements);
  }
  elements = TYPE_LIST_REVERSE(elements);
  return TYPE_LIST_REVERSE(arrays);
}

TYPE_LIST SELECT_TYPES_WITH_FIELD(TYPE_LIST types, VARIABLE x, TYPE_SET field_types,
                                  TYPE_LIST &fields) {
  TYPE_LIST owners = xTYPE_LIST_NIL();
  fields = xTYPE_LIST_NIL();
  for (TYPE t : types) {
    TYPE_OPTION field_type;
    if (!FIND_FIELD_TYPE(t->BINDING->CONSTRUCTORS, x, field_types, field_type)) continue;
    owners = xTYPE_LIST_CONS(t, owners);
    fields = xTYPE_LIST_CONS(field_type.TYPE, fields);
  }
  fields = TYPE_LIST_REVERSE(fields);
  return TYPE_LIST_REVERSE(owners);
}

bool FIND_FIELD_TYPE(FUNCTION_LIST constructors, VARIABLE x, TYPE_SET field_types,
                     TYPE_OPTION &field_type) {
  field_type = ABSENT_TYPE();
  for (FUNCTION c : constructors)
    if (const TYPE type = field_type_of(c, x->NAME.UPPER)) {
      field_type = PRESENT_TYPE(type);
      return TYPE_SET_CONTAINS(type, field_types);
    }
  return false;
}

TYPE_LIST SELECT_UPDATABLE_TYPES(TYPE_LIST types, ARGUMENT_LIST arguments) {
  TYPE_LIST kept = xTYPE_LIST_NIL();
  for (TYPE t : types)
    if (HAS_MATCHING_CONSTRUCTOR(t->BINDING->CONSTRUCTORS, arguments))
      kept = xTYPE_LIST_CONS(t, kept);
  return TYPE_LIST_REVERSE(kept);
}

bool HAS_MATCHING_CONSTRUCTOR(FUNCTION_LIST constructors, ARGUMENT_LIST arguments) {
  for (FUNCTION c : constructors)
    if (MATCH_PROFILE(c->BINDING, arguments, true)) return true;
  return false;
}

bool ALL_CONSTRUCTORS_HAVE_FIELDS(FUNCTION_LIST constructors, VARIABLE_LIST fields) {
  for (FUNCTION c : constructors)
    for (VARIABLE x : fields)
      if (field_type_of(c, x->NAME.UPPER) == nullptr) return false;
  return true;
}

VARIABLE_LIST FIELDS_MISSING_IN_SOME_CONSTRUCTOR(VARIABLE_LIST fields, FUNCTION_LIST constructors) {
  VARIABLE_LIST missing = xVARIABLE_LIST_NIL();
  for (VARIABLE x : fields) {
    const VARIABLE_LIST one = xVARIABLE_LIST_CONS(x, xVARIABLE_LIST_NIL());
    if (!ALL_CONSTRUCTORS_HAVE_FIELDS(constructors, one)) missing = xVARIABLE_LIST_CONS(x, missing);
  }
  // Put back in the order of FIELDS.
  VARIABLE_LIST ordered = xVARIABLE_LIST_NIL();
  for (VARIABLE x : missing) ordered = xVARIABLE_LIST_CONS(x, ordered);
  return ordered;
}

VARIABLE_LIST LEADING_NAMED_FORMALS(ARGUMENT_LIST arguments) {
  if (arguments->TAG == TAG_NIL) return xVARIABLE_LIST_NIL();
  const VARIABLE_OPTION formal = GET_ARGUMENT_FORMAL(arguments->HEAD);
  if (formal.TAG == TAG_ABSENT) return xVARIABLE_LIST_NIL();
  return xVARIABLE_LIST_CONS(formal.VARIABLE, LEADING_NAMED_FORMALS(arguments->TAIL));
}

FUNCTION_LIST FUNCTIONS_WITHOUT_PROFILE_IN(FUNCTION_LIST l, FUNCTION_LIST m) {
  FUNCTION_LIST kept = xFUNCTION_LIST_NIL();
  for (FUNCTION f : l)
    if (!HAS_SAME_PROFILE_FUNCTION(m, f)) kept = xFUNCTION_LIST_CONS(f, kept);
  return kept;
}

bool HAS_SAME_PROFILE_FUNCTION(FUNCTION_LIST m, FUNCTION g) {
  for (FUNCTION f : m)
    if (IS_SAME_PROFILE(f->BINDING, g->BINDING)) return true;
  return false;
}

void RESOLVE_VALUE_LIST_TYPES(VALUE_LIST values, TYPE t) {
  for (VALUE v : values) RESOLVE_VALUE_TYPE(v, t, ABSENT_FUNCTION());
}

void RESOLVE_PATTERN_LIST_TYPES(PATTERN_LIST patterns, TYPE t) {
  for (PATTERN p : patterns) RESOLVE_PATTERN_TYPE(p, t, ABSENT_FUNCTION());
}
